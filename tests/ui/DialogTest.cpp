/*
 * Checks the program's small dialogs one by one: the conversion of dialog units to pixels, the
 * about box, the progress dialog, the message boxes and the advice on USB access. Most checks read
 * texts, geometry or button roles straight from a widget. Where a window has to be visible, the
 * test shows it and waits for its exposure before sending input or saving a picture. A modal
 * question blocks its caller, so its answer is queued on a timer before the question is asked.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/UsbAccess.h"
#include "ui/AboutDialog.h"
#include "ui/DialogUnits.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/ProgressDialog.h"

using kvw::ui::AboutDialog;
using kvw::ui::DialogUnits;
using kvw::ui::ProgressDialog;

namespace {

// Creates the folder if needed and writes the widget as a PNG. A failed QVERIFY returns from this
// helper only; the test is marked as failed, but its remaining lines still run.
void SaveScreenshot(QWidget& widget, const QString& name)
{
    QDir().mkpath(KVW_SCREENSHOT_DIR);
    QVERIFY(widget.grab().save(QString(KVW_SCREENSHOT_DIR "/%1.png").arg(name)));
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void dialogUnitsScaleByTheFontsBaseUnits_data()
    {
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QRect>("pixels");
        // Base units 8 x 16: one unit is 2 pixels across and 2 down.
        QTest::newRow("origin") << QRect(0, 0, 4, 8) << QRect(0, 0, 8, 16);
        // A dialog unit is a quarter of the base width and an eighth of the base height, so 146 *
        // 8 / 4 = 292 and 10 * 16 / 8 = 20.
        QTest::newRow("progress bar of dialog 133") << QRect(20, 20, 146, 10) << QRect(40, 40, 292, 20);
        QTest::newRow("odd units") << QRect(5, 5, 115, 125) << QRect(10, 10, 230, 250);
    }

    void dialogUnitsScaleByTheFontsBaseUnits()
    {
        QFETCH(QRect, units);
        QFETCH(QRect, pixels);
        QCOMPARE(DialogUnits(8, 16).ToPixels(units), pixels);
    }

    void dialogUnitsRoundLikeTheWindowSystem()
    {
        DialogUnits units(7, 15); // 1.75 pixels across, 1.875 down per unit
        QCOMPARE(units.ToPixelsX(1), 2);
        QCOMPARE(units.ToPixelsX(2), 4); // 3.5 rounds up
        QCOMPARE(units.ToPixelsY(3), 6); // 5.625
        // Both edges are converted, so neighbours meet exactly.
        QRect left = units.ToPixels(QRect(15, 0, 25, 8));
        // The shared edge is at 40 units, and 40 * 1.75 = 70 pixels. The left rectangle covers 26
        // to 69, as QRect::right() is the last pixel inside, hence the + 1 below.
        QRect right = units.ToPixels(QRect(40, 0, 25, 8));
        QCOMPARE(left.right() + 1, right.left());
    }

    void dialogUnitsComeFromTheFont()
    {
        QFont font;
        font.setPixelSize(20);
        DialogUnits large(font);
        QCOMPARE(large.baseHeight(), QFontMetrics(font).height());
        font.setPixelSize(10);
        DialogUnits small(font);
        // The width depends on the installed font, so the two sizes are compared with each other
        // and not with fixed numbers.
        QVERIFY(large.baseWidth() > small.baseWidth());
        QVERIFY(large.baseHeight() > small.baseHeight());
    }

    void aboutBoxShowsVersionBuildAndFirmware()
    {
        AboutDialog about("Writer Firmware Version unknow");
        QCOMPARE(about.windowTitle(), QString("About KVW7310"));
        // The version field shows the first two numbers, and the build field below it shows all
        // four.
        QCOMPARE(about.ControlText(1037), QString("3.9"));
        QCOMPARE(about.ControlText(1035), QString("3.9.0.1000"));
        QCOMPARE(about.ControlText(1034), QString("Writer Firmware Version unknow"));
        DialogUnits units(about.font());
        QCOMPARE(about.size(), units.ToPixels(QSize(216, 115)));
        auto* ok = about.findChild<QPushButton*>("control1");
        // As the default button, OK also answers the Enter key.
        QVERIFY(ok && ok->isDefault());
        QCOMPARE(ok->text(), QString("OK"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void versionTextsSplitIntoFourNumbers()
    {
        QCOMPARE(AboutDialog::VersionOf("3.9.0.1000"), QString("3.9"));
        QCOMPARE(AboutDialog::BuildOf("3.9.0.1000"), QString("3.9.0.1000"));
        // A number of two digits has to come through whole.
        QCOMPARE(AboutDialog::BuildOf("4.10.2.7"), QString("4.10.2.7"));
    }

    void aboutBoxAddsTheFoldersBelowItsOwnControls()
    {
        // The text ends in a line break, which the label drops so that it does not finish with an
        // empty line.
        const std::string folders = "folders: installed\nchips: /usr/share/kvw7310/\n";
        AboutDialog about("Writer Firmware Version unknow", folders);
        auto* label = about.findChild<QLabel*>("folders");
        QVERIFY(label);
        QCOMPARE(label->text(), QString("folders: installed\nchips: /usr/share/kvw7310/"));
        DialogUnits units(about.font());
        // Without folders the box is 115 units high, so the label starts exactly where the
        // ordinary box ends.
        QCOMPARE(label->y(), units.ToPixelsY(115));
        // The box has to grow with the label, or the last folders would be cut off.
        QVERIFY(about.height() >= label->geometry().bottom());
        // The OK button stays at its usual place and does not move below the folders.
        QCOMPARE(about.findChild<QPushButton*>("control1")->geometry(), units.ToPixels(QRect(159, 94, 50, 14)));
    }

    // Saves a picture for a person to look at. The test fails if the window does not appear or the
    // file cannot be written; how the box looks is not compared with anything.
    void aboutBoxPicture()
    {
        AboutDialog about("KVW7310  Firmware Version : 3.7",
            "folders: installed\nchips: /usr/share/kvw7310/\nyour chips: /home/ann/.local/share/kvw7310/\n"
            "settings and ports/: /home/ann/.config/kvw7310/\nbuffer: /home/ann/.local/share/kvw7310/\n");
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        SaveScreenshot(about, "about-box");
    }

    void progressDialogIgnoresEscapeAndItsCloseBox()
    {
        ProgressDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Progress"));
        QCOMPARE(dialog.statusText().text(), QString("Delivering"));
        dialog.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.SetText("Erasing Data Flash...");
        // In an ordinary QDialog, Escape rejects and hides the dialog, so staying visible takes
        // special handling.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // close() returns false when the dialog refuses the close event, which is what the close
        // box sends too.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.statusText().text(), QString("Erasing Data Flash..."));
        // Outside a command the program's own Hide takes effect at once.
        dialog.Hide();
        QVERIFY(!dialog.isVisible());
    }

    // Within a command: the blocks leave the focus where the user put it, and the end of the
    // transaction's blocks leaves the dialog saying what is waited for until the command ends.
    void progressDialogLastsAsLongAsItsCommand()
    {
        ProgressDialog dialog;
        // Has to come before Show and Hide: from here until EndCommand, Hide leaves the dialog on
        // screen.
        dialog.BeginCommand();
        dialog.SetRange(10);
        dialog.SetStep(1);
        dialog.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        // The window system activates windows in its own time, so the test keeps checking until
        // the focus has moved.
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        for (int i = 0; i < 5; ++i)
            dialog.StepIt();
        dialog.Show(); // the next transaction of the same command
        // Lets a pending activation take place first. Without this, a Show that steals the focus
        // could go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &elsewhere);

        // The transaction ends but its command goes on, so the text changes and the window stays.
        dialog.Hide();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.statusText().text(), QString("waiting for the Writer's result"));
        // The Hide held back above takes effect here.
        dialog.EndCommand();
        QVERIFY(dialog.isHidden());
        dialog.Show();
        dialog.Hide(); // outside a command, as before
        QVERIFY(dialog.isHidden());
    }

    void progressBarStepsAndStartsOverPastItsEnd()
    {
        ProgressDialog dialog;
        dialog.SetRange(5);
        dialog.Show();
        dialog.SetStep(1);
        dialog.SetPos(0);
        // Five steps of 1 from 0 bring the bar to its maximum of 5, where it stays full. The sixth
        // goes past the end and starts over at 0.
        for (int i = 0; i < 5; ++i)
            dialog.StepIt();
        QCOMPARE(dialog.progressBar().value(), 5);
        dialog.StepIt();
        QCOMPARE(dialog.progressBar().value(), 0);
        // A position set directly is limited to the maximum and does not start over, unlike a
        // step.
        dialog.SetPos(99);
        QCOMPARE(dialog.progressBar().value(), 5); // kept inside the range
        // 70000 does not fit in 16 bits, so the cast leaves 70000 - 65536 = 4464 as the new
        // maximum.
        dialog.SetRange(static_cast<uint16_t>(70000)); // the maximum is 16 bits wide
        QCOMPARE(dialog.progressBar().maximum(), 70000 - 65536);
    }

    void progressDialogPicture()
    {
        ProgressDialog dialog;
        dialog.SetRange(100);
        dialog.SetStep(1);
        dialog.SetPos(0);
        dialog.Show();
        // 42 steps of 1 in a range of 100 put the bar at 42, the number given in the text below.
        for (int i = 0; i < 42; ++i)
            dialog.StepIt();
        dialog.SetText("\nDevice:KV16A08, \nProgramming 42 %");
        dialog.StepIt();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveScreenshot(dialog, "progress-dialog");
    }

    // The icons are stored as int in both columns: the program's own value goes in, and the Qt
    // icon it should turn into is compared with the box.
    void messageBoxesCarryTheirCaptionAndIcon_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shown");
        QTest::newRow("framework box") << "Writer" << int(kvw::MessageIcon::None) << int(QMessageBox::NoIcon);
        QTest::newRow("connection") << "System" << int(kvw::MessageIcon::Information) << int(QMessageBox::Information);
        QTest::newRow("warning") << "Warning Message" << int(kvw::MessageIcon::Warning) << int(QMessageBox::Warning);
        QTest::newRow("firmware update") << "ISP System" << int(kvw::MessageIcon::Information)
                                         << int(QMessageBox::Information);
        QTest::newRow("configuration") << "Configure Setting" << int(kvw::MessageIcon::None)
                                       << int(QMessageBox::NoIcon);
    }

    void messageBoxesCarryTheirCaptionAndIcon()
    {
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(int, shown);
        kvw::ui::MessageBoxPrompts prompts;
        kvw::Message message { "Connect Fail, No Respond.\n", caption.toStdString(), kvw::MessageIcon(icon) };
        // MakeBox builds the box without showing it, so it can be examined without anyone having
        // to answer it.
        auto box = prompts.MakeBox(message, QMessageBox::Ok);
        QCOMPARE(box->windowTitle(), caption);
        QCOMPARE(int(box->icon()), shown);
        QCOMPARE(box->text(), QString("Connect Fail, No Respond.\n"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // The same message gets other buttons here, so the buttons come from the argument and not
        // from the message.
        auto question = prompts.MakeBox(message, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(question->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    }

    // A question with answers of its own: the safe one is the default and Escape's, and only the
    // first counts as yes.
    void aQuestionWithItsOwnAnswersDefaultsToTheSafeOne()
    {
        kvw::ui::MessageBoxPrompts prompts;
        // The last two texts are the answers: the first one confirms and the second one refuses.
        kvw::Message message { "A command is still running. Stop it and close the program?", "Writer",
            kvw::MessageIcon::Warning, "Stop and close", "Keep running" };
        auto box = prompts.MakeQuestion(message);
        QStringList answers;
        for (QAbstractButton* button : box->buttons())
            answers << button->text();
        // The order of the buttons in a message box depends on the platform's style, so the texts
        // are sorted before they are compared.
        answers.sort();
        QCOMPARE(answers, (QStringList { "Keep running", "Stop and close" }));
        QCOMPARE(box->defaultButton()->text(), QString("Keep running"));
        QCOMPARE(box->escapeButton()->text(), QString("Keep running"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        SaveScreenshot(*box, "close-question");
        // This box was shown for the picture. Confirm puts up a box of its own below, and the keys
        // are meant for that one.
        box->hide();

        // Escape presses the escape button and Return the default one. Both are "Keep running", so
        // Confirm returns false for either key.
        for (auto [key, confirmed] : { std::pair { Qt::Key_Escape, false }, std::pair { Qt::Key_Return, false } }) {
            // Confirm does not return until it is answered, so the key press is queued first and
            // runs inside the event loop of the box. The key is copied into a variable of the
            // lambda because capturing a structured binding directly is not allowed before C++20.
            QTimer::singleShot(0, [key = key] { QTest::keyClick(QApplication::activeModalWidget(), key); });
            QCOMPARE(prompts.Confirm(message), confirmed);
        }
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The button is looked up by its text, as its position is not fixed.
            for (QAbstractButton* button : shown->buttons())
                if (button->text() == "Stop and close")
                    button->click();
        });
        QVERIFY(prompts.Confirm(message));
    }

    void usbAdviceNamesTheDriverAndTheGroup_data()
    {
        QTest::addColumn<bool>("driver");
        QTest::addColumn<bool>("member");
        QTest::newRow("ready") << true << true;
        QTest::newRow("no driver") << false << true;
        QTest::newRow("not in the group") << true << false;
    }

    void usbAdviceNamesTheDriverAndTheGroup()
    {
        QFETCH(bool, driver);
        QFETCH(bool, member);
        kvw::UsbAccess access { .driverPresent = driver, .deviceGroup = "uucp", .inDeviceGroup = member };
        std::string advice = access.Advice();
        // Each hint depends on one condition: the modprobe command appears when the driver is
        // missing, and the usermod command when the user is not in the group. With both in order,
        // neither command is shown.
        QCOMPARE(Contains(advice, "driver is loaded"), driver);
        QCOMPARE(Contains(advice, "modprobe pl2303"), !driver);
        QCOMPARE(Contains(advice, "usermod -aG uucp"), !member);
        // The group is named in each of the three cases, including the one where nothing has to be
        // done.
        QVERIFY(Contains(advice, "uucp"));
    }
};

QTEST_MAIN(DialogTest)
#include "DialogTest.moc"
