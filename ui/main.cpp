#include <QApplication>

#include "platform/GuardedMain.h"
#include "platform/ProgramStart.h"
#include "ui/DesktopApp.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/SerialPortSource.h"

namespace {

int Main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Every data file lies beside the program.
    std::string programFolder = kvw::ProgramFolder(argv[0]);
    kvw::ui::MessageBoxPrompts prompts;
    kvw::ui::SerialPortSource ports(programFolder);
    kvw::ui::DesktopApp app(programFolder, prompts, ports);
    app.OpenWindow();
    prompts.SetOwner(&app.frame());
    app.ConnectAtStartup();
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    return kvw::GuardedMain("kvw7310", [&] { return Main(argc, argv); });
}
