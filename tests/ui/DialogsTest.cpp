/*
 * Tests the dialogs for choosing a chip, loading a file, choosing the automatic functions and
 * setting N, along with the commands that open them and the file dialogs. Some tests build a
 * dialog directly and read its controls. Others queue an answer, run a command that blocks in the
 * modal dialog until that answer has clicked OK or Cancel, and then compare the document's
 * settings, the device panel and the recorded messages. The answer must be queued before the
 * command runs, because the command returns only once its dialog is closed. The fixture ties the
 * document, the simulated Writer, the panel and the commands together, so a change made through a
 * dialog can be followed to where it is shown.
 */
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "tests/operations/WriterBench.h"
#include "tests/ui/DialogAnswers.h"
#include "tests/ui/FakeFileChooser.h"
#include "ui/AutoSelectionDialog.h"
#include "ui/ConfigSettingDialog.h"
#include "ui/DeviceView.h"
#include "ui/DialogCommands.h"
#include "ui/FileChooser.h"
#include "ui/FileDialogChooser.h"
#include "ui/LoadBufferDialog.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/SelectIcDialog.h"

using kvw::test::DialogAnswers;
using kvw::test::FakeFileChooser;
using kvw::ui::AutoSelectionDialog;
using kvw::ui::ConfigSettingDialog;
using kvw::ui::LoadBufferDialog;
using kvw::ui::SelectIcDialog;

namespace {

// Chips with adaptor-board advice, a name that differs from one of them only in letter case,
// and a chip without an information file.
const char* kCatalogue = "TQ512031;\ntq512031;\nTQ41A30012R;\nKV16A08;\nNOINFO;\nend;\n";

// The core on the sample catalogue, with a simulated Writer on COM1, the device panel, and the
// dialog commands over a stand-in main window.
struct DialogsFixture {
    explicit DialogsFixture(const std::string& chip = "KV16A08")
        : bench(chip)
    {
        // Written after all members are built, which is early enough because the catalogue is read
        // when a SelectIcDialog is made. A test may therefore write it again later, and the next
        // dialog lists the new chips.
        bench.folder.Write("DEV_SORT.sav", kCatalogue);
        // Gives the lower-case chip a text of its own, so mixing it up with TQ512031 shows in the
        // information. The leading 64K is what becomes a device size of 65536 bytes.
        bench.folder.Write("tq512031.inf", "64K lower-case twin\r\n");
    }

    // The constness of the fixture stops at the pointer: even a const fixture hands out a document
    // that can be edited.
    kvw::SysDoc& doc() const { return *bench.doc; }
    QString Panel(int id) const { return panel.ControlText(id); }

    // Members are built in the order they are declared and destroyed in reverse. The bench comes
    // first because the panel and the commands are given its document, and the commands also its
    // engine and prompts; files and owner must stand before the commands, which take them too.
    kvw::test::WriterBench bench;
    FakeFileChooser files;
    QWidget owner;
    kvw::ui::DeviceView panel { *bench.doc };
    kvw::ui::DialogCommands commands { *bench.doc, *bench.engine, bench.app->lastCompare, files, bench.prompts, owner };
};

// What Open may change: the buffer image and the document's description of it.
struct BufferState {
    // The state is held by value, so a snapshot taken before a command stays as it was while the
    // document goes on changing.
    std::vector<uint8_t> bytes;
    std::string filePath;
    uint32_t bufferSize, bufferSum, bufferStartAddress, bufferEndAddress;

