// The yardstick of the start-up benchmark: a bare Qt main window with a menu bar, a tool bar, a
// splitter of two empty panes and a status bar, no data, reporting its first paint as the
// desktop program does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "ui/FirstPaintReport.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.move(20, 20);
    window.resize(800, 600);
    for (const char* menu : { "File", "Edit", "View", "Setting", "Tools", "Help" })
        window.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Item"));
    QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
    for (int i = 0; i < 14; ++i)
        tools->addAction(QString::number(i));
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(new QWidget);
    auto* log = new QWidget;
    splitter->addWidget(log);
    window.setCentralWidget(splitter);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    kvw::ui::FirstPaintReport::WatchIfAsked(*log);
    window.show();
    return application.exec();
}
