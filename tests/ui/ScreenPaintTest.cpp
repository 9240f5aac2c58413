#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tests/support/TempFolder.h"
#include "tests/ui/UiFixtures.h"
#include "ui/BufferEditorFrame.h"
#include "ui/CMainFrame.h"
#include "ui/DesktopApp.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/ProgressDialog.h"

namespace {

// How long a window may take to appear painted on the screen before it counts as unpainted.
constexpr int kPatienceMs = 5000;

// True when the X server holds, where the window lies, the picture the window paints of itself.
// The pixels come from the root window, so another window lying over it counts against it.
bool IsShownAsPainted(QWidget& window)
{
    if (!window.windowHandle() || !window.windowHandle()->isExposed())
        return false;
    QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QImage shown = window.screen()
                       ->grabWindow(0, origin.x(), origin.y(), window.width(), window.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    return shown == painted;
}

QString Describe(QWidget& window)
{
    auto* box = qobject_cast<QMessageBox*>(&window);
    return box ? box->text() : window.windowTitle();
}

// Closes every modal window from inside its exec once the screen shows it painted, or at the end
// of its patience, and lists which was which.
class ModalWatcher {
public:
    ModalWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(10);
    }

    QStringList painted;
    QStringList unpainted;

private:
    void Look()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (dialog != current_) {
            current_ = dialog;
            since_.start();
        }
        bool shown = IsShownAsPainted(*dialog);
        if (!shown && !since_.hasExpired(kPatienceMs))
            return;
        (shown ? painted : unpainted) << Describe(*dialog);
        dialog->reject();
    }

    QTimer timer_;
    QPointer<QDialog> current_;
    QElapsedTimer since_;
};

// The desktop program's start-up as main() runs it, in a fresh folder with no Writer attached.
struct DesktopFixture {
    DesktopFixture() { folder.CopySampleData(); }

    void StartUp()
    {
        app.OpenWindow();
        prompts.SetOwner(&app.frame());
        app.ConnectAtStartup();
        app.WaitUntilIdle();
    }

    kvw::test::TempFolder folder;
    kvw::ui::MessageBoxPrompts prompts;
    kvw::test::FakePortSource ports;
    kvw::ui::DesktopApp app { folder.Folders(), prompts, ports };
};

} // namespace

// What an X server shows of the program's windows while the program keeps its thread: no event
// loop of the test's own runs between a window's showing and the check.
class ScreenPaintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server to show the windows on");
    }

    void startUpMessageBoxesArePaintedOnTheScreen()
    {
        ModalWatcher watcher;
        DesktopFixture f;
        f.StartUp();
        QCOMPARE(watcher.unpainted, QStringList());
        QCOMPARE(watcher.painted, (QStringList { "Open Initialize System File Fail!", "Connect Fail, No Respond.\n" }));
    }

    void aboutBoxIsPaintedOnTheScreen()
    {
        DesktopFixture f;
        {
            ModalWatcher startUp;
            f.StartUp();
        }
        ModalWatcher watcher;
        f.app.frame().Dispatch(kvw::ui::CommandId::AppAbout);
        QCOMPARE(watcher.unpainted, QStringList());
        QCOMPARE(watcher.painted, QStringList { "About KVW7310" });
    }

    // A window manager keeps a window in front of its owner when X names the owner in
    // WM_TRANSIENT_FOR; without it, a click on the main window buries the editor.
    void bufferEditorIsTransientForTheMainWindow()
    {
        DesktopFixture f;
        {
            ModalWatcher startUp;
            f.StartUp();
        }
        f.app.frame().Dispatch(kvw::ui::CommandId::EditBuffer);
        auto* editor = f.app.frame().findChild<kvw::ui::BufferEditorFrame*>();
        QVERIFY(editor != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(editor->winId()), QStringLiteral("WM_TRANSIENT_FOR") });
        QVERIFY(xprop.waitForFinished(kPatienceMs));
        QString owner = QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
        QVERIFY2(owner.endsWith(QStringLiteral("0x") + QString::number(f.app.frame().winId(), 16)), qPrintable(owner));
    }

    // Driven as a transaction drives it: the steps alone let the desktop's events through.
    void progressDialogIsPaintedOnTheScreenWhileATransactionRuns()
    {
        DesktopFixture f;
        {
            ModalWatcher startUp;
            f.StartUp();
        }
        kvw::ui::ProgressDialog& progress = f.app.progressDialog();
        progress.SetRange(100);
        progress.SetText("\nDevice:KV16A08, \nProgramming 0 %");
        progress.Show();
        bool shown = false;
        for (QDeadlineTimer patience(kPatienceMs); !shown && !patience.hasExpired();) {
            progress.StepIt();
            shown = IsShownAsPainted(progress);
        }
        progress.Hide();
        QVERIFY(shown);
    }
};

int main(int argc, char** argv)
{
    // Without an X server the test starts on the offscreen platform and skips.
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication application(argc, argv);
    ScreenPaintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenPaintTest.moc"