    static BufferState Of(const DialogsFixture& f)
    {
        const kvw::SettingValues& d = *f.doc().settings;
        return { f.bench.Buffer(), d.filePath, d.bufferSize, d.bufferSum, d.bufferStartAddress, d.bufferEndAddress };
    }
    // The defaulted comparison covers each member, the buffer bytes included. A field added here
    // is compared without further code, but Of must fill it at the same position in its list.
    bool operator==(const BufferState&) const = default;
};

// A failing QVERIFY leaves only this helper. The test is marked as failed, yet the caller carries
// on with its next line.
void SaveScreenshot(QWidget& widget, const QString& name)
{
    QDir().mkpath(KVW_SCREENSHOT_DIR);
    QVERIFY(widget.grab().save(QString(KVW_SCREENSHOT_DIR "/%1.png").arg(name)));
}

// Finds a control by its object name, \"control\" plus the id, at any depth below the dialog. The
// result is null if the id is missing or belongs to another widget type. An id has a meaning only
// within one dialog: 1014 is a check box in AutoSelectionDialog and the N=0 button in
// ConfigSettingDialog.
template <typename Control> Control* ControlOf(const QWidget& dialog, int id)
{
    return dialog.findChild<Control*>(QString("control%1").arg(id));
}

// Sends a real mouse click, so the button's own signals do the work. An id without a button is
// silently ignored; the data rows use this with id 0 to say that nothing is clicked.
void Click(const QWidget& dialog, int id)
{
    if (auto* button = ControlOf<QAbstractButton>(dialog, id))
        QTest::mouseClick(button, Qt::LeftButton);
}

QString Text(const QWidget& dialog, int id)
{
    auto* label = ControlOf<QLabel>(dialog, id);
    // The marker text makes a comparison fail with the id in its message, where using a null label
    // would crash the test. It also keeps a missing label apart from an empty one.
    return label ? label->text() : QString("<no control %1>").arg(id);
}

// Returns a list and not a single id, so that no button checked and more than one checked can both
// be told from the normal case.
QList<int> CheckedIds(const QWidget& dialog)
{
    QList<int> ids;
    for (const QRadioButton* button : dialog.findChildren<QRadioButton*>())
        if (button->isChecked())
            ids << button->objectName().mid(7).toInt();
    return ids;
}

QStringList Entries(const QListWidget& list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}

// Clicks the entry as the user would; an entry that is missing is not clicked.
void ClickEntry(SelectIcDialog& dialog, const QString& name)
{
    // The match is exact and depends on letter case, so TQ512031 does not also click tq512031. The
    // item's rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself. The dialog has to be shown first so that the rows are laid out.
    QListWidget& list = dialog.list();
    for (QListWidgetItem* item : list.findItems(name, Qt::MatchExactly))
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

QString InformationFile(const DialogsFixture& f, const std::string& chip)
{
    // Carriage returns are dropped because the files end their lines with CR LF while the text
    // read back from the dialog has line feeds only. Other text compared with this result needs
    // the same treatment.
    return QString::fromLatin1(f.bench.folder.Read(chip + ".inf").c_str()).remove('\r');
}

// The bytes run 1, 8, 15 and so on, modulo 256. As 7 is odd, a value comes back only after 256
// bytes, so data placed at a wrong offset does not match. The first 0xFF stands at index 146, so
// the 100-byte files used below hold no byte that looks like the 0xFF fill.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// Open with the load dialog answered: the address typed, then OK or Cancel.
bool OpenFile(DialogsFixture& f, const std::string& name, const QString& address, int button = 1)
{
    // Both the path and the answer must be in place before OnFileOpen, which goes through the file
    // chooser and the load dialog before it returns.
    f.files.openPath = f.bench.folder.File(name);
    DialogAnswers answer;
    answer.Then<LoadBufferDialog>([&](LoadBufferDialog& dialog) {
        ControlOf<QLineEdit>(dialog, 1023)->setText(address);
        Click(dialog, button);
    });
    f.commands.OnFileOpen();
    // True means that the load dialog appeared once and was answered, not that the file was
    // loaded: a cancelled or unreadable file gives true as well. Callers check the outcome in the
    // document.
    return answer.answered() == 1;
}

// The content text for the value 31, one line per bit from 1 for Erase up to 16 for Security, each
// ending in a line feed. The wording differs from the captions of the check boxes, such as \"Chip
// Erase\" and \"Program+Boot\".
const char* kAllFive = "Erase\nBlank Check\nProgram + Boot\nVerify Sum\nSecurity\n";

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to get its rows. The tests build their own fixture or dialog, so no state passes from one row to
// the next. A failed QCOMPARE or QVERIFY leaves the function it stands in, so later lines may rely
// on earlier checks.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The file dialogs are Qt's own, so the tests can answer them.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // The last line of a good catalogue is the end mark, closed by a line feed, and is not listed.
    // Without that line feed C is lost from the list and the message appears. With nothing but the
    // end line, \"end\" itself is listed, again with the message. A missing file gives a different
    // text and an empty list.
    void catalogueFillsTheListAndWarns_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("warning");
        QTest::newRow("sorted, no message")
            << true << QByteArray("B;\nA;\nC;\nend;\n") << QStringList { "A", "B", "C" } << QString();
        QTest::newRow("no final line feed: two entries")
            << true << QByteArray("B;\nA;\nC;\nend;") << QStringList { "A", "B" } << "Load Status Error!";
        QTest::newRow("only the end line")
            << true << QByteArray("end;\n") << QStringList { "end" } << "Load Status Error!";
        QTest::newRow("no catalogue") << false << QByteArray() << QStringList {} << "System can't be initialize ";
    }

