/*
 * Drives the COM port submenu through a complete frame and checks which ports it lists, which one
 * it ticks and which number lands in the settings. A test fills the fixture's port list, may set
 * the remembered comPort, and then opens the Setting menu, at which point the list is read and
 * comPort may change. Both inputs therefore have to be in place before the menu opens. Some tests
 * then close the frame and read Sys_Record.INI to see which number was saved.
 */
#include <QTest>

#include "tests/ui/UiFixtures.h"

using kvw::test::FrameFixture;
using kvw::ui::ComPortMenu;
using kvw::ui::PortRecord;

namespace {

// Holds copied texts rather than actions, so a state taken at one opening can be compared with the
// state of a later one.
struct MenuState {
    QStringList settingItems;
    QStringList portItems;
    QStringList checked;
};

// Opens the menu as a user would and takes down the result. The checked list is empty when the
// port in use has no item of its own.
MenuState OpenSettingMenu(FrameFixture& f)
{
    QMenu* setting = f.Popup("Setting(&O)");
    // The signal alone triggers the rebuild, so no popup has to appear on screen. It must come
    // before the texts are read, or they would show the previous list.
    emit setting->aboutToShow();
    MenuState state { FrameFixture::Texts(*setting), FrameFixture::Texts(f.frame->comPortMenu().popup()), {} };
    for (QAction* item : f.frame->comPortMenu().popup().actions())
        if (item->isChecked())
            state.checked << item->text();
    return state;
}

} // namespace

