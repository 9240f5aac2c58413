#pragma once

#include <QDialog>
#include <QHash>
#include <string>

namespace kvw::ui {

// Dialog 100: the program's version and build, and the firmware text of the last connection;
// below it, when given, the folders the program uses.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(
        const std::string& firmwareVersionText, const std::string& foldersText = {}, QWidget* parent = nullptr);

    QString ControlText(int id) const;

    // "3.9" and "3.9.0.1000" from the four numbers of a version text.
    static QString VersionOf(const char* versionText);
    static QString BuildOf(const char* versionText);

private:
    void AddFolders(const std::string& foldersText);

    QHash<int, QWidget*> controls_;
};

} // namespace kvw::ui
