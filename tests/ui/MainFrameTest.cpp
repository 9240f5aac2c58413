/*
 * Drives the main window the way a user does, by menus, keys, mouse and Dispatch, and checks what
 * comes of it. Most tests build a FrameFixture, whose sink lists the commands that reach it in
 * executed and, where a test sets during, calls that back while a command runs. What the window
 * handles itself is checked by its widgets, by the recorded prompts or by the record in the
 * temporary folder. Tests share no state, so they can run alone or in any order.
 */
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "tests/ui/UiFixtures.h"
#include "ui/AfterFirstPaint.h"
#include "ui/DeviceView.h"
#include "ui/KeyIndicators.h"
#include "ui/ProgressDialog.h"
#include "ui/TextView.h"

using kvw::test::FrameFixture;
using kvw::test::SaveScreenshot;
using kvw::ui::CommandId;

namespace {

// The command number travels in the action's data. A separator gives 0, which is how the expected
// lists below mark one.
int CommandOf(const QAction* action)
{
    return action->isSeparator() ? 0 : action->data().toInt();
}

// Takes the first action that carries the command and asks the bar for its widget. The result is
// null when the bar has no such command, so callers pass the number of a real button.
QToolButton* ButtonFor(QToolBar& bar, int command)
{
    for (QAction* action : bar.actions())
        if (CommandOf(action) == command)
            return qobject_cast<QToolButton*>(bar.widgetForAction(action));
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name. QVERIFY and QCOMPARE return from the function they stand in;
// inside a lambda they leave only the lambda, though the test is still marked as failed.
class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void opensAt20By20With800By600AndA450PixelDevicePanel()
    {
        FrameFixture f;
        f.frame->show();
        // The panes get their widths when the window is laid out, so measuring waits until it is
        // on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        QCOMPARE(f.frame->pos(), QPoint(20, 20));
        QCOMPARE(f.frame->size(), QSize(800, 600));
        QCOMPARE(f.frame->splitter().widget(0), &f.frame->deviceView());
        QCOMPARE(f.frame->splitter().widget(1), &f.frame->textView());
        QCOMPARE(f.frame->deviceView().width(), 450);
        // The panes and the handle share the splitter's width: 800 pixels with a handle of 5 would
        // leave 345 for the log. The handle's width depends on the style, so it is asked for.
        int handle = f.frame->splitter().handleWidth();
        QCOMPARE(f.frame->textView().width(), f.frame->splitter().width() - 450 - handle);

        // Events are run before the widths are read again, because layout work can still be
        // waiting in the queue after a resize.
        f.frame->resize(1000, 600);
        QCoreApplication::processEvents();
        QCOMPARE(f.frame->deviceView().width(), 450); // the log takes the extra width
    }

    // A "-" stands for a separator, and separators count as actions. The tests that pick an item
    // by its index rely on this order: in Tools, "Setup Usb" is at index 2 because the leading
    // separator takes index 0.
    void menuBarHasEveryPopupAndItemInOrder_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("file") << "File(&F)" << QStringList { "Open(&O)", "Save(&S)", "New(&N)", "Exit(&X)" };
        QTest::newRow("edit") << "Edit(&E)"
                              << QStringList { "Edit Buffer", "Compare", "-", "Undo(&U)\tCtrl+Z", "Cut (&T)\tCtrl+X",
                                     "Copy(&C)\tCtrl+C", "Past (&P)\tCtrl+V" };
        QTest::newRow("view") << "View(&V)" << QStringList { "State Bar(&S)", "Tool Bar(T)" };
        QTest::newRow("setting, no port present")
            << "Setting(&O)" << QStringList { "Connect", "Edit Auto", "Serial Number..." };
        QTest::newRow("tools") << "Tools(&T)"
                               << QStringList { "-", "Update(ISP)", "Setup Usb", "Production...", "Open Job...",
                                      "Cycle Test", "Production Report" };
        QTest::newRow("help") << "Help(&H)" << QStringList { "About Writer(&A)..." };
    }