class ComPortMenuTest : public QObject {
    Q_OBJECT

private slots:
    void listsThePortsInSystemOrderAndChecksThePortInUse()
    {
        FrameFixture f;
        // The outer braces make the optional, the next pair the vector and the inner ones its
        // records. The optional matters: an empty vector and nullopt lead to different results in
        // the tests below.
        f.ports.ports = { { { "COM7", "Prolific USB-to-Serial Comm Port" }, { "COM4", "Communications Port" } } };
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 7; });
        MenuState state = OpenSettingMenu(f);
        QCOMPARE(state.settingItems, (QStringList { "COM Port", "Connect", "Edit Auto", "Serial Number..." }));
        // COM7 stays ahead of COM4, so the items keep the order of the system's list and are not
        // sorted by number.
        QCOMPARE(
            state.portItems, (QStringList { "COM7 (Prolific USB-to-Serial Comm Port)", "COM4 (Communications Port)" }));
        QCOMPARE(state.checked, QStringList { "COM7 (Prolific USB-to-Serial Comm Port)" });
        QCOMPARE(f.document->settings->comPort, 7);
    }

    void aRememberedPortThatIsGoneGivesWayToTheFirstPortAndTheRecordKeepsIt()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM5", "USB Serial" } } };
        // Without an edit comPort is 1, and COM1 is not in the list, so the fallback to the first
        // port has to act.
        QCOMPARE(f.document->settings->comPort, 1);
        MenuState state = OpenSettingMenu(f);
        QCOMPARE(state.checked, QStringList { "COM5 (USB Serial)" });
        QCOMPARE(f.document->settings->comPort, 5);
        f.frame->close();
        // Closing the frame writes the record. The port number is its second line, after the item
        // count, and the rest of the file is left unchecked.
        QVERIFY(f.folder.Read("Sys_Record.INI").starts_with("14;//Total Items\n5;//COM PORT\n"));
    }

    void portNamesFollowTheSystemsSpelling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number"); // -1: not a COM port
        QTest::newRow("upper case") << "COM3" << 3;
        QTest::newRow("lower case counts") << "com3" << 3;
        QTest::newRow("mixed case") << "cOm12" << 12;
        QTest::newRow("trailing colon") << "COM3:" << -1;
        QTest::newRow("no number") << "COM" << -1;
        QTest::newRow("sign is not a digit") << "COM+3" << -1;
        QTest::newRow("other prefix") << "LPT1" << -1;
        QTest::newRow("leading zero") << "COM03" << 3;
        // The name is 3 + 253 = 256 characters long and has nothing but digits after the prefix,
        // so it is not refused for a wrong character.
        QTest::newRow("256 bytes is unreadable") << "COM" + QString(253, '1') << -1;
    }

    void portNamesFollowTheSystemsSpelling()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        auto parsed = ComPortMenu::PortNumberOf(name.toStdString());
        // The cast gives both sides the type int, which QCOMPARE needs, and an empty result turns
        // into the -1 of the table.
        QCOMPARE(parsed ? static_cast<int>(*parsed) : -1, number);
    }

    // COM40 comes first and stops the listing, so COM2 is left out although its number is low. The
    // remembered port 1 is absent, so the first port found is taken, and that is 40. The submenu
    // itself stays in the Setting menu, with no items.
    void aPortPast32EndsTheListButStillBecomesThePortInUse()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM40", "far" }, { "COM2", "near" } } };
        MenuState state = OpenSettingMenu(f);
        QCOMPARE(state.settingItems.first(), QString("COM Port"));
        QVERIFY(state.portItems.isEmpty());
        QCOMPARE(f.document->settings->comPort, 40);
    }

    // Separates what the system has from what the menu can list. The remembered port is looked for
    // among the system's ports, and only if it is missing there does the first port replace it.
    void aRememberedPortTheSystemHasStaysThoughTheMenuCannotListIt_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<int>("inUse");
        // COM3 is listed and COM40 is not, but 40 is on the system and stays in use, so no item is
        // ticked.
        QTest::newRow("past 32, after a listed port")
            << QStringList { "COM3", "COM40" } << 40 << QStringList { "COM3 (d)" } << QStringList {} << 40;
        // COM40 ends the list before COM5 is reached. Port 5 is still found on the system, so it
        // is kept and not replaced by 40.
        QTest::newRow("after the first port past 32")
            << QStringList { "COM40", "COM5" } << 5 << QStringList {} << QStringList {} << 5;
        // Port 41 is not on the system, so the first port, 3, takes over and gets the tick.
        QTest::newRow("gone: the first port found")
            << QStringList { "COM3", "COM40" } << 41 << QStringList { "COM3 (d)" } << QStringList { "COM3 (d)" } << 3;
    }

    void aRememberedPortTheSystemHasStaysThoughTheMenuCannotListIt()
    {
        QFETCH(QStringList, system);
        QFETCH(int, remembered);
        QFETCH(QStringList, items);
        QFETCH(QStringList, checked);
        QFETCH(int, inUse);
        FrameFixture f;
        std::vector<PortRecord> ports;
        for (const QString& name : system)
            ports.push_back({ name.toStdString(), "d" });
        f.ports.ports = ports;
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = remembered; });
        MenuState state = OpenSettingMenu(f);
        QCOMPARE(state.portItems, items);
        QCOMPARE(state.checked, checked);
        QCOMPARE(f.document->settings->comPort, inUse);
        f.frame->close();
        // The saved number has to be the one in use, even when the menu has no item for it.
        QVERIFY(f.folder.Read("Sys_Record.INI")
                    .starts_with("14;//Total Items\n" + std::to_string(inUse) + ";//COM PORT\n"));
    }

    void withoutPortsTheItemGoesAndTheRememberedPortStays()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM3", "x" } } };
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 3; });
        // The first opening puts the COM Port item into the menu, so that the second one has
        // something to take out.
        OpenSettingMenu(f);
        // An empty vector means that the ports were read and there were none, unlike the nullopt
        // of the next test.
        f.ports.ports = std::vector<PortRecord> {};
        MenuState state = OpenSettingMenu(f);
        QCOMPARE(state.settingItems, (QStringList { "Connect", "Edit Auto", "Serial Number..." }));
        // With no first port to fall back on, the remembered number is left alone.
        QCOMPARE(f.document->settings->comPort, 3);
    }

    void whenPortsCannotBeListedNothingChanges()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM3", "x" } } };
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 3; });
        MenuState before = OpenSettingMenu(f);
        // nullopt stands for a list that could not be read. The menu then keeps the items of the
        // last successful opening.
        f.ports.ports = std::nullopt;
        // Port 9 is not among the items still shown. Had the fallback run on the old list, comPort
        // would have gone back to 3.
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 9; });
        MenuState after = OpenSettingMenu(f);
        QCOMPARE(after.settingItems, before.settingItems);
        QCOMPARE(after.portItems, before.portItems);
        QCOMPARE(f.document->settings->comPort, 9);
    }

    void choosingAnItemMovesTheCheckAndDoesNotConnect()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM4", "a" }, { "COM7", "b" } } };
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 4; });
        OpenSettingMenu(f);
        // Index 1 is COM7, the second port, while COM4 is the one in use.
        f.frame->comPortMenu().popup().actions().at(1)->trigger();
        QCOMPARE(f.document->settings->comPort, 7);
        QStringList checked;
        // The items are read directly, because opening the menu again would rebuild it and hide
        // whether the choice itself moved the tick.
        for (QAction* item : f.frame->comPortMenu().popup().actions())
            if (item->isChecked())
                checked << item->text();
        QCOMPARE(checked, QStringList { "COM7 (b)" });
        QVERIFY(f.sink.executed.empty());
    }

    // A rebuild has to replace the earlier items. If it only added to them, the second opening
    // would list four ports instead of two.
    void openingTwiceGivesTheSameListNotADoubledOne()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM4", "a" }, { "COM7", "b" } } };
        MenuState first = OpenSettingMenu(f);
        MenuState second = OpenSettingMenu(f);
        QCOMPARE(second.settingItems, first.settingItems);
        QCOMPARE(second.portItems, first.portItems);
        QCOMPARE(second.portItems.size(), 2);
    }

    void connectRebuildsTheMenuBeforeTheCommandRuns()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM6", "new adapter" } } };
        int portSeenByCommand = 0;
        // Takes down the port at the moment the command runs. A rebuild that came later would
        // leave the default 1 here, and a command that did not run would leave 0.
        f.sink.during = [&] { portSeenByCommand = f.document->settings->comPort; };
        // The menu has not been opened yet, so the COM Port item is not in it and Connect is at
        // index 0. The rebuild has to come from the command itself, as aboutToShow is not emitted
        // here.
        f.Popup("Setting(&O)")->actions().at(0)->trigger(); // "Connect"
        QCOMPARE(f.sink.executed, std::vector { kvw::ui::CommandId::Connect });
        QCOMPARE(portSeenByCommand, 6);
    }

    void anUnreadableDescriptionLeavesEmptyParentheses()
    {
        FrameFixture f;
        // A description of 256 characters is treated as empty, but the port keeps its item and can
        // still be chosen.
        f.ports.ports = { { { "COM3", std::string(256, 'd') } } };
        f.document->settings.Edit([&](kvw::SettingValues& values) { values.comPort = 3; });
        QCOMPARE(OpenSettingMenu(f).portItems, QStringList { "COM3 ()" });
    }

    void closingTakesThePopupOutOfTheMenu()
    {
        FrameFixture f;
        f.ports.ports = { { { "COM3", "x" } } };
        OpenSettingMenu(f);
        f.frame->close();
        // The texts are read without opening the menu again, so they show the effect of closing
        // alone.
        QCOMPARE(
            FrameFixture::Texts(*f.Popup("Setting(&O)")), (QStringList { "Connect", "Edit Auto", "Serial Number..." }));
    }
};

QTEST_MAIN(ComPortMenuTest)
#include "ComPortMenuTest.moc"
