#pragma once

#include <QHash>
#include <QScrollArea>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentView.h"

namespace kvw {
class SysDoc;
class RecordSettings;
struct SettingValues;
} // namespace kvw

namespace kvw::ui {

// The device panel: the document's chip, auto-run set, configuration value, target file,
// buffer size and sum and the pass and fail counters, read-only, on the form of dialog 132.
// Scrolls when the pane is smaller than the form.
class DeviceView final : public QScrollArea, public DocumentView {
    Q_OBJECT

public:
    explicit DeviceView(SysDoc& document, QWidget* parent = nullptr);
    ~DeviceView() override;

    void OnDocumentUpdate() override;

    // The text of each data control, by control id, as the panel shows it.
    static std::vector<std::pair<int, std::string>> FieldTexts(const SettingValues& settings);

    QString ControlText(int id) const;

    // The serial number line: the next number, or "off" when none is stamped.
    void SetSerialText(const QString& text);

private:
    RecordSettings& settings_;
    QHash<int, QWidget*> controls_;
};

} // namespace kvw::ui
