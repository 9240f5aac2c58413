/*
 * Exercises a log pane end to end: text added to the document's log shows up in the view, and the
 * tests read the result back from the clipboard, a saved file, the scroll bars or the grabbed
 * pixels. Tests that need a widget build their own fixture, so they share no log or selection with
 * each other. The scroll rules are first checked as plain arithmetic from data tables, without a
 * widget, and then once more through real scroll bar actions, where the bar's own range also
 * limits the outcome.
 */
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "document/SysDoc.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/UiFixtures.h"
#include "ui/ScrollRules.h"
#include "ui/TextView.h"

using kvw::ui::ScrollRequest;
using kvw::ui::ScrollRules;
using kvw::ui::ScrollState;
using kvw::ui::TextView;

namespace {

// A log pane of a given size on a document of its own.
struct ViewFixture {
    explicit ViewFixture(QSize size = QSize(330, 400))
    {
        // The size is set before showing, and the wait lets the window reach the screen before a
        // test reads scroll ranges or grabs pixels.
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    void Add(int count, const std::string& prefix = "line ")
    {
        // Adds line by line, so the view has to follow the log once per line; numbering starts at
        // 0.
        for (int i = 0; i < count; ++i)
            document.log.Add(prefix + std::to_string(i));
    }

    // Many lines at once, told in one update.
    void AddInBulk(int first, int end)
    {
        // The end is exclusive and the text carries the absolute index, so AddInBulk(99960,
        // 100000) gives the same 40 texts as the end of AddInBulk(0, 100000).
        std::vector<kvw::TextSegment> lines;
        for (int i = first; i < end; ++i)
            lines.emplace_back("line " + std::to_string(i));
        document.log.Add(std::move(lines));
    }

    QScrollBar& vertical() { return *view.verticalScrollBar(); }
    QScrollBar& horizontal() { return *view.horizontalScrollBar(); }
    // Height left for lines inside the pane. Expected scroll positions are computed from it, not
    // from the requested size, because frames and bars take their share.
    int client() { return view.viewport()->height(); }

    // Members are built in this order and destroyed in reverse: the document needs the folder and
    // prompts, and the view needs the document, so keep the sequence.
    kvw::test::TempFolder folder;
    kvw::test::RecordingPrompts prompts;
    kvw::SysDoc document { folder.path(), prompts };
    TextView view { document };
};

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The colours painted in one 20-pixel line band of the pane, background left out.
QSet<QRgb> InkOfLine(TextView& view, int line)
{
    // Reads the viewport, not the whole view, so y = 0 is the top of the first visible line and
    // the scroll bars stay out of the picture.
    QImage picture = view.viewport()->grab().toImage();
    QSet<QRgb> ink;
    for (int y = line * TextView::kLinePitch; y < (line + 1) * TextView::kLinePitch; ++y)
        for (int x = 0; x < 200; ++x) {
            // Forces full opacity, so that a pixel compares equal to the palette colour and to
            // qRgb values, which are opaque.
            QRgb pixel = picture.pixel(x, y) | 0xff000000;
            if (pixel != view.viewport()->palette().color(QPalette::Base).rgb())
                ink.insert(pixel);
        }
    return ink;
}

} // namespace

// Qt Test runs the private slots as tests; a slot with a partner named with _data runs once for
// each row of that table.
class TextViewTest : public QObject {
    Q_OBJECT

private slots:
    // The log's own menu: Select All, Copy and Save Log; a drag selects lines; a copied or saved
    // line keeps its text, its reason beside it after a tab.
    void theLogCopiesAndSavesItsLines()
    {
        ViewFixture f;
        f.document.log.Add("PROGRAM...");
        f.document.log.Add("Program =>FAIL", "no answer from the Writer after block 0x1200 within 10 s");
        f.document.log.Add("ERASE...");
        f.document.log.Add("Chip Erase =>PASS");
        QVERIFY(!f.view.HasSelection());

        QStringList items;
        // The timer must be armed before the event is sent. The items are compared as soon as
        // sendEvent returns, so the callback has to run while the menu is open, and closing the
        // popup is what lets the handler return.
        QTimer::singleShot(0, [&items] {
            QWidget* popup = QApplication::activePopupWidget();
            for (QAction* action : popup->actions())
                items << (action->isSeparator() ? QString("-")
                                                : action->text() + (action->isEnabled() ? "" : " (off)"));
            popup->close();
        });
        QContextMenuEvent menu(
            QContextMenuEvent::Mouse, QPoint(10, 10), f.view.viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(f.view.viewport(), &menu);
        // The log already holds four lines here, yet Copy and Save Log are off: without a
        // selection neither is offered.
        QCOMPARE(items, (QStringList { "Select All", "Copy (off)", "-", "Save Log... (off)" }));

        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, QPoint(10, 25));
        QTest::mouseMove(f.view.viewport(), QPoint(10, 45));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, QPoint(10, 45));
        f.view.CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QString("Program =>FAIL\treason: no answer from the Writer after block 0x1200 within 10 s\nERASE...\n"));
        kvw::test::SaveScreenshot(f.view, "log-selection");