    void menuBarHasEveryPopupAndItemInOrder()
    {
        QFETCH(QString, popup);
        QFETCH(QStringList, items);
        FrameFixture f;
        QMenu* menu = f.Popup(popup);
        // A title that is not found ends the row here, before the null menu would be dereferenced.
        QVERIFY(menu);
        QCOMPARE(FrameFixture::Texts(*menu), items);
    }

    // The test above finds each popup by its title, so it cannot notice a changed order or an
    // additional popup. This one compares the whole bar.
    void popupsComeInTheirOrder()
    {
        FrameFixture f;
        QStringList titles;
        for (QAction* action : f.frame->menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList { "File(&F)", "Edit(&E)", "View(&V)", "Setting(&O)", "Tools(&T)", "Help(&H)" }));
    }

    void itemsWithoutAHandlerAreDisabledAndTheirKeysDoNothing()
    {
        FrameFixture f;
        f.frame->show();
        // Shortcuts work only in the active window. Without this wait the keys below could do
        // nothing for the wrong reason, and the test would pass without showing anything.
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        QStringList disabled;
        for (QAction* popup : f.frame->menuBar()->actions())
            for (QAction* item : popup->menu()->actions())
                if (!item->isSeparator() && !item->isEnabled())
                    disabled << item->text();
        // The list is exhaustive: an item that becomes disabled, or one of these that becomes
        // enabled, fails the comparison.
        QCOMPARE(disabled,
            (QStringList {
                "Undo(&U)\tCtrl+Z", "Cut (&T)\tCtrl+X", "Copy(&C)\tCtrl+C", "Past (&P)\tCtrl+V", "Cycle Test" }));

        // Both usual forms of each editing key are tried, such as Ctrl+Z and Alt+Backspace for
        // undo, since either could be bound separately.
        for (QKeySequence keys :
            { QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace"), QKeySequence("Ctrl+X"), QKeySequence("Shift+Del"),
                QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins"), QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins") })
            QTest::keySequence(f.frame.get(), keys);
        QVERIFY(f.sink.executed.empty());
    }

    // Open, Save and Exit answer the usual keys; their texts stay as they are.
    void theFileItemsTakeTheStandardKeys()
    {
        FrameFixture f;
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        QStringList items;
        // An item without a shortcut adds an empty string after the space, hence the trailing
        // space in "New(&N) ".
        for (QAction* item : f.Popup("File(&F)")->actions())
            items << item->text() + " " + item->shortcut().toString();
        QCOMPARE(items, (QStringList { "Open(&O) Ctrl+O", "Save(&S) Ctrl+S", "New(&N) ", "Exit(&X) Ctrl+Q" }));
        QMenu& file = *f.Popup("File(&F)");
        file.popup(f.frame->mapToGlobal(QPoint(0, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(&file));
        SaveScreenshot(file, "file-menu-keys");
        // An open popup takes the keyboard, so it has to be closed before the window can receive
        // the keys below.
        file.close();
        QTest::keySequence(f.frame.get(), QKeySequence("Ctrl+O"));
        QTest::keySequence(f.frame.get(), QKeySequence("Ctrl+S"));
        QCOMPARE(f.sink.executed, (std::vector { CommandId::FileOpen, CommandId::SaveBufferData }));
        // Ctrl+Q comes last because it hides the window, and a hidden window takes no more
        // shortcuts.
        QTest::keySequence(f.frame.get(), QKeySequence("Ctrl+Q"));
        QVERIFY(!f.frame->isVisible());
    }

    // The start-up's last step waits for the first paint, and a window that is never painted
    // gets it anyway.
    void theStartUpsLastStepComesAfterTheFirstPaint()
    {
        QStringList happened;
        // Notes each paint in the same list as the work, so that the list's order shows which came
        // first. It holds a reference, so the list has to outlive the widget and is declared
        // before it.
        struct PaintNote final : QWidget {
            explicit PaintNote(QStringList& happened)
                : happened_(happened)
            {
            }
            void paintEvent(QPaintEvent*) override { happened_ << "paint"; }
            QStringList& happened_;
        } shown(happened);
        kvw::ui::AfterFirstPaint(shown, [&happened] { happened << "work"; });
        // Running the queue while the widget is still hidden shows that the work was not merely
        // posted to run at the next turn of the event loop.
        QCoreApplication::processEvents();
        QVERIFY(happened.isEmpty());
        shown.show();
        QTRY_VERIFY(happened.contains("work"));
        QCOMPARE(happened.first(), QString("paint"));
        // A window may be painted several times, so "paint" is not counted, but the work must run
        // once.
        QCOMPARE(happened.count("work"), 1);

        // This widget is never shown and so gets no paint event; the work has to come within 3
        // seconds without one.
        QWidget hidden;
        bool ran = false;
        kvw::ui::AfterFirstPaint(hidden, [&ran] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 3000);
    }

    // Items are picked by position, following the item lists checked above: index 1 of Edit is
    // "Compare", which sends CompareMcu.
    void menuItemsSendTheirCommands()
    {
        FrameFixture f;
        f.Popup("File(&F)")->actions().at(0)->trigger();
        f.Popup("Edit(&E)")->actions().at(1)->trigger();
        f.Popup("Setting(&O)")->actions().at(1)->trigger();
        f.Popup("Help(&H)")->actions().at(0)->trigger();
        QCOMPARE(f.sink.executed,
            (std::vector { CommandId::FileOpen, CommandId::CompareMcu, CommandId::EditAuto, CommandId::AppAbout }));
    }

    void toolBarHasItsButtonsOf32PixelsInOrder()
    {
        FrameFixture f;
        QToolBar& bar = f.frame->toolBar();
        QList<int> commands;
        for (QAction* action : bar.actions())
            commands << CommandOf(action);
        QCOMPARE(commands,
            (QList<int> { 57601, 32808, 32785, 0, 32788, 0, 32772, 32778, 32777, 32801, 32802, 32798, 32782, 0, 32805,
                32784, 32814 }));
        QCOMPARE(bar.iconSize(), QSize(32, 32));
        // Holds a hash of each button's pixels. The bar has 17 entries, 3 of them separators, so
        // 14 different pictures are expected; two buttons with the same picture would leave 13.
        QSet<size_t> pictures;
        for (QAction* action : bar.actions()) {
            if (action->isSeparator())
                continue;
            QImage picture = action->icon().pixmap(32, 32).toImage();
            QVERIFY2(!picture.isNull(), qPrintable(QString::number(CommandOf(action))));
            pictures.insert(qHashBits(picture.constBits(), static_cast<size_t>(picture.sizeInBytes())));
        }
        QCOMPARE(pictures.size(), 14); // each button its own picture
    }

    // Each command ends before the next trigger, so the rule that drops a second command while one
    // runs drops none here. The expected list is the bar's order without its zeros.
    void everyToolButtonSendsItsCommand()
    {
        FrameFixture f;
        QList<int> sent;
        for (QAction* action : f.frame->toolBar().actions())
            if (!action->isSeparator())
                action->trigger();
        for (CommandId command : f.sink.executed)
            sent << static_cast<int>(command);
        QCOMPARE(sent,
            (QList<int> {
                57601, 32808, 32785, 32788, 32772, 32778, 32777, 32801, 32802, 32798, 32782, 32805, 32784, 32814 }));
    }

    void hoveringAButtonShowsItsPromptAndOnlyATipAfterTheLineBreak_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tip");
        QTest::newRow("erase: no tip part") << 32778 << "Erase MCU"
                                            << "";
        QTest::newRow("open: prompt and tip") << 57601 << "Open Existed Document"
                                              << "Open";
        QTest::newRow("transfer") << 32805 << "Send Code to Writer"
                                  << "";
        QTest::newRow("compare: prompt and tip") << 32814 << "Compare MCU with Buffer"
                                                 << "Compare";
    }

    void hoveringAButtonShowsItsPromptAndOnlyATipAfterTheLineBreak()
    {
        QFETCH(int, command);
        QFETCH(QString, status);
        QFETCH(QString, tip);
        FrameFixture f;
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        QToolButton* button = ButtonFor(f.frame->toolBar(), command);
        QVERIFY(button);
        QTest::mouseMove(button);
        // The prompt arrives through the event loop after the mouse has moved, so the comparison
        // is retried until it holds.
        QTRY_COMPARE(f.frame->statusBar()->currentMessage(), status);
        // Qt uses an action's text as its tool tip when none is set. The rows with an empty tip
        // make sure that this fallback does not show on the button.
        QCOMPARE(button->toolTip(), tip);
    }

    void statusBarShowsReadyAndTheKeyIndicators()
    {
        FrameFixture f;
        auto* ready = f.frame->statusBar()->findChild<QLabel*>("messagePane");
        QVERIFY(ready);
        QCOMPARE(ready->text(), QString("Ready"));
        // Each pane is found by an object name built from its number: 59137 gives
        // "indicator59137", which reads "CAP".
        QStringList indicators;
        for (int id : { 59137, 59138, 59139 })
            indicators << f.frame->statusBar()->findChild<QLabel*>(QString("indicator%1").arg(id))->text();
        QCOMPARE(indicators, (QStringList { "CAP", "NUM", "SCRL" }));
    }

    // The FAIL line's text stays its own; its reason shows as its tool tip.
    void theReasonOfAFailLineShowsBesideIt()
    {
        FrameFixture f;
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        f.document->log.Add("PROGRAM...");
        f.document->log.Add("Program =>FAIL", "no answer from the Writer after block 0x1200 within 10 s");
        const QString reason = QStringLiteral("no answer from the Writer after block 0x1200 within 10 s");

        kvw::ui::TextView& pane = f.frame->textView();
        // The lines are counted from the end, so whatever the log already held before the two
        // added here does not matter.
        int lines = static_cast<int>(f.document->log.Lines().size());
        int top = pane.verticalScrollBar()->value();
        // Line n starts at n times the pitch, less what is scrolled off the top, and the 5 moves
        // the point inside the line. With a pitch of 20, four lines and no scrolling, the last
        // line is hit at y = 65 and the one before it at y = 45.
        QPoint failLine(10, (lines - 1) * kvw::ui::TextView::kLinePitch - top + 5);
        QPoint startLine(10, (lines - 2) * kvw::ui::TextView::kLinePitch - top + 5);
        QCOMPARE(pane.ReasonAt(failLine), reason);
        QCOMPARE(pane.ReasonAt(startLine), QString());
        // The help event is sent straight to the viewport, so the test does not depend on the
        // hover delay before a tool tip.
        QHelpEvent tip(QEvent::ToolTip, failLine, pane.viewport()->mapToGlobal(failLine));
        QCoreApplication::sendEvent(pane.viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), reason);
        QCOMPARE(f.document->log.Lines().back().text, std::string("Program =>FAIL"));
    }

    // A command's outcome puts its reason in a pane of its own, whole in its tool tip; fly-by help
    // does not take it away, a pass does, and the status bar's other messages stay.
    void theReasonPaneSaysWhyTheLastCommandFailed()
    {
        FrameFixture f;
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        kvw::ExchangeResult silent = kvw::ExchangeResult::Failed(kvw::Step::Block, kvw::Failure::NoReply, 0x1200);
        // The bound appears in the reason in seconds: 10000 ms becomes "within 10 s", as the block
        // number becomes "after block 0x1200".
        silent.boundMs = 10000;
        f.document->log.Add("PROGRAM...");
        f.document->log.Add("Program =>FAIL", "no answer from the Writer after block 0x1200 within 10 s");
        f.frame->ShowOutcome(kvw::Outcome::Of(silent));
        const QString told = QStringLiteral("reason: no answer from the Writer after block 0x1200 within 10 s");
        QLabel& reasonPane = f.frame->reasonPane();
        QCOMPARE(reasonPane.text(), told);
        QCOMPARE(reasonPane.toolTip(), told);

        QTest::mouseMove(ButtonFor(f.frame->toolBar(), 32778));
        QTRY_COMPARE(f.frame->statusBar()->currentMessage(), QString("Erase MCU"));
        QVERIFY(reasonPane.isVisible());
        SaveScreenshot(*f.frame, "fail-reason-while-hovering-tool-bar");
        // Leaving the button clears the fly-by help from the status bar. The reason has to survive
        // both the help's coming and its going.
        QTest::mouseMove(f.frame->textView().viewport());
        QTRY_COMPARE(f.frame->statusBar()->currentMessage(), QString());
        QVERIFY(reasonPane.isVisible());
        QCOMPARE(reasonPane.text(), told);

        // This message did not come from an outcome, so the pass below has to empty the reason
        // pane and leave the message standing.
        f.frame->statusBar()->showMessage(QStringLiteral("COM3 (/dev/ttyUSB2) could not be opened"));
        f.frame->ShowOutcome(kvw::Outcome::Passed());
        QCOMPARE(reasonPane.text(), QString());
        QCOMPARE(reasonPane.toolTip(), QString());
        QCOMPARE(f.frame->statusBar()->currentMessage(), QStringLiteral("COM3 (/dev/ttyUSB2) could not be opened"));
    }

    void viewItemsHideAndShowTheBars()
    {
        FrameFixture f;
        f.frame->show();
        QMenu* view = f.Popup("View(&V)");
        QAction* statusItem = view->actions().at(0);
        QAction* toolItem = view->actions().at(1);
        QVERIFY(statusItem->isChecked() && toolItem->isChecked());
        statusItem->trigger();
        toolItem->trigger();
        QVERIFY(!f.frame->statusBar()->isVisible());
        QVERIFY(!f.frame->toolBar().isVisible());

        f.frame->ShowToolBar(); // what a successful connection does
        // Stands in for opening the menu, the moment when the check marks must agree with the
        // bars. The tool bar came back without its item being used; the status bar is still
        // hidden, so its item stays unchecked.
        emit view->aboutToShow();
        QVERIFY(f.frame->toolBar().isVisible());
        QVERIFY(toolItem->isChecked());
        QVERIFY(!statusItem->isChecked());
    }

    void aSecondCommandCannotStartWhileOneRuns()
    {
        FrameFixture f;
        // Runs inside the first command, while the window is busy. The inner Dispatch has to be
        // dropped and not kept for later: executed still holds one command after the outer one
        // returns.
        f.sink.during = [&f] {
            f.frame->Dispatch(CommandId::ProgramMcu);
            QVERIFY(!f.frame->close()); // the window waits for the command too
        };
        f.frame->Dispatch(CommandId::EraseMcu);
        QCOMPARE(f.sink.executed, std::vector { CommandId::EraseMcu });
        QVERIFY(!f.frame->IsBusy());
        // Without this the next command would call back again and try another nested command and
        // another close.
        f.sink.during = nullptr;
        f.frame->Dispatch(CommandId::ProgramMcu);
        QCOMPARE(f.sink.executed, (std::vector { CommandId::EraseMcu, CommandId::ProgramMcu }));
    }

    void f6AndShiftF6MoveBetweenThePanes()
    {
        FrameFixture f;
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        QWidget* device = &f.frame->deviceView();
        QWidget* log = &f.frame->textView();
        QTest::keyClick(f.frame.get(), Qt::Key_F6);
        // Which pane gets the focus first is left open; the later steps are judged against
        // whichever it was. With two panes, F6 and Shift+F6 both lead to the other one.
        QWidget* first = QApplication::focusWidget();
        QVERIFY(first == device || first == log);
        QWidget* other = first == device ? log : device;
        QTest::keyClick(f.frame.get(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), other);
        QTest::keyClick(f.frame.get(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(f.sink.executed.empty());
    }

    void whileATransactionStepsTheWindowAnswersButNoClickStartsACommand()
    {
        FrameFixture f;
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        kvw::ui::ProgressDialog progress(f.frame.get());
        QToolButton* program = ButtonFor(f.frame->toolBar(), 32777);
        bool desktopEventDelivered = false;
        f.sink.during = [&] {
            // Should the click start a second command after all, its callback returns here and
            // does not nest further; the comparison at the end then reports it.
            if (f.sink.executed.size() > 1)
                return;
            // A click on another button that reaches it mid-transaction, and an event of the desktop.
            QPoint centre = program->rect().center();
            // The events are posted, not sent, so they arrive only when the progress dialog lets
            // the event loop run in mid-command, as a real click would. Qt's queue owns and
            // deletes them.
            for (auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
                QCoreApplication::postEvent(program,
                    new QMouseEvent(
                        type, centre, program->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QTimer::singleShot(0, [&] { desktopEventDelivered = true; });
            progress.Show();
            progress.StepIt();
            progress.Hide();
        };
        f.frame->Dispatch(CommandId::EraseMcu);
        // Shows that the event loop did run during the command. Otherwise the click might still be
        // waiting in the queue, and the single command below would prove nothing.
        QVERIFY(desktopEventDelivered);
        QCOMPARE(f.sink.executed, std::vector { CommandId::EraseMcu });
    }

    void keyIndicatorsLightWithTheirLocks()
    {
        // The folder takes the place of the system's keyboard lights: one subfolder for each
        // light, whose brightness file reads 1 when lit and 0 when not. No scroll lock light is
        // written, and its pane has to stay dark.
        kvw::test::TempFolder lights;
        lights.Write("input3::capslock/brightness", "1\n");
        lights.Write("input3::numlock/brightness", "0\n");
        QStatusBar bar;
        kvw::ui::KeyIndicators indicators(bar, lights.path());
        QVERIFY(indicators.pane(0).isEnabled()); // CAP
        QVERIFY(!indicators.pane(1).isEnabled()); // NUM
        QVERIFY(!indicators.pane(2).isEnabled()); // SCRL: no light at all
        // The light changes before the key event, because the pane is checked straight after the
        // release.
        lights.Write("input3::numlock/brightness", "1\n");
        QTest::keyRelease(&bar, Qt::Key_NumLock);
        QVERIFY(indicators.pane(1).isEnabled());
    }

    void closingNeverAsksAndWritesTheRecord()
    {
        FrameFixture f;
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 7; });
        // Closing a changed document is where a question about saving would be expected; the empty
        // prompt list shows that none is asked.
        f.document->log.Add("ERASE..."); // a modified document
        f.frame->show();
        QVERIFY(f.frame->close());
        QVERIFY(f.prompts.shown.empty());
        // Only the first two lines are compared. The port set to 7 above has to appear in the
        // second, so the record holds the current settings.
        QVERIFY(f.folder.Read("Sys_Record.INI").starts_with("14;//Total Items\n7;//COM PORT\n"));
    }

    // Index 3 of File is "Exit(&X)". The window closes itself, so nothing reaches the sink, and
    // the record is written as with any other close.
    void exitItemClosesTheWindow()
    {
        FrameFixture f;
        f.frame->show();
        f.Popup("File(&F)")->actions().at(3)->trigger();
        QVERIFY(!f.frame->isVisible());
        QVERIFY(f.folder.Exists("Sys_Record.INI"));
        QVERIFY(f.sink.executed.empty());
    }

    void setupUsbTellsHowToReachTheAdapter()
    {
        FrameFixture f;
        f.Popup("Tools(&T)")->actions().at(2)->trigger();
        QCOMPARE(f.prompts.shown.size(), size_t { 1 });
        const kvw::Message& shown = f.prompts.shown[0];
        QCOMPARE(QString::fromStdString(shown.caption), QString("Writer"));
        // Only the parts a user needs are looked for, the adapter's type and the place of the port
        // links, so the rest of the wording can change freely.
        QVERIFY(shown.text.find("PL-2303") != std::string::npos);
        QVERIFY(shown.text.find("ports/COM") != std::string::npos);
        QVERIFY(f.sink.executed.empty());
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc include below is
// required because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