    void catalogueFillsTheListAndWarns()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, catalogue);
        QFETCH(QStringList, entries);
        QFETCH(QString, warning);
        kvw::test::TempFolder folder;
        // With present false the folder stays without a catalogue, which is a different case from
        // an empty file.
        if (present)
            folder.Write("DEV_SORT.sav", catalogue.toStdString());
        kvw::test::RecordingPrompts prompts;
        SelectIcDialog dialog(folder.Folders(), prompts);
        QCOMPARE(dialog.windowTitle(), QString("Select Target IC"));
        dialog.show();
        QCOMPARE(Entries(dialog.list()), entries);
        QVERIFY(dialog.list().selectedItems().isEmpty());
        QCOMPARE(dialog.InformationText(), QString());
        // An empty warning column stands for no message at all. Checking the count first also
        // guards the access to shown[0] below, since a wrong count ends the test here.
        QCOMPARE(prompts.shown.size(), size_t(warning.isEmpty() ? 0 : 1));
        if (!warning.isEmpty()) {
            QCOMPARE(QString::fromStdString(prompts.shown[0].text), warning);
            QCOMPARE(prompts.shown[0].caption, std::string("Warning Message"));
            QCOMPARE(prompts.shown[0].icon, kvw::MessageIcon::Information);
        }
    }

    void selectingAChipShowsItsInformation()
    {
        DialogsFixture f;
        SelectIcDialog dialog(f.doc().folders, f.bench.prompts);
        dialog.show();
        // The clicks need a list that has been laid out on screen, so wait for the window before
        // asking for the position of a row.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The order follows character codes: 4 sorts before 5, and capitals before small letters,
        // so tq512031 comes last although it differs from its neighbour only in case.
        QCOMPARE(Entries(dialog.list()), (QStringList { "KV16A08", "NOINFO", "TQ41A30012R", "TQ512031", "tq512031" }));
        ClickEntry(dialog, "TQ512031");
        QCOMPARE(dialog.InformationText(), InformationFile(f, "TQ512031"));
        QCOMPARE(dialog.information().sizeKb, 64);
        // Proves that a chip with an information file gives no message, and so that shown[0] below
        // belongs to NOINFO.
        QVERIFY(f.bench.prompts.shown.empty());
        SaveScreenshot(dialog, "select-ic-dialog");

        // The entry stays selected although its information is missing: the name is kept, while
        // the text and the size of the chip chosen before are cleared.
        ClickEntry(dialog, "NOINFO");
        QCOMPARE(f.bench.prompts.Texts(), std::vector<std::string> { "System can't find device information " });
        QCOMPARE(f.bench.prompts.shown[0].caption, std::string("Warning Message"));
        QCOMPARE(dialog.InformationText(), QString());
        QCOMPARE(dialog.selectedName(), std::string("NOINFO"));
        QCOMPARE(dialog.information().sizeKb, 0);
        QVERIFY(dialog.isVisible()); // the warning does not close the dialog
    }

    // Uses real message boxes in place of recorded ones, because the parent widget is what is
    // being tested. The prompts start out with the main window as owner, yet both boxes must have
    // the dialog as their parent, including the one raised while the dialog is still being
    // constructed.
    void dialogWarningsBelongToTheDialog()
    {
        kvw::test::TempFolder folder;
        folder.Write("DEV_SORT.sav", "NOINFO;\n"); // no end mark, and the chip has no information
        QWidget mainWindow;
        kvw::ui::MessageBoxPrompts prompts;
        prompts.SetOwner(&mainWindow);
        QStringList texts;
        QList<QWidget*> owners;
        auto closeBox = [&](QMessageBox& box) {
            texts << box.text();
            owners << box.parentWidget();
            box.button(QMessageBox::Ok)->click();
        };
        // The answers are used in this order. The first box comes from the constructor, so the
        // queue has to be filled before the dialog is made. The third answer is used while the
        // second is still running: the click on NOINFO opens a box that blocks until it is closed,
        // and only then does reject end the dialog.
        DialogAnswers answers;
        answers.Then<QMessageBox>(closeBox)
            .Then<SelectIcDialog>([&](SelectIcDialog& shown) {
                ClickEntry(shown, "NOINFO");
                shown.reject();
            })
            .Then<QMessageBox>(closeBox);
        SelectIcDialog dialog(folder.Folders(), prompts, &mainWindow); // answered from here on
        dialog.exec();
        QCOMPARE(texts, (QStringList { "Load Status Error!", "System can't find device information " }));
        QCOMPARE(owners, (QList<QWidget*> { &dialog, &dialog }));
    }

    // The size is the K figure of the information times 1024: 128 gives 131072 and 64 gives 65536.
    // The advice depends on the exact name, so tq512031 has the same size as its twin but no
    // message.
    void okStoresTheSelectedChip_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<uint>("deviceSize");
        QTest::addColumn<QString>("advice");
        QTest::newRow("128K is 131072 bytes; the flash board")
            << "TQ41A30012R" << 131072u << "Please used with Kelvora flash  adaptor board";
        QTest::newRow("the KVW2205 board") << "TQ512031" << 65536u
                                           << "Please used with KVW2205 adaptor board \nRemove J7 and J9 "
                                              "conector(only for KVW7310 P3K2 PCB)";
        QTest::newRow("a case variant gets no advice") << "tq512031" << 65536u << QString();
    }

    void okStoresTheSelectedChip()
    {
        QFETCH(QString, chip);
        QFETCH(uint, deviceSize);
        QFETCH(QString, advice);
        DialogsFixture f;
        // A value that choosing a chip has no business with; it must still be 5 after OK.
        f.doc().settings.Edit([&](kvw::SettingValues& values) { values.deviceFuseSize = 5; });
        DialogAnswers answer;
        answer.Then<SelectIcDialog>([&](SelectIcDialog& dialog) {
            ClickEntry(dialog, chip);
            Click(dialog, 1);
        });
        f.commands.OnSelectIc();
        QCOMPARE(answer.answered(), size_t(1));
        QCOMPARE(QString::fromStdString(f.doc().settings->deviceName), chip);
        QCOMPARE(QString::fromLatin1(f.doc().settings->deviceInformation.c_str()).remove('\r'),
            InformationFile(f, chip.toStdString()));
        QCOMPARE(f.doc().settings->deviceSize, deviceSize);
        QCOMPARE(f.doc().settings->deviceFuseSize, 5);
        QCOMPARE(f.Panel(1005), chip);
        QCOMPARE(f.bench.prompts.shown.size(), size_t(advice.isEmpty() ? 0 : 1));
        if (!advice.isEmpty()) {
            QCOMPARE(QString::fromStdString(f.bench.prompts.shown[0].text), advice);
            QCOMPARE(f.bench.prompts.shown[0].caption, std::string("System"));
            QCOMPARE(f.bench.prompts.shown[0].icon, kvw::MessageIcon::Warning);
        }
    }

    void cancelAndAnEmptyOkKeepTheSize_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("information");
        QTest::newRow("Cancel keeps the chip") << 2 << "KV16A08"
                                               << "Flash 16 KB";
        QTest::newRow("OK with no entry: no chip, same size") << 1 << QString() << QString();
    }

    // The two rows reach an unchanged size in different ways. Cancel discards a chip that was
    // really selected, while OK without a selection stores an empty name and empty information but
    // leaves the size alone.
    void cancelAndAnEmptyOkKeepTheSize()
    {
        QFETCH(int, button);
        QFETCH(QString, name);
        QFETCH(QString, information);
        DialogsFixture f;
        // This text comes from no file in the folder, so finding it again after Cancel shows that
        // the document kept its own value and did not reload it.
        f.doc().settings.Edit([&](kvw::SettingValues& values) { values.deviceInformation = "Flash 16 KB"; });
        uint32_t size = f.doc().settings->deviceSize;
        DialogAnswers answer;
        answer.Then<SelectIcDialog>([&](SelectIcDialog& dialog) {
            if (button == 2)
                ClickEntry(dialog, "TQ512031");
            Click(dialog, button);
        });
        f.commands.OnSelectIc();
        QCOMPARE(answer.answered(), size_t(1));
        QCOMPARE(QString::fromStdString(f.doc().settings->deviceName), name);
        QCOMPARE(QString::fromStdString(f.doc().settings->deviceInformation), information);
        QCOMPARE(f.doc().settings->deviceSize, size);
        QCOMPARE(f.Panel(1004), information); // the views were refreshed all the same
        QVERIFY(f.bench.prompts.shown.empty());
    }

    // Between the two openings the catalogue is rewritten and the document gets a chip. The second
    // dialog must list the new file and must not preselect the document's chip or show its
    // information.
    void everySelectIcStartsAnew()
    {
        DialogsFixture f;
        DialogAnswers first;
        first.Then<SelectIcDialog>([](SelectIcDialog& dialog) {
            ClickEntry(dialog, "TQ41A30012R");
            Click(dialog, 1);
        });
        f.commands.OnSelectIc();
        f.bench.folder.Write("DEV_SORT.sav", "ZZ9;\nKV16A08;\nend;\n");
        QStringList entries;
        // The starting values of -1 and \"<not opened>\" cannot come from a dialog, so the checks
        // at the end fail if the second dialog did not open.
        int selected = -1;
        QString information = "<not opened>";
        DialogAnswers second;
        second.Then<SelectIcDialog>([&](SelectIcDialog& dialog) {
            entries = Entries(dialog.list());
            selected = static_cast<int>(dialog.list().selectedItems().size());
            information = dialog.InformationText();
            Click(dialog, 2);
        });
        f.commands.OnSelectIc();
        QCOMPARE(entries, (QStringList { "KV16A08", "ZZ9" }));
        QCOMPARE(selected, 0);
        QCOMPARE(information, QString());
    }

    // The first edit of a dialog gets the focus with its text selected: typing replaces it.
    void loadDialogTypingReplacesTheStartAddress()
    {
        LoadBufferDialog dialog("/work/images/Firmware.BIN");
        dialog.show();
        // Keyboard focus exists only in an active window; being exposed is not enough here, as
        // focusWidget would return null.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* address = ControlOf<QLineEdit>(dialog, 1023);
        QCOMPARE(QApplication::focusWidget(), address);
        QCOMPARE(address->selectedText(), QString("0x0000"));
        QTest::keyClicks(QApplication::focusWidget(), "2000");
        QCOMPARE(dialog.Request().startAddressText, std::string("2000"));
    }

    // The first Down must land on row 0. If the list took row 0 as its current row without
    // selecting it, the key would move on to row 1 and skip KV16A08.
    void selectIcFirstDownArrowSelectsTheFirstEntry()
    {
        DialogsFixture f;
        SelectIcDialog dialog(f.doc().folders, f.bench.prompts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(dialog.list().selectedItems().isEmpty());
        QTest::keyClick(&dialog.list(), Qt::Key_Down);
        QCOMPARE(dialog.selectedName(), std::string("KV16A08"));
        QTest::keyClick(&dialog.list(), Qt::Key_Down);
        QCOMPARE(dialog.selectedName(), std::string("NOINFO"));
    }

    // The three radio buttons stand for the fill of the buffer: 1027 is checked at the start, 1028
    // gives DontCare and 1026 gives AllZero. Only the file name is shown, but the request keeps
    // the whole path.
    void loadDialogStartsAtZeroWithAllFull()
    {
        LoadBufferDialog dialog("/work/images/Firmware.BIN");
        QCOMPARE(dialog.windowTitle(), QString("Load & Buffer Setting"));
        QCOMPARE(Text(dialog, 1025), QString("Firmware.BIN"));
        QCOMPARE(ControlOf<QLineEdit>(dialog, 1023)->text(), QString("0x0000"));
        QCOMPARE(CheckedIds(dialog), QList<int> { 1027 });
        QCOMPARE(ControlOf<QLineEdit>(dialog, 1040)->text(), QString()); // no base address
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveScreenshot(dialog, "load-buffer-dialog");

        ControlOf<QLineEdit>(dialog, 1023)->setText("2000");
        Click(dialog, 1028);
        QCOMPARE(CheckedIds(dialog), QList<int> { 1028 });
        // The request is a copy of the controls at this moment. Later input is seen only by
        // calling Request again, as the base address below shows, while request.fill keeps
        // DontCare.
        kvw::OpenRequest request = dialog.Request();
        QCOMPARE(request.path, std::string("/work/images/Firmware.BIN"));
        QCOMPARE(request.startAddressText, std::string("2000")); // the typed address stays
        QCOMPARE(request.baseAddressText, std::string());
        ControlOf<QLineEdit>(dialog, 1040)->setText("0x08000000");
        QCOMPARE(dialog.Request().baseAddressText, std::string("0x08000000"));
        QCOMPARE(request.fill, kvw::BufferFill::DontCare);
        Click(dialog, 1026);
        QCOMPARE(CheckedIds(dialog), QList<int> { 1026 });
        QCOMPARE(dialog.Request().fill, kvw::BufferFill::AllZero);
    }

    // The address is read as hexadecimal with or without the 0x prefix, so 1000 means byte 4096.
    void openPlacesABinaryFileAtTheStartAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<uint>("start");
        QTest::newRow("at 0x0000") << "0x0000" << 0u;
        QTest::newRow("1000 is hexadecimal") << "1000" << 0x1000u;
    }

    void openPlacesABinaryFileAtTheStartAddress()
    {
        QFETCH(QString, address);
        QFETCH(uint, start);
        DialogsFixture f;
        std::vector<uint8_t> file = Pattern(100);
        f.bench.folder.Write("target.bin", std::string(file.begin(), file.end()));
        QVERIFY(OpenFile(f, "target.bin", address));

        // The buffer covers the whole device, filled with 0xFF around the file. The copy needs a
        // device of at least start + 100 bytes, which for the second row is 4196.
        std::vector<uint8_t> expected(f.doc().settings->deviceSize, 0xFF);
        std::copy(file.begin(), file.end(), expected.begin() + start);
        QVERIFY(f.bench.Buffer() == expected);
        // The buffer size is the length of the file, not that of the device, and the end address
        // is the last byte used: 100 bytes from 0x1000 end at 0x1063.
        QCOMPARE(f.doc().settings->bufferSize, 100u);
        QCOMPARE(f.doc().settings->bufferStartAddress, start);
        QCOMPARE(f.doc().settings->bufferEndAddress, start + 99);
        // The stored path ends in a line feed, which any comparison with a plain path has to add.
        QCOMPARE(f.doc().settings->filePath, f.bench.folder.File("target.bin") + "\n");
        QCOMPARE(f.Panel(1020), QString("100"));
        QVERIFY(f.bench.prompts.shown.empty());
    }

    // The first open succeeds so that there is a loaded state to lose; each refused open
    // afterwards is compared with that snapshot.
    void refusedOpensChangeNothing()
    {
        DialogsFixture f;
        std::vector<uint8_t> file = Pattern(100);
        f.bench.folder.Write("target.bin", std::string(file.begin(), file.end()));
        // The record announces 0x10 data bytes and then holds ZZ, which are not hexadecimal
        // digits, so the reader refuses it. The load dialog still appears, because the file is
        // read only after OK.
        f.bench.folder.Write("broken.hex", ":10000000ZZ\n");
        QVERIFY(OpenFile(f, "target.bin", "0x0000"));
        BufferState before = BufferState::Of(f);

        QVERIFY(OpenFile(f, "target.bin", "2000", 2)); // Cancel in the load dialog
        QVERIFY(BufferState::Of(f) == before);
        QVERIFY(f.bench.prompts.shown.empty());

        QVERIFY(OpenFile(f, "broken.hex", "0x0000"));
        QVERIFY(BufferState::Of(f) == before);
        QCOMPARE(f.bench.prompts.shown.size(), size_t(1)); // the reader's message

        f.files.openPath.reset(); // Cancel in the file dialog
        // An answer is queued although no dialog is expected: the count of 0 then proves that
        // cancelling the file dialog ends the command before the load dialog.
        DialogAnswers notShown;
        notShown.Then<LoadBufferDialog>([](LoadBufferDialog& dialog) { dialog.accept(); });
        f.commands.OnFileOpen();
        QCOMPARE(notShown.answered(), size_t(0));
    }

    // The file goes to address 10, which is hexadecimal for byte 16. The saved file still starts
    // at byte 0 of the buffer and has the length of the device, so the fill before and after the
    // 100 bytes is written too.
    void saveWritesDeviceSizeBytes()
    {
        DialogsFixture f;
        std::vector<uint8_t> file = Pattern(100);
        f.bench.folder.Write("target.bin", std::string(file.begin(), file.end()));
        QVERIFY(OpenFile(f, "target.bin", "10"));
        f.files.savePath = f.bench.folder.File("saved.bin");
        f.commands.OnSaveBufferData();
        std::string saved = f.bench.folder.Read("saved.bin");
        QCOMPARE(saved.size(), size_t(f.doc().settings->deviceSize));
        QVERIFY(std::vector<uint8_t>(saved.begin(), saved.end()) == f.bench.Buffer());
        QVERIFY(f.bench.prompts.shown.empty());
    }

    // The file is opened at 0, so its end address is 99. New empties the buffer and resets the
    // path and the sum but does not touch that address.
    void newForgetsTheFile()
    {
        DialogsFixture f;
        std::vector<uint8_t> file = Pattern(100);
        f.bench.folder.Write("target.bin", std::string(file.begin(), file.end()));
        QVERIFY(OpenFile(f, "target.bin", "0"));
        f.commands.OnFileNew();
        QVERIFY(f.bench.Buffer().empty());
        QCOMPARE(f.doc().settings->filePath, std::string("None"));
        QCOMPARE(f.doc().settings->bufferSum, 0u);
        QCOMPARE(f.doc().settings->bufferEndAddress, 99u); // New leaves the end address
        QCOMPARE(f.Panel(1007), QString("None"));
    }

    void updateIspAsksForTheFirmwareAfterTheFirstConfirmation()
    {
        DialogsFixture f;
        // Drops messages recorded before the command, so that the list compared below holds only
        // its own.
        f.bench.prompts.shown.clear();
        // No firmware path is set yet, which the chooser reports as a cancelled file dialog. The
        // confirmation has already been shown by then, and the update ends as CANCEL with a second
        // message.
        f.commands.Run(kvw::ui::CommandId::UpdateIsp);
        QCOMPARE(f.bench.Log(), (std::vector<std::string> { "ISP Update...", "ISP Update =>CANCEL" }));
        QCOMPARE(f.bench.prompts.Texts(),
            (std::vector<std::string> { "Please open file for ISP download", "ISP Open File Fail!" }));

        std::vector<uint8_t> firmware = Pattern(1000);
        f.bench.folder.Write("writer.bin", std::string(firmware.begin(), firmware.end()));
        f.files.firmwarePath = f.bench.folder.File("writer.bin");
        f.commands.Run(kvw::ui::CommandId::UpdateIsp);
        QCOMPARE(f.bench.Log().back(), std::string("ISP Update =>PASS"));
        // The simulated Writer has to finish its work before its memory is read, otherwise the
        // comparison could see a partly written image.
        QVERIFY(f.bench.sim->WaitIdle());
        std::vector<uint8_t> written = f.bench.sim->Firmware();
        // Compares only the first 1000 bytes; whatever the Writer's memory holds beyond the file
        // does not matter.
        QVERIFY(std::equal(firmware.begin(), firmware.end(), written.begin()));
    }

    // The dialogs are only built and inspected, not shown. The selected filter is checked besides
    // the list, since it is the one the user starts with: BIN for opening a buffer file, HEX for
    // firmware.
    void fileDialogsOfferTheBinaryFilterFirst()
    {
        auto open = kvw::ui::FileDialogChooser::MakeOpenDialog(nullptr);
        const QStringList others { "Motorola S-record files (*.srec *.s19 *.s28 *.s37 *.mot *.s)",
            "ELF files (*.elf *.axf *.out)" };
        QCOMPARE(open->nameFilters(), (QStringList { "BIN files (*.bin)", "HEX files (*.hex)" } + others));
        QCOMPARE(open->selectedNameFilter(), QString("BIN files (*.bin)"));
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
        auto save = kvw::ui::FileDialogChooser::MakeSaveDialog(nullptr, {});
        QCOMPARE(save->nameFilters(), QStringList { "BIN files (*.bin)" });
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        // With no default suffix a name typed without an extension is saved as typed. The next
        // check makes sure that Qt still asks before it replaces a file.
        QCOMPARE(save->defaultSuffix(), QString());
        QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
        auto firmware = kvw::ui::FileDialogChooser::MakeFirmwareDialog(nullptr);
        QCOMPARE(firmware->nameFilters(), (QStringList { "HEX files (*.hex)", "BIN files (*.bin)" } + others));
        QCOMPARE(firmware->selectedNameFilter(), QString("HEX files (*.hex)"));
        auto job = kvw::ui::FileDialogChooser::MakeJobDialog(nullptr);
        QCOMPARE(job->nameFilters(), QStringList { "Production jobs (*.kvwjob)" });
        QCOMPARE(job->fileMode(), QFileDialog::ExistingFile);
    }

    // Only the low five bits belong to the dialog. With 31, 64 and 128 set the value is 223:
    // Cancel keeps 223, while OK stores just what the boxes show, so 95 becomes 31. The clicks on
    // 1010 and 1012 add 4 and 8 and give 12. The content text is worked out anew after Cancel as
    // well, which is why it is empty and not \"None\" in the last row.
    void autoSelection_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("content");
        QTest::newRow("31 shows all five, OK keeps them") << 31 << QList<int> {} << true << 31 << kAllFive;
        QTest::newRow("Cancel keeps the bits above 16")
            << (31 | 64 | 128) << QList<int> { 1011 } << false << (31 | 64 | 128) << kAllFive;
        QTest::newRow("OK clears the bits above 16") << (31 | 64) << QList<int> {} << true << 31 << kAllFive;
        QTest::newRow("clicks choose program and verify")
            << 0 << QList<int> { 1010, 1012 } << true << 12 << "Program + Boot\nVerify Sum\n";
        QTest::newRow("unchecking erase and security") << 17 << QList<int> { 1011, 1014 } << true << 0 << "";
        QTest::newRow("Cancel with nothing set: empty, not None") << 0 << QList<int> { 1013 } << false << 0 << "";
    }

    void autoSelection()
    {
        QFETCH(int, initial);
        QFETCH(QList<int>, clicks);
        QFETCH(bool, ok);
        QFETCH(int, stored);
        QFETCH(QString, content);
        DialogsFixture f;
        f.doc().settings.Edit([&](kvw::SettingValues& values) { values.autoFunction = initial; });
        int shownAtOpen = -1;
        DialogAnswers answer;
        answer.Then<AutoSelectionDialog>([&](AutoSelectionDialog& dialog) {
            // Read before the clicks, so it shows how the dialog translated the document's value:
            // 223 & 31 is 31.
            shownAtOpen = dialog.ChosenSet();
            for (int id : clicks)
                Click(dialog, id);
            Click(dialog, ok ? 1 : 2);
        });
        f.commands.OnEditAuto();
        QCOMPARE(answer.answered(), size_t(1));
        QCOMPARE(shownAtOpen, initial & 31);
        QCOMPARE(f.doc().settings->autoFunction, stored);
        QCOMPARE(QString::fromStdString(f.doc().settings->autoContent), content);
        QCOMPARE(f.Panel(1021), content);
        // Changing the automatic functions is neither logged nor counted as a change of the
        // document.
        QVERIFY(f.doc().log.Lines().empty());
        QVERIFY(!f.doc().IsModified());
    }

    void autoSelectionKeepsCompareApartFromTheSet_data()
    {
        QTest::addColumn<bool>("initial");
        QTest::addColumn<bool>("click");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("stored");
        QTest::newRow("off by default, OK keeps it off") << false << false << true << false;
        QTest::newRow("checked and OK") << false << true << true << true;
        QTest::newRow("Cancel keeps it on") << true << true << false << true;
    }

    // Compare is stored as a flag of its own and has no bit in autoFunction. The set is 8 before
    // and after, and the content names only Verify Sum, whether Compare is on or off.
    void autoSelectionKeepsCompareApartFromTheSet()
    {
        QFETCH(bool, initial);
        QFETCH(bool, click);
        QFETCH(bool, ok);
        QFETCH(bool, stored);
        DialogsFixture f;
        f.doc().settings.Edit([&](kvw::SettingValues& values) {
            values.autoFunction = 8;
            values.ownSettings.compareInAutoRun = initial;
        });
        DialogAnswers answer;
        answer.Then<AutoSelectionDialog>([&](AutoSelectionDialog& dialog) {
            QCOMPARE(ControlOf<QCheckBox>(dialog, 1038)->text(), QString("Compare"));
            QCOMPARE(dialog.CompareChosen(), initial);
            if (click)
                Click(dialog, 1038);
            Click(dialog, ok ? 1 : 2);
        });
        f.commands.OnEditAuto();
        QCOMPARE(answer.answered(), size_t(1));
        QCOMPARE(f.doc().settings->ownSettings.compareInAutoRun, stored);
        QCOMPARE(f.doc().settings->autoFunction, 8);
        QCOMPARE(QString::fromStdString(f.doc().settings->autoContent), QString("Verify Sum\n"));
    }

    void autoSelectionBoxesFollowTheBits()
    {
        // The bits 1, 4 and 16 are set apart from each other, so a box tied to a neighbouring bit
        // would show up in the list of captions.
        AutoSelectionDialog dialog(1 | 4 | 16, false);
        QCOMPARE(dialog.windowTitle(), QString("Auto Selection"));
        QStringList checked;
        for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->isChecked())
                checked << box->text();
        // Sorted because the order in which the children are found is not part of what is tested.
        checked.sort();
        QCOMPARE(checked, (QStringList { "Chip Erase", "Program+Boot", "Security" }));
        auto boxes = dialog.findChildren<QCheckBox*>();
        // Sorts the boxes by their vertical position, so the last one is the lowest on screen.
        // This happens before the dialog is shown and relies on its constructor having placed
        // them.
        std::ranges::sort(boxes, {}, [](const QCheckBox* box) { return box->y(); });
        QCOMPARE(boxes.back()->text(), QString("Compare")); // below the five
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveScreenshot(dialog, "auto-selection-dialog");
    }

    // For this chip both commands return without a dialog: the queued answers stay unused and the
    // two stored values keep their numbers. The value 5 would give the lines for erase and program
    // if the content were worked out, so \"None\" on the panel proves that this step is skipped
    // too.
    void theSkippedChipOpensNeitherDialog()
    {
        DialogsFixture f;
        f.doc().settings.Edit([](kvw::SettingValues& values) {
            values.deviceName = "TQ60731";
            values.autoFunction = 5;
            values.deviceFuseSize = 2;
        });
        DialogAnswers autoAnswer;
        autoAnswer.Then<AutoSelectionDialog>([](AutoSelectionDialog& dialog) { Click(dialog, 1); });
        f.commands.OnEditAuto();
        DialogAnswers configAnswer;
        configAnswer.Then<ConfigSettingDialog>([](ConfigSettingDialog& dialog) { Click(dialog, 1); });
        f.commands.OnBookSectorSetting();
        QCOMPARE(autoAnswer.answered(), size_t(0));
        QCOMPARE(configAnswer.answered(), size_t(0));
        QCOMPARE(f.doc().settings->autoFunction, 5);
        QCOMPARE(f.doc().settings->deviceFuseSize, 2);
        QCOMPARE(f.Panel(1022), QString("2"));
        QCOMPARE(f.Panel(1021), QString("None")); // the content is not recomputed
    }

    void configButtonsRunFromEightToZero()
    {
        DialogsFixture f("TQ512031");
        ConfigSettingDialog dialog("TQ512031", 3, *f.bench.engine);
        QCOMPARE(dialog.windowTitle(), QString("Config Setting"));
        QList<QRadioButton*> buttons = dialog.findChildren<QRadioButton*>();
        // From top to bottom the buttons run from N=8 to N=0, so row r stands for N = 8 - r. The
        // ids do not follow N: 1013 is N=8, 1014 is N=0 and 1016 is N=3.
        std::ranges::sort(buttons, {}, [](const QRadioButton* button) { return button->y(); });
        QCOMPARE(buttons.size(), 9);
        QCOMPARE(CheckedIds(dialog), QList<int> { 1016 });
        QCOMPARE(Text(dialog, 1030), QString()); // not the template's "Static"
        auto statics = dialog.findChildren<QLabel*>();
        auto picture = std::ranges::find_if(statics, [](const QLabel* label) { return !label->pixmap().isNull(); });
        QVERIFY(picture != statics.end()); // the map of the code space
        // Equal sizes mean that the picture fills its label without being cut off.
        QCOMPARE((*picture)->pixmap().size(), (*picture)->size());
        dialog.show();
        // Each step of N takes 0x200 bytes from the top of the 64K code space: N=3 gives 0x10000 -
        // 0x600 = 0xFA00. N=0 would give 0x10000, and its label shows the last address, 0xFFFF.
        const QStringList labels { "N=8 (0xF000h)", "N=7 (0xF200h)", "N=6 (0xF400h)", "N=5 (0xF600h)", "N=4 (0xF800h)",
            "N=3 (0xFA00h)", "N=2 (0xFC00h)", "N=1 (0xFE00h)", "N=0 (0xFFFFh)" };
        for (int row = 0; row < buttons.size(); ++row) {
            int n = 8 - row;
            QCOMPARE(buttons[row]->text(), labels[row]);
            QTest::mouseClick(buttons[row], Qt::LeftButton);
            QCOMPARE(dialog.selectedN(), n);
            QCOMPARE(CheckedIds(dialog).size(), 1);
            QVERIFY(buttons[row]->isChecked());
        }
    }

    // A number outside 0 to 8 has no button. It must not be forced to a near one: nothing is
    // checked and the dialog still reports the number it was given.
    void configOpensWithTheDocumentsN_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("checked");
        QTest::newRow("N=8 at the top") << 8 << QList<int> { 1013 };
        QTest::newRow("N=0 at the bottom") << 0 << QList<int> { 1014 };
        QTest::newRow("12 from the record checks none") << 12 << QList<int> {};
        QTest::newRow("-1 checks none") << -1 << QList<int> {};
    }

    void configOpensWithTheDocumentsN()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, checked);
        DialogsFixture f("TQ512031");
        ConfigSettingDialog dialog("TQ512031", n, *f.bench.engine);
        QCOMPARE(CheckedIds(dialog), checked);
        QCOMPARE(dialog.selectedN(), n);
    }

    // In the first row the click is 0, which matches no control, so OK is pressed with nothing
    // checked and 12 has to survive. The other rows pick N=3 through 1016 and differ only in the
    // closing button.
    void configOkStoresAndCancelKeeps_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("click");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("stored");
        QTest::newRow("12 from the record, OK stores 12 again") << 12 << 0 << true << 12;
        QTest::newRow("N=3 and Cancel keeps") << 5 << 1016 << false << 5;
        QTest::newRow("N=3 and OK stores 3") << 5 << 1016 << true << 3;
    }

    void configOkStoresAndCancelKeeps()
    {
        QFETCH(int, initial);
        QFETCH(int, click);
        QFETCH(bool, ok);
        QFETCH(int, stored);
        DialogsFixture f("TQ512031");
        f.doc().settings.Edit([&](kvw::SettingValues& values) { values.deviceFuseSize = initial; });
        DialogAnswers answer;
        answer.Then<ConfigSettingDialog>([&](ConfigSettingDialog& dialog) {
            Click(dialog, click);
            Click(dialog, ok ? 1 : 2);
        });
        f.commands.OnBookSectorSetting();
        QCOMPARE(answer.answered(), size_t(1));
        QCOMPARE(f.doc().settings->deviceFuseSize, stored);
        QCOMPARE(f.Panel(1022), QString::number(stored)); // refreshed after Cancel too
        QVERIFY(f.doc().log.Lines().empty());
        QVERIFY(!f.doc().IsModified());
    }

    void readConfigAsksTheWriterForTheShownN()
    {
        DialogsFixture f("TQ512031");
        // The label shows the reply in decimal: 0xC8 is 200.
        f.bench.sim->SetConfigValue(0xC8);
        ConfigSettingDialog dialog("TQ512031", 12, *f.bench.engine);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Click(dialog, 1029);
        QCOMPARE(Text(dialog, 1030), QString("200"));
        QCOMPARE(f.bench.sim->LastExchange().packet.at(1), uint8_t(12)); // the N it opened with
        // The second byte of the packet carries N. After the click on 1016 the request must hold
        // 3, so it follows the current choice and not the number the dialog was opened with.
        Click(dialog, 1016);
        Click(dialog, 1029);
        QCOMPARE(f.bench.sim->LastExchange().packet.at(1), uint8_t(3));
        QVERIFY(f.bench.prompts.shown.empty());
        SaveScreenshot(dialog, "config-setting-dialog");

        // Without this file there is no command to send. The simulator now holds 0x11, so a read
        // that still got through would change the label to 17.
        std::remove(f.bench.folder.File("TQ512031_Program.kcs").c_str());
        f.bench.sim->SetConfigValue(0x11);
        Click(dialog, 1029);
        QCOMPARE(Text(dialog, 1030), QString("200")); // no command to send: the last reply stays
        QCOMPARE(f.bench.prompts.shown.size(), size_t(1)); // the loader's message
    }
};

// Creates the QApplication the widgets need and runs the slots. The include after it brings in the
// meta-object code of the class, which is needed because a class with Q_OBJECT is defined here in
// a source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