        f.view.SelectAll();
        f.view.CopySelection();
        // The last line ends in a newline too, so four lines give four of them.
        QCOMPARE(QGuiApplication::clipboard()->text().count('\n'), 4);

        // Replacing the path chooser supplies the file name directly, so no dialog has to be
        // answered.
        f.view.chooseSavePath = [&f] { return std::optional(f.folder.File("log.txt")); };
        f.view.SaveLog();
        QCOMPARE(f.folder.Read("log.txt"),
            std::string("PROGRAM...\nProgram =>FAIL\treason: no answer from the Writer after block 0x1200 within 10 s\n"
                        "ERASE...\nChip Erase =>PASS\n"));
    }

    void linesAreColouredByWhatTheyReport_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("verify pass") << "Verify =>PASS, Sum: abc H" << Rgb(0, 128, 0);
        QTest::newRow("read fail") << "Read Flash=>FAIL" << Rgb(255, 0, 0);
        QTest::newRow("cancel is neither") << "ISP Update =>CANCEL" << Rgb(0, 0, 0);
        QTest::newRow("start line") << "ERASE..." << Rgb(0, 0, 0);
        // FAIL comes first in this text and the line is still green.
        QTest::newRow("both: pass wins") << "FAIL then PASS" << Rgb(0, 128, 0);
        QTest::newRow("mixed case does not count") << "Verify =>Fail" << Rgb(0, 0, 0);
        QTest::newRow("anywhere in the line") << "xxPASSxx" << Rgb(0, 128, 0);
    }

    void linesAreColouredByWhatTheyReport()
    {
        QFETCH(QString, line);
        QFETCH(QColor, colour);
        // Classification and colour are static functions, so the chain from text to kind to colour
        // is tested without painting.
        QCOMPARE(TextView::ColourOf(TextView::KindOf(line.toStdString())), colour);
    }

    void eachLineIsPaintedInItsColourInItsOwnBand()
    {
        ViewFixture f;
        f.document.log.Add("Chip Erase =>PASS");
        f.document.log.Add("Program =>FAIL");
        f.document.log.Add("ERASE...");
        auto green = InkOfLine(f.view, 0);
        auto red = InkOfLine(f.view, 1);
        auto black = InkOfLine(f.view, 2);
        // Anti-aliased text blends into the background; the full colour is among the pixels.
        QVERIFY(green.contains(qRgb(0, 128, 0)));
        QVERIFY(!green.contains(qRgb(255, 0, 0)));
        QVERIFY(red.contains(qRgb(255, 0, 0)));
        QVERIFY(black.contains(qRgb(0, 0, 0)));
        // Band 3 covers y = 60 to 79, just below the three lines, where only background may be
        // found.
        QVERIFY(InkOfLine(f.view, 3).isEmpty());
    }

    void contentIs200WideAnd20PerLine()
    {
        ViewFixture f;
        // The width stays 200 even with no lines; only the height follows the count, so 50 lines
        // give 50 * 20 = 1000.
        QCOMPARE(f.view.ContentSize(), QSize(200, 0));
        QVERIFY(!f.vertical().isVisible()); // an empty log needs no bar
        f.Add(50);
        QCOMPARE(f.view.ContentSize(), QSize(200, 1000));
        QVERIFY(f.vertical().isVisible());
        QVERIFY(!f.horizontal().isVisible()); // the pane is wider than 200
    }

    void aShortLogStaysAtTheTop()
    {
        ViewFixture f;
        f.Add(5);
        // Five lines take 100 pixels of a pane about 400 high, so there is nothing to scroll.
        QCOMPARE(f.vertical().value(), 0);
    }

    void everyNewLineBringsBackTheEndOfTheLog()
    {
        ViewFixture f;
        f.Add(60);
        // 60 lines are 1200 pixels high, and the last position is that height less the visible
        // part. One more line moves it on by 20, to 1220 less the visible part.
        QCOMPARE(f.vertical().value(), 1200 - f.client());
        f.vertical().setValue(100); // the user scrolled back
        f.document.log.Add("Program =>PASS");
        QCOMPARE(f.vertical().value(), 1220 - f.client());
    }

    void verticalStepsFollowTheirOwnRules_data()
    {
        // Requests travel as int because the table columns are declared that way; the test casts
        // them back to ScrollRequest.
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected"); // -1: refused
        using R = ScrollRequest;
        // Content 1000 high in a pane 300 high.
        QTest::newRow("line up from 11") << int(R::LineBack) << 11 << 1;
        QTest::newRow("line up between 1 and 10 is refused") << int(R::LineBack) << 10 << -1;
        QTest::newRow("line down well inside") << int(R::LineForward) << 600 << 610;
        // The limit is 1000 - 300 - 10 = 690, and a position equal to it is already refused.
        QTest::newRow("line down within 10 of the end refused") << int(R::LineForward) << 690 << -1;
        QTest::newRow("page up from 101") << int(R::PageBack) << 101 << 1;
        QTest::newRow("page up at 100 refused") << int(R::PageBack) << 100 << -1;
        // The bound applies to the starting position, not the result: 899 is below 1000 - 100 =
        // 900, so the whole step of 100 is taken to 999, past the range end of 700. Keeping the
        // value in range is left to the bar.
        QTest::newRow("page down bounded by content - 100") << int(R::PageForward) << 899 << 999;
        QTest::newRow("page down at content - 100 refused") << int(R::PageForward) << 900 << -1;
        QTest::newRow("thumb track goes to the thumb") << int(R::ThumbTrack) << 0 << 444;
        QTest::newRow("top") << int(R::ToStart) << 500 << 0;
        QTest::newRow("bottom is the end of the range") << int(R::ToEnd) << 0 << 700;
        QTest::newRow("thumb release never moves") << int(R::ThumbRelease) << 5 << -1;
    }

    void verticalStepsFollowTheirOwnRules()
    {
        QFETCH(int, request);
        QFETCH(int, position);
        QFETCH(int, expected);
        // The range end is the content less the client height, 1000 - 300 = 700; the thumb value
        // differs from every position in the table, so a result of 444 can only come from the
        // thumb.
        ScrollState state { .position = position, .content = 1000, .client = 300, .thumb = 444, .rangeEnd = 700 };
        QCOMPARE(ScrollRules::Vertical(ScrollRequest(request), state).value_or(-1), expected);
    }

    void horizontalStepsFollowTheirOwnRules_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");
        using R = ScrollRequest;
        // Content 200 wide in a pane 50 wide.
        QTest::newRow("line left from 5 (the bar keeps it at 0)") << int(R::LineBack) << 5 << -5;
        QTest::newRow("line left at 0 refused") << int(R::LineBack) << 0 << -1;
        QTest::newRow("line right inside") << int(R::LineForward) << 100 << 110;
        // 200 - 50 - 10 = 140 is the first refused position.
        QTest::newRow("line right near the end refused") << int(R::LineForward) << 140 << -1;
        QTest::newRow("page left at 100 refused") << int(R::PageBack) << 100 << -1;
        // The starting position is checked against a fixed 700 although the content is only 200
        // wide, so 699 still moves by 100 to 799.
        QTest::newRow("page right bounded by 700, not the width") << int(R::PageForward) << 699 << 799;
        QTest::newRow("page right at 700 refused") << int(R::PageForward) << 700 << -1;
        QTest::newRow("left") << int(R::ToStart) << 120 << 0;
        QTest::newRow("right") << int(R::ToEnd) << 0 << 150;
    }

    void horizontalStepsFollowTheirOwnRules()
    {
        QFETCH(int, request);
        QFETCH(int, position);
        QFETCH(int, expected);
        ScrollState state { .position = position, .content = 200, .client = 50, .thumb = 0, .rangeEnd = 150 };
        QCOMPARE(ScrollRules::Horizontal(ScrollRequest(request), state).value_or(-1), expected);
    }

    void theBarsApplyTheRules()
    {
        // Narrower than the 200-pixel content, so the horizontal bar has a range as well; 100
        // lines make the content 2000 high.
        ViewFixture f(QSize(120, 300));
        f.Add(100);
        QScrollBar& v = f.vertical();
        v.setValue(5);
        v.triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(v.value(), 5); // refused between 1 and 10
        v.setValue(500);
        v.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(v.value(), 510);
        v.triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(v.value(), 610);
        v.triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(v.value(), 0);

        QScrollBar& h = f.horizontal();
        QVERIFY(h.maximum() > 0); // 200 wide in a narrow pane
        h.setValue(5);
        h.triggerAction(QAbstractSlider::SliderSingleStepSub);
        // The rule gives 5 - 10 = -5 and the bar clamps it to its minimum.
        QCOMPARE(h.value(), 0);
        h.triggerAction(QAbstractSlider::SliderPageStepAdd);
        // The page step asks for 100, but the maximum depends on how much width the vertical bar
        // takes, so the smaller of the two is expected.
        QCOMPARE(h.value(), std::min(100, h.maximum()));
    }

    void releasingTheThumbChangesNothingAfterTracking()
    {
        ViewFixture f;
        f.Add(100);
        QScrollBar& v = f.vertical();
        // Pressing, moving and letting go of the slider stand in for a mouse drag: the move sets
        // the value, and the release must leave it alone.
        v.setSliderDown(true);
        v.setSliderPosition(333); // tracking moves the view at once
        QCOMPARE(v.value(), 333);
        v.setSliderDown(false);
        QCOMPARE(v.value(), 333);
    }

    void aLongLogPaintsTheSamePictureAsItsVisibleEnd()
    {
        // Painting only the lines in sight must not change what is seen.
        ViewFixture whole;
        whole.AddInBulk(0, 100000);
        ViewFixture tail;
        // 40 lines are 800 pixels, more than the pane's 400, so the short log also fills the pane
        // and scrolls to its end. Fewer lines than fit would leave background and the pictures
        // would differ.
        tail.AddInBulk(100000 - 40, 100000);
        QCOMPARE(whole.vertical().value(), 2000000 - whole.client());
        QCOMPARE(whole.view.viewport()->grab().toImage(), tail.view.viewport()->grab().toImage());
    }

    void aLineLongerThan63CharactersIsDrawnThroughA63CharacterCopy()
    {
        // "PASS " is 5 characters and 58 more make 63, so adding TAIL gives 67, of which the last
        // four must not be drawn. The wide panes keep the pane's edge from hiding them.
        const std::string first63 = "PASS " + std::string(58, 'x');
        ViewFixture cut(QSize(1400, 200));
        cut.document.log.Add(first63 + "TAIL");
        ViewFixture exact(QSize(1400, 200));
        exact.document.log.Add(first63);
        QCOMPARE(cut.view.viewport()->grab().toImage(), exact.view.viewport()->grab().toImage());
    }
};

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TextViewTest)
#include "TextViewTest.moc"
