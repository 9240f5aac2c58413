#pragma once

namespace kvw {

// Anything that shows the document: told after every visible change.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    virtual void OnDocumentUpdate() = 0;
};

} // namespace kvw
