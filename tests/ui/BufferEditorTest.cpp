/*
 * Drives the buffer editor as a user would, with clicks, keys and scrolling, and checks the bytes
 * it holds, the files it saves and the pixels it paints. EditorFixture writes a patterned buffer
 * file, opens editors on it and tells through Expected what an untouched editor should hold; a
 * test applies its own edit to that and compares it with Held. FixedChooser and the recording
 * prompts stand in for dialogs, so nothing waits for a person. Clicks rely on the layout of the
 * view: 16 bytes a row, rows 16 pixels high, and cells 27 pixels wide from x 81.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <array>
#include <vector>

#include "document/BufferFile.h"
#include "files/ByteEntry.h"
#include "files/EditorImage.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/UiFixtures.h"
#include "ui/BufferEditorDelivering.h"
#include "ui/BufferEditorFrame.h"
#include "ui/BufferEditorView.h"
#include "ui/FileChooser.h"
#include "ui/FileDialogChooser.h"

using kvw::EditorImage;
using kvw::ui::BufferEditorFrame;

namespace {

// Answers at once in place of the file dialogs. An empty saveAs acts as a cancelled save, and
// askedName stays empty until a save has been asked for, so a test can tell whether the question
// came at all.
class FixedChooser final : public kvw::ui::FileChooser {
public:
    std::optional<std::string> ChooseFileToOpen(QWidget*) override { return std::nullopt; }
    std::optional<std::string> ChooseFileToSave(QWidget*, const std::string& defaultName) override
    {
        askedName = defaultName;
        return saveAs;
    }
    std::optional<std::string> ChooseFirmwareFile(QWidget*) override { return std::nullopt; }
    std::optional<std::string> ChooseJobFile(QWidget*) override { return std::nullopt; }

    std::optional<std::string> saveAs;
    std::optional<std::string> askedName;
};

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    // As 7 is odd, the values run through all 256 before repeating, and neighbours always differ.
    // Byte 0 is 0x01, byte 5 is 0x24 and byte 32 is 0xe1; tests below lean on such values.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

// A buffer file holding `stored` bytes of a pattern, and editors on it for a chip of `size` bytes.
struct EditorFixture {
    EditorFixture(size_t stored, uint32_t chipSize)
        : size(chipSize)
        , original(Pattern(stored))
    {
        folder.Write("BufferData.bin", original);
        bufferFile.Open(folder.File("BufferData.bin"));
    }

    // Opens one more editor on the same buffer file and notes it for deletion by the fixture. When
    // an owner is given, the owner deletes the editor, so the test must clear editors first or it
    // would be deleted twice.
    BufferEditorFrame& OpenEditor(QWidget* owner = nullptr)
    {
        auto& editor = BufferEditorFrame::Open(bufferFile, size, chipImage, chooser, prompts, owner);
        editors.push_back(&editor);
        return editor;
    }

    // What the editor should hold: the stored bytes, then zeros.
    std::vector<uint8_t> Expected() const
    {
        // The editor's copy is 16 bytes longer than the chip, and those bytes must stay 0. For a
        // 4096-byte chip that makes 4112 bytes; a 5000-byte file gives only its first 4096, a
        // 100-byte file its 100 and zeros after.
        std::vector<uint8_t> bytes(size + 16, 0);
        std::copy_n(original.begin(), std::min<size_t>(original.size(), size), bytes.begin());
        return bytes;
    }

    static std::vector<uint8_t> Held(const BufferEditorFrame& editor)
    {
        auto bytes = editor.image().bytes();
        return { bytes.begin(), bytes.end() };
    }

    ~EditorFixture()
    {
        // The editors go here, in the destructor's body, while the buffer file, chooser and
        // prompts they were opened with still exist; the members are destroyed only afterwards.
        for (BufferEditorFrame* editor : editors)
            delete editor;
    }

    kvw::test::TempFolder folder;
    uint32_t size;
    std::string original;
    std::vector<uint8_t> chipImage; // as a compare left it: empty before the first
    kvw::BufferFile bufferFile;
    FixedChooser chooser;
    kvw::test::RecordingPrompts prompts;
    std::vector<BufferEditorFrame*> editors;
};

// Clicks go to the viewport, where a scroll area takes its mouse events, so the point counts from
// the top left of the visible rows. Keys are sent to the view itself.
void ClickAt(BufferEditorFrame& editor, QPoint at)
{
    QTest::mouseClick(editor.view().viewport(), Qt::LeftButton, {}, at);
}

void Scroll(BufferEditorFrame& editor, int position)
{
    editor.view().verticalScrollBar()->setValue(position);
}

// The high digit of the byte cell at the third row's first byte, as painted.
QImage HighDigitOfThirdRow(BufferEditorFrame& editor)
{
    // Grabbing paints the widget into an image even if it was never shown. Comparing such cuts
    // from two editors tells whether they paint the same digit, without knowing the font.
    return editor.view().viewport()->grab().toImage().copy(kvw::ByteEntry::kFirstCellX, 2 * kvw::ByteEntry::kRowHeight,
        kvw::ByteEntry::kDigitWidth, kvw::ByteEntry::kRowHeight);
}

} // namespace

// Qt Test runs each private slot as a test. The tests that open an editor build their own fixture,
// so an edit or a scroll in one does not reach the next.
class BufferEditorTest : public QObject {
    Q_OBJECT

private slots:
    void theCopyIsTheStoredImageWithZerosAfterIt()
    {
        struct Case {
            const char* intent;
            size_t stored;
            uint32_t chipSize;
        } cases[] = {
            { .intent = "a file as long as the chip", .stored = 4096, .chipSize = 4096 },
            { .intent = "a short file leaves the rest 0", .stored = 100, .chipSize = 4096 },
            { .intent = "a longer file gives only the chip's bytes", .stored = 5000, .chipSize = 4096 },
        };
        for (const Case& c : cases) {
            EditorFixture f(c.stored, c.chipSize);
            QVERIFY2(EditorFixture::Held(f.OpenEditor()) == f.Expected(), c.intent);
        }
    }

    void scrollPositionsStandForRows()
    {
        // Sixteen positions make one step, and a step covers one row for each 64 KB begun. At 192
        // KB a step is three rows, so position 40000 is step 2500 and row 7500; at 64 KB position
        // 47 is still step 2 and row 2.
        struct Case {
            const char* intent;
            uint32_t size;
            int position;
            uint32_t firstRow;
        } cases[] = {
            { .intent = "64 KB: one row per 16 positions", .size = 65536, .position = 16, .firstRow = 1 },
            { .intent = "64 KB: a position inside a row rounds down", .size = 65536, .position = 47, .firstRow = 2 },
            { .intent = "192 KB: position 16 shows address 0x30", .size = 196608, .position = 16, .firstRow = 3 },
            { .intent = "192 KB: the thumb at 40000", .size = 196608, .position = 40000, .firstRow = 7500 },
            { .intent = "128 KB: two rows per step", .size = 131072, .position = 32, .firstRow = 4 },
            { .intent = "100,000 bytes: two rows per step, so all fits",
                .size = 100000,
                .position = 16,
                .firstRow = 2 },
        };
        // Never opened, as only the size matters to the scroll arithmetic.
        kvw::BufferFile none;
        for (const Case& c : cases) {
            EditorImage image(none, c.size);
            QVERIFY2(image.FirstRowAt(c.position) == c.firstRow, c.intent);
            // The last position brings the image's end into a 380-pixel view, inside 16 bits.
            int last = image.LastPosition(380);
            QVERIFY2(last <= 65535, c.intent);
            // A row is 16 bytes and 16 pixels high, so row * 16 is both its address and its
            // distance in pixels from the top. The first check says the image's end is reached
            // within the view, the next that the top row still lies inside the image.
            QVERIFY2(image.FirstRowAt(last) * 16 + 380 >= c.size, c.intent);
            QVERIFY2(image.FirstRowAt(last) * 16 < c.size, c.intent);
        }
        // Row 7500 starts at address 120000, which is 1d4c0 in hexadecimal.
        QCOMPARE(kvw::ui::BufferEditorView::AddressText(7500), QString("01d4c0H: "));
        QCOMPARE(kvw::ui::BufferEditorView::AddressText(0), QString("000000H: "));
    }

    void aLineDownMovesOneRowGroup()
    {
        EditorFixture f(196608, 196608);
        auto& editor = f.OpenEditor();
        auto* bar = editor.view().verticalScrollBar();
        // At 192 KB one step of the scroll bar is three rows, so two steps show rows 3 and 6 at
        // the top.
        for (uint32_t expected : { 3u, 6u }) {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCOMPARE(editor.view().FirstRowShown(), expected);
        }
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        // At the bottom at most 30 rows may remain from the top row on: 196608 - 480 is 196128, so
        // the top row is 12258 or later of 12288.
        QVERIFY(editor.view().FirstRowShown() * 16 >= 196608u - 16 * 30);
    }

    void typedDigitsStoreTheSelectedByte()
    {
        // The index follows from the click. Point (100, 40) is cell 0 of row 2, so byte 32. In the
        // last case scroll position 32 puts row 2 on top, y 17 is one row further and x is cell
        // 15, which gives 32 + 16 + 15 = 63.
        struct Case {
            const char* intent;
            int scroll;
            QPoint click;
            const char* keys;
            int64_t index; // -1: nothing stored
            uint8_t value;
        } cases[] = {
            { .intent = "x 100, y 40 is the third row's first byte",
                .scroll = 0,
                .click = { 100, 40 },
                .keys = "a5",
                .index = 32,
                .value = 0xa5 },
            { .intent = "upper case digits",
                .scroll = 0,
                .click = { 100, 40 },
                .keys = "A5",
                .index = 32,
                .value = 0xa5 },
            { .intent = "a non-hexadecimal first key counts 0",
                .scroll = 0,
                .click = { 100, 40 },
                .keys = "g5",
                .index = 32,
                .value = 0x05 },
            { .intent = "a third key changes nothing",
                .scroll = 0,
                .click = { 100, 40 },
                .keys = "a5c",
                .index = 32,
                .value = 0xa5 },
            { .intent = "one key alone stores nothing", .scroll = 0, .click = { 100, 40 }, .keys = "a", .index = -1 },
            { .intent = "a click left of the data is the first cell",
                .scroll = 0,
                .click = { 10, 3 },
                .keys = "ff",
                .index = 0,
                .value = 0xff },
            { .intent = "the 18th cell of a row is the next row's second byte",
                .scroll = 0,
                .click = { 81 + 27 * 17 + 20, 0 },
                .keys = "12",
                .index = 17,
                .value = 0x12 },
            { .intent = "the rows scrolled to count",
                .scroll = 32,
                .click = { 81 + 27 * 15, 17 },
                .keys = "3c",
                .index = 32 + 16 + 15,
                .value = 0x3c },
        };
        for (const Case& c : cases) {
            EditorFixture f(4096, 4096);
            auto& editor = f.OpenEditor();
            std::vector<uint8_t> expected = f.Expected();
            // With index -1 expected stays the stored image, so a single key must leave the copy
            // untouched.
            if (c.index >= 0)
                expected[static_cast<size_t>(c.index)] = c.value;
            Scroll(editor, c.scroll);
            ClickAt(editor, c.click);
            QTest::keyClicks(&editor.view(), c.keys);
            QVERIFY2(EditorFixture::Held(editor) == expected, c.intent);
            // Typing changes the editor's copy only; the buffer file on disk keeps its bytes.
            QVERIFY2(f.folder.Read("BufferData.bin") == f.original, c.intent);
        }
    }

    void anEditOutsideTheImageChangesNothing()
    {
        EditorFixture f(40, 40);
        auto& editor = f.OpenEditor();
        // Forty bytes fill two rows and eight cells of the third. The first click is in row 5, at
        // address 80; the second is cell 9 of row 2, address 41. That one falls within the 16
        // spare bytes of the copy, so a missing limit check would show in the comparison.
        for (QPoint click : { QPoint(100, 16 * 5), QPoint(81 + 27 * 9, 32) }) {
            ClickAt(editor, click);
            QTest::keyClicks(&editor.view(), "77");
        }
        QVERIFY(EditorFixture::Held(editor) == f.Expected());
    }

    void focusBackRetypesTheLowDigitAndScrollingMovesTheTarget()
    {
        EditorFixture f(4096, 4096);
        auto& editor = f.OpenEditor();
        std::vector<uint8_t> expected = f.Expected();
        ClickAt(editor, { 100, 40 });
        QTest::keyClicks(&editor.view(), "a5");
        // Sent straight to the view, so the test does not depend on the window system giving it
        // the focus. The next key then replaces the low digit of the finished byte, and a5 becomes
        // a7.
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(&editor.view(), &focusIn);
        QTest::keyClicks(&editor.view(), "7");
        expected[32] = 0xa7;
        QVERIFY(EditorFixture::Held(editor) == expected);

        ClickAt(editor, { 100, 40 });
        QTest::keyClicks(&editor.view(), "b");
        Scroll(editor, 16); // one row on: the second digit lands in the byte now at that place
        QTest::keyClicks(&editor.view(), "1");
        // The caret keeps its place on the screen, now row 3, so byte 48 takes both digits, the b
        // typed before the scroll and the 1 after it. Byte 32 keeps a7.
        expected[48] = 0xb1;
        QVERIFY(EditorFixture::Held(editor) == expected);
    }

    // After a completed byte the focus coming back lets the next key retype the low digit; the
    // first key typed for that byte is no longer pending and must not be painted anywhere.
    void aRepaintAfterTheFocusCameBackShowsTheStoredBytes()
    {
        EditorFixture f(4096, 4096);
        auto& reference = f.OpenEditor();
        auto& editor = f.OpenEditor();
        ClickAt(editor, { 100, 40 });
        QTest::keyClicks(&editor.view(), "g5"); // stores 0x05: g counts 0
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(&editor.view(), &focusIn);
        // The reference gets the same click and ends with the same 0x05 but has no focus event, so
        // a difference in the pictures can only come from a leftover first key. The scroll puts
        // byte 48 in the caret's cell, where such a leftover would show over another stored byte.
        ClickAt(reference, { 100, 40 });
        QTest::keyClicks(&reference.view(), "05");
        QCOMPARE(HighDigitOfThirdRow(editor), HighDigitOfThirdRow(reference));
        Scroll(editor, 16);
        Scroll(reference, 16);
        QCOMPARE(HighDigitOfThirdRow(editor), HighDigitOfThirdRow(reference));
    }

    void aPendingFirstDigitIsPaintedInTheCaretsCell()
    {
        EditorFixture f(4096, 4096);
        auto& reference = f.OpenEditor();
        auto& editor = f.OpenEditor();
        ClickAt(editor, { 100, 40 });
        // The stored byte there is 0xe1, so the pending b differs from the e that would be painted
        // without it. Nothing is stored until a second key comes.
        QTest::keyClicks(&editor.view(), "b");
        QVERIFY(HighDigitOfThirdRow(editor) != HighDigitOfThirdRow(reference));
    }

    void saveOffersTheNameNewFile()
    {
        EditorFixture f(16, 16);
        // saveAs is empty here, so the save ends once the name has been asked for.
        f.OpenEditor().OnSave();
        QCOMPARE(f.chooser.askedName, std::optional<std::string>("NewFile"));
        auto dialog = kvw::ui::FileDialogChooser::MakeSaveDialog(nullptr, "NewFile");
        // Only Qt's own dialog has the line edit looked up by name next; a native one would leave
        // nothing to find.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        QCOMPARE(name->text(), QString("NewFile"));
    }

    // The main window owns the editor, so the window manager keeps the editor in front of it.
    void theMainWindowOwnsTheEditor()
    {
        EditorFixture f(16, 16);
        // Declared after the fixture, the main window is destroyed before it and takes the editor
        // along while the fixture's members still exist.
        QWidget mainWindow;
        // Showing the main window creates its window handle, which the editor's transient parent
        // is compared with below.
        mainWindow.show();
        auto& editor = f.OpenEditor(&mainWindow);
        QVERIFY(editor.isWindow());
        QVERIFY(editor.windowHandle() != nullptr);
        QCOMPARE(editor.windowHandle()->transientParent(), mainWindow.windowHandle());
        // X11 makes only a dialog-type window transient for its parent.
        QCOMPARE(editor.windowHandle()->type(), Qt::Dialog);
        QVERIFY(editor.windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
        f.editors.clear(); // deleted with its owner
    }

    void saveNamesTheFileAndWritesTheChipsBytes()
    {
        // A file name that contains ".bin" or ".BIN" is kept as it is, and another gets ".bin"
        // added. "dump.Bin" matches neither spelling, so it becomes "dump.Bin.bin".
        struct Case {
            const char* chosen;
            const char* written;
        } cases[] = {
            { "dump", "dump.bin" }, { "dump.BIN", "dump.BIN" }, { "dump.Bin", "dump.Bin.bin" },
            { "x.bin.old", "x.bin.old" }, // anywhere in the name
        };
        for (const Case& c : cases)
            QCOMPARE(EditorImage::SaveName(c.chosen), std::string(c.written));
        QCOMPARE(EditorImage::SaveName("/tmp/a.bin/dump"), std::string("/tmp/a.bin/dump.bin")); // folders don't count

        EditorFixture f(100, 256);
        auto& editor = f.OpenEditor();
        f.chooser.saveAs = f.folder.File("dump");
        editor.OnSave();
        std::vector<uint8_t> expected = f.Expected();
        // Cuts off the 16 spare bytes, which are never saved. The file must hold the 100 stored
        // bytes and then 156 zeros.
        expected.resize(256);
        QCOMPARE(f.folder.Read("dump.bin"), std::string(expected.begin(), expected.end()));
        QVERIFY(f.prompts.shown.empty());
    }

    void saveReportsAFileItCannotCreate()
    {
        EditorFixture f(16, 16);
        auto& editor = f.OpenEditor();
        // The folder "missing" was never made, so the file cannot be created and one message must
        // appear.
        f.chooser.saveAs = f.folder.File("missing/Dump.bin");
        editor.OnSave();
        QCOMPARE(f.prompts.shown.size(), size_t(1));
        QCOMPARE(f.prompts.shown[0].text, std::string("CREATE dump.bin FILE FAIL!"));
        f.chooser.saveAs.reset(); // cancelled: nothing at all
        editor.OnSave();
        QCOMPARE(f.prompts.shown.size(), size_t(1));
    }

    void twoEditorsKeepTheirOwnCopies()
    {
        EditorFixture f(512, 512);
        auto& first = f.OpenEditor();
        auto& second = f.OpenEditor();
        for (auto [editor, keys, name] : { std::tuple { &first, "11", "one" }, std::tuple { &second, "22", "two" } }) {
            // The click selects cell 0 of row 0, so only byte 0 may differ in a saved file, and
            // the rest is compared from byte 1 on.
            ClickAt(*editor, { 100, 0 });
            QTest::keyClicks(&editor->view(), keys);
            f.chooser.saveAs = f.folder.File(name);
            editor->OnSave();
        }
        std::string one = f.folder.Read("one.bin");
        std::string two = f.folder.Read("two.bin");
        QCOMPARE(one[0], '\x11');
        QCOMPARE(two[0], '\x22');
        QCOMPARE(one.substr(1), f.original.substr(1));
        QCOMPARE(two.substr(1), f.original.substr(1));
        QCOMPARE(f.folder.Read("BufferData.bin"), f.original);
    }

    void theWindowShowsRowsUnderAddresses()
    {
        EditorFixture f(65536, 65536);
        auto& editor = f.OpenEditor();
        QCOMPARE(editor.windowTitle(), QString("TestName"));
        QStringList items;
        for (QAction* action : editor.menuBar()->actions())
            items << action->text();
        QCOMPARE(items, (QStringList { "Save", "Close" }));
        auto& delivering = editor.delivering(); // shown while the window opened, hidden since
        QVERIFY(delivering.isHidden());
        QCOMPARE(delivering.windowTitle(), QString("Dialog"));
        QCOMPARE(delivering.statusText().text(), QString("Delivering"));
        QCOMPARE(delivering.progressBar().maximum(), 100);
        ClickAt(editor, { 100, 40 });
        QTest::keyClicks(&editor.view(), "a");
        QImage shot = editor.grab().toImage();
        // The picture is of the whole window with its menu bar, so points in the view have to be
        // shifted by the viewport's place in it.
        QPoint view = editor.view().viewport()->mapTo(&editor, QPoint(0, 0));
        QCOMPARE(shot.pixelColor(view + QPoint(2, 2)), QColor(200, 200, 200)); // the address column
        // The 16 cells end at 81 + 16 * 27 = 513, so x 520 lies beyond the last one.
        QCOMPARE(shot.pixelColor(view + QPoint(520, 2)), QColor(128, 128, 128)); // right of the data
        // Saving an image does not create its folder, so the folder is made first; one that
        // already exists does no harm.
        QDir().mkpath(KVW_SCREENSHOT_DIR);
        QVERIFY(editor.grab().save(KVW_SCREENSHOT_DIR "/buffer-editor.png"));
    }

    void theChipsImageStandsBesideWithTheDifferencesMarked()
    {
        EditorFixture f(65536, 65536);
        // The chip's bytes must be in place before the editor opens, as it takes its copy then.
        // With them the menu gains "Chip Image"; with an empty chip image it has only "Save" and
        // "Close".
        f.chipImage.assign(f.original.begin(), f.original.end());
        // Inverting a byte makes it differ whatever the pattern holds there, so exactly these
        // three addresses are differences.
        for (size_t address : { 0x0005, 0x4321, 0xFFF0 })
            f.chipImage[address] ^= 0xFF;
        auto& editor = f.OpenEditor();
        f.chipImage.clear(); // the editor holds its own copy
        QStringList items;
        for (QAction* action : editor.menuBar()->actions())
            items << action->text();
        QCOMPARE(items, (QStringList { "Save", "Close", "Chip Image" }));
        QVERIFY(!editor.chipView());
        editor.show();
        // The rows in sight are worked out from the viewport's height below, so the window has to
        // be laid out and on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        QTest::keyClick(&editor.view(), Qt::Key_F3);
        QVERIFY(editor.chipView());
        QCOMPARE(editor.currentDifference(), std::optional<uint32_t>(0x0005));
        // The first F3 opened the chip's view and stopped at 0x0005. Further presses go on in
        // address order and, after the last difference, round to the first.
        for (uint32_t expected : { 0x4321u, 0xFFF0u, 0x0005u }) {
            QTest::keyClick(&editor.view(), Qt::Key_F3);
            QCOMPARE(editor.currentDifference(), std::optional<uint32_t>(expected));
            // The row is in sight in both, at the top unless the end of the image is.
            uint32_t first = editor.view().FirstRowShown();
            QVERIFY(first <= expected / 16);
            QVERIFY(expected / 16 < first + static_cast<uint32_t>(editor.view().viewport()->height() / 16));
            QCOMPARE(editor.chipView()->FirstRowShown(), first);
        }
        QVERIFY(editor.view().IsMarked(0x0005) && editor.chipView()->IsMarked(0x0005));
        QVERIFY(!editor.view().IsMarked(0x0006) && !editor.chipView()->IsMarked(0x0004));
        QDir().mkpath(KVW_SCREENSHOT_DIR);
        QVERIFY(editor.grab().save(KVW_SCREENSHOT_DIR "/buffer-editor-chip-image.png"));

        // The chip's view shows, never takes, bytes; an edit that makes the buffer agree clears the mark.
        ClickAt(editor, { 81 + 5 * 27, 0 });
        // Byte 5 of the pattern is 0x24, so the chip holds 0xdb and "db" is typed. Padding to two
        // digits matters, as a single key would store nothing.
        QString agreed = QStringLiteral("%1").arg(static_cast<uint8_t>(f.original[5] ^ 0xFF), 2, 16, QChar('0'));
        QTest::keyClicks(&editor.view(), agreed);
        QVERIFY(!editor.view().IsMarked(0x0005));
        QTest::mouseClick(editor.chipView()->viewport(), Qt::LeftButton, {}, QPoint(100, 0));
        QTest::keyClicks(editor.chipView(), "00");
        QCOMPARE(static_cast<uint8_t>(EditorFixture::Held(editor)[1]), static_cast<uint8_t>(f.original[1]));
        QVERIFY(!editor.chipView()->IsMarked(0x0001));

        editor.view().verticalScrollBar()->setValue(0);
        QCOMPARE(editor.chipView()->verticalScrollBar()->value(), 0);
    }

    // A 192 KB chip: each pane under its heading, the status counting the differences both ways,
    // and at the end of the image no row past its last address in either view.
    void theChipImageViewCountsTheDifferencesAndEndsAtTheLastAddress()
    {
        EditorFixture f(0x30000, 0x30000);
        f.chipImage.assign(f.original.begin(), f.original.end());
        for (size_t address : { 0x00010, 0x20000, 0x2FFFF })
            f.chipImage[address] ^= 0xFF;
        auto& editor = f.OpenEditor();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The first press opens the chip's view at difference 1, the second moves on to 0x20000.
        // Shift turns the direction round, and going back from the first difference leads to the
        // last.
        QTest::keyClick(&editor.view(), Qt::Key_F3);
        QTest::keyClick(&editor.view(), Qt::Key_F3);
        QCOMPARE(editor.currentDifference(), std::optional<uint32_t>(0x20000));
        QCOMPARE(editor.differenceText(), QString("difference 2 of 3 (address 20000H)"));
        QTest::keyClick(&editor.view(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(editor.differenceText(), QString("difference 1 of 3 (address 00010H)"));
        QTest::keyClick(&editor.view(), Qt::Key_F3, Qt::ShiftModifier); // round to the last
        QCOMPARE(editor.differenceText(), QString("difference 3 of 3 (address 2ffffH)"));

        QStringList headings;
        for (QLabel* heading : editor.findChildren<QLabel*>("heading"))
            headings << heading->text();
        // findChildren gives no order from left to right, so the headings are sorted before
        // comparing. The check after it ties "Buffer" to the pane of the buffer's view.
        headings.sort();
        QCOMPARE(headings, (QStringList { "Buffer", "Chip" }));
        QVERIFY(editor.view().parentWidget()->findChild<QLabel*>("heading")->text() == "Buffer");
        QCoreApplication::processEvents();
        kvw::test::SaveScreenshot(editor, "buffer-editor-chip-image-end");

        // The last row drawn is the image's last; below it only the window's grey.
        for (kvw::ui::BufferEditorView* view : { &editor.view(), editor.chipView() }) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            uint32_t lastRow = 0x30000 / 16 - 1;
            // Four pixels under the last row's lower edge. If row 12270 is on top, 18 rows remain
            // and this is 18 * 16 + 4 = 292; 16 pixels higher, 276 is still inside the last row.
            // At x 79 the point is in the address column, at x 100 in the first cell.
            int below = static_cast<int>(lastRow + 1 - view->FirstRowShown()) * 16 + 4;
            QVERIFY2(below < view->viewport()->height(), "the end of the image is in sight");
            QImage shot = view->viewport()->grab().toImage();
            QCOMPARE(shot.pixelColor(79, below - 16), QColor(200, 200, 200)); // the last row's address
            QCOMPARE(shot.pixelColor(79, below), QColor(128, 128, 128));
            QCOMPARE(shot.pixelColor(100, below), QColor(128, 128, 128));
        }
    }
};

// Supplies a main that creates the QApplication and runs the slots. As the class with Q_OBJECT is
// declared in a source file, its generated moc code has to be included after it.
QTEST_MAIN(BufferEditorTest)
#include "BufferEditorTest.moc"
