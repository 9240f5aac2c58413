/*
 * Builds the program's parts in order, opens the window and runs the event loop. The folders come
 * first because the port source and the app are built from them. The parts live on Main's stack,
 * so they stay valid while the loop runs and are destroyed in reverse order, app before the
 * prompts and ports it was given.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <optional>
#include <string>

#include "platform/GuardedMain.h"
#include "platform/ProgramStart.h"
#include "platform/SystemFolders.h"
#include "ui/AfterFirstPaint.h"
#include "ui/CMainFrame.h"
#include "ui/DesktopApp.h"
#include "ui/FirstPaintReport.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/ProgramVersion.h"
#include "ui/SerialPortSource.h"
#include "ui/TextView.h"

namespace {

// --folder DIR keeps every file of the program in DIR, as a portable copy keeps them beside it.
std::optional<std::string> ChosenFolder(const QApplication& application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The KVW7310 Writer control program"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folder(QStringLiteral("folder"),
        QStringLiteral("Keep the catalogue, the record and the buffer in <dir>."), QStringLiteral("dir"));
    parser.addOption(folder);
    // Ends the program itself on --help, --version or an unknown option, so the version must be
    // set before ChosenFolder is called.
    parser.process(application);
    if (!parser.isSet(folder))
        return std::nullopt;
    return parser.value(folder).toStdString(); // the program's names are UTF-8 on every system
}

int Main(int argc, char** argv)
{
    kvw::KeepNewFilesPrivate();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(kvw::kProgramVersion));
    const kvw::ProgramFolders folders = kvw::FindProgramFolders(ChosenFolder(application));
    kvw::ui::MessageBoxPrompts prompts;
    kvw::ui::SerialPortSource ports(folders.settings);
    kvw::ui::DesktopApp app(folders, prompts, ports);
    app.OpenWindow();
    QWidget& lastPane = *app.frame().textView().viewport();
    kvw::ui::FirstPaintReport::WatchIfAsked(lastPane);
    // Possible only now: prompts is built before app, which takes it, and the frame comes from
    // app.
    prompts.SetOwner(&app.frame());
    kvw::ui::AfterFirstPaint(lastPane, [&app] { app.ConnectAtStartup(); });
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    return kvw::GuardedMain("kvw7310", [&] { return Main(argc, argv); });
}
