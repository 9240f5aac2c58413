#pragma once

namespace kvw {

// Anything that shows a part of the document: told as it subscribes and after every change.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    virtual void OnDocumentUpdate() = 0;
};

} // namespace kvw
