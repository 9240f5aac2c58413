/*
 * Checks that the device panel turns the document's settings into text when it is built and again
 * after an edit, and that its form has the expected captions, alignment and layout. A test edits
 * the settings and reads the fields right afterwards, with no event loop in between, so the panel
 * has to update within the edit. Fields are found by the number in their object name, while fixed
 * captions have no object name. Positions are compared in dialog units, converted with the form's
 * own font.
 */
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "document/SysDoc.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"
#include "ui/DeviceView.h"
#include "ui/DialogUnits.h"

using kvw::ui::DeviceView;

namespace {

struct PanelFixture {
    QString Text(int id) const { return view.ControlText(id); }
    QLabel* Control(int id) const { return view.widget()->findChild<QLabel*>(QString("control%1").arg(id)); }

    // The order of these members matters. The document is built from the folder and the prompts,
    // and the view from the document, and they are destroyed in reverse, so the view goes before
    // the document it watches.
    kvw::test::TempFolder folder;
    kvw::test::RecordingPrompts prompts;
    kvw::SysDoc document { folder.path(), prompts };
    DeviceView view { document };
};

// Takes the labels without an object name, which leaves out the fields. They come in the order of
// findChildren, so a comparison with the result also fixes the order of the captions.
QStringList StaticTexts(const QWidget& form)
{
    QStringList texts;
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->objectName().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace

class DeviceViewTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsShowNoneAndZero()
    {
        PanelFixture f;
        QCOMPARE(f.Text(1005), QString("None")); // IC type
        QCOMPARE(f.Text(1004), QString("None")); // features
        QCOMPARE(f.Text(1007), QString("None")); // file
        QCOMPARE(f.Text(1021), QString("None")); // auto
        QCOMPARE(f.Text(1022), QString("0")); // configure
        QCOMPARE(f.Text(1020), QString("0")); // total size
        QCOMPARE(f.Text(1023), QString("0")); // check sum
        QCOMPARE(f.Text(1033), QString("0")); // pass
        QCOMPARE(f.Text(1034), QString("0")); // fail
    }

    void fieldsFollowEveryUpdateInTheirFormats()
    {
        PanelFixture f;
        QCOMPARE(f.Text(1005), QString("None")); // shown as it subscribes
        // All nine values change in one edit, so a single update has to reach every field checked
        // below.
        f.document.settings.Edit([](kvw::SettingValues& values) {
            values.deviceName = "KV16A08";
            values.deviceInformation = "Flash 16 KB\r\nBoot sectors 0-8";
            values.filePath = "/home/tech/fw.hex";
            values.autoContent = "Erase\nBlank Check\n";
            values.bufferSize = 65536;
            values.bufferSum = 510;
            values.deviceFuseSize = 3;
            values.passCount = 12;
            values.failCount = 1;
        });
        QCOMPARE(f.Text(1005), QString("KV16A08"));
        // The line break \r\n arrives in the label as a plain \n.
        QCOMPARE(f.Text(1004), QString("Flash 16 KB\nBoot sectors 0-8"));
        QCOMPARE(f.Text(1007), QString("/home/tech/fw.hex"));
        // The final line break is kept as it was.
        QCOMPARE(f.Text(1021), QString("Erase\nBlank Check\n"));
        QCOMPARE(f.Text(1020), QString("65536"));
        // 510 is 256 + 15 * 16 + 14, hence 1fe.
        QCOMPARE(f.Text(1023), QString("1fe")); // lower-case hex, no leading zeros
        QCOMPARE(f.Text(1022), QString("3"));
        QCOMPARE(f.Text(1033), QString("12")); // no leading zeros
        QCOMPARE(f.Text(1034), QString("1"));
    }

    void sizesShowAsSignedDecimals()
    {
        PanelFixture f;
        f.document.settings.Edit([](kvw::SettingValues& values) {
            // This is 2147483648, one more than a signed 32-bit number can hold, so the field
            // shows 2147483648 - 4294967296 = -2147483648. The check sum is shown in hex and gets
            // no sign.
            values.bufferSize = 0x80000000u;
            values.bufferSum = 0xFFFFFFFFu;
        });
        QCOMPARE(f.Text(1020), QString("-2147483648"));
        QCOMPARE(f.Text(1023), QString("ffffffff"));
    }

    void countersAreRightAlignedAndTheOtherFieldsLeft()
    {
        PanelFixture f;
        QVERIFY(f.Control(1033)->alignment() & Qt::AlignRight);
        QVERIFY(f.Control(1034)->alignment() & Qt::AlignRight);
        // Alignment is a set of flags, so the test looks at the horizontal bit and ignores the
        // vertical one. The id goes into the failure message, as the loop would otherwise hide
        // which field was wrong.
        for (int id : { 1004, 1005, 1007, 1020, 1021, 1022, 1023 })
            QVERIFY2(f.Control(id)->alignment() & Qt::AlignLeft, qPrintable(QString::number(id)));
    }

    void theFormHasTheLabelsAndGroupsOfItsTemplate()
    {
        PanelFixture f;
        QCOMPARE(StaticTexts(*f.view.widget()),
            (QStringList { "IC Type", "Features", "Auto", "Configure", "File", "Total Size:", "bytes",
                "Check Sum:", "H", "PASS :", "FAIL:", "Serial No.:" }));
        QStringList groups;
        for (const QGroupBox* box : f.view.widget()->findChildren<QGroupBox*>())
            groups << box->title();
        // Sorted because the order of the group boxes does not matter here, unlike that of the
        // captions above.
        groups.sort();
        QCOMPARE(groups, (QStringList { "BUFFER SETTING", "IC INFORMATION", "OPERATION" }));
    }

    void controlsSitWhereTheDialogUnitsPutThem()
    {
        PanelFixture f;
        // The units must come from the form's font, since pixel sizes follow the font. With base
        // units of 8 x 16 the form of 205 x 237 units would be 410 x 474 pixels.
        kvw::ui::DialogUnits units(f.view.widget()->font());
        QCOMPARE(f.view.widget()->size(), units.ToPixels(QSize(205, 237)));
        QCOMPARE(f.Control(1004)->geometry(), units.ToPixels(QRect(15, 49, 95, 76)));
        QCOMPARE(f.Control(1034)->geometry(), units.ToPixels(QRect(140, 215, 45, 8)));
    }

    void aSmallPaneScrollsTheForm()
    {
        PanelFixture f;
        // These are pixels, and fewer than the form needs in both directions, so both scroll bars
        // must have room to move.
        f.view.resize(150, 120);
        f.view.show();
        // The scroll ranges depend on the layout, which is settled once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QVERIFY(f.view.verticalScrollBar()->maximum() > 0);
        QVERIFY(f.view.horizontalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(DeviceViewTest)
#include "DeviceViewTest.moc"
