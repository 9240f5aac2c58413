/*
 * Looks up the program's texts by number in one constant table. Text searches it by halving, which
 * works only while the numbers ascend, and PromptOf cuts what Text finds into status text and tool
 * tip.
 */
#include "ui/StringTable.h"

#include <algorithm>
#include <array>

namespace kvw::ui {
namespace {

// One text under its number; a newline in it parts the status text from the tool tip.
struct StringEntry {
    int id;
    const char* text;
};

// Sorted by number.
constexpr std::array kStrings {
    StringEntry { 128, "KVW7310 V3.9" },
    StringEntry { 32772, "Auto Run Functions" },
    StringEntry { 32777, "Program MCU" },
    StringEntry { 32778, "Erase MCU" },
    StringEntry { 32780, "Protect MCU Code" },
    StringEntry { 32782, "Book Sector Setting" },
    StringEntry { 32784, "Read MCU" },
    StringEntry { 32785, "Edit Buffer" },
    StringEntry { 32788, "Select IC" },
    StringEntry { 32792, "Hide or Show COM\nSwitch COM" },
    StringEntry { 32798, "Protect MCU Code" },
    StringEntry { 32801, "Check MCU Clear" },
    StringEntry { 32802, "Check MCU Data" },
    StringEntry { 32805, "Send Code to Writer" },
    StringEntry { 32808, "Save Buffer Data" },
    StringEntry { 32810, "Close Editor" },
    StringEntry { 32814, "Compare MCU with Buffer\nCompare" },
    StringEntry { 57344, "Writer" },
    StringEntry { 57345, "Ready" },
    StringEntry { 57601, "Open Existed Document\nOpen" },
    StringEntry { 57603, "Save File" },
    StringEntry { 57632, "Delet Select Content\nDelete" },
    StringEntry { 57633, "Delete All\nDelete All" },
    StringEntry { 57634, "Copy to Book\nCopy" },
    StringEntry { 57635, "Cut to Book\nCut" },
    StringEntry { 57636, "Find Words\nFind" },
    StringEntry { 57637, "Attach Book \nAttach" },
    StringEntry { 57640, "Repeat\nRepeat" },
    StringEntry { 57641, "Replace the Words\nReplace" },
    StringEntry { 57642, "Selcect All\nSelect All" },
    StringEntry { 57643, "Undo\nUndo" },
    StringEntry { 57644, "Redo\nRedo" },
    StringEntry { 57653, "Window Split\nSplit" },
    StringEntry { 57664, "Show Information and Version\nAbout" },
    StringEntry { 57665, "Exit and Save\nExit" },
    StringEntry { 57680, "Next Window\nNext" },
    StringEntry { 57681, "Previous Window\nPrevious" },
    StringEntry { 59136, "EXT" },
    StringEntry { 59137, "CAP" },
    StringEntry { 59138, "NUM" },
    StringEntry { 59139, "SCRL" },
    StringEntry { 59140, "OVR" },
    StringEntry { 59141, "REC" },
    StringEntry { 59392, "Show or Hide Tool Bar" },
    StringEntry { 59393, "Hide or Show State Bar\nChange State Bar" },
};

// An entry put in the wrong place stops the build here instead of making the search miss texts at
// run time.
static_assert(std::is_sorted(
    kStrings.begin(), kStrings.end(), [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

} // namespace

QString StringTable::Text(int id)
{
    // Finds the first entry whose number is not below id: 32778 finds its own entry, 32779 lands
    // on 32780.
    auto found = std::lower_bound(
        kStrings.begin(), kStrings.end(), id, [](const StringEntry& entry, int wanted) { return entry.id < wanted; });
    // The end has to be tested first, since a number above 59393 leaves no entry to read.
    if (found == kStrings.end() || found->id != id)
        return {};
    return QString::fromLatin1(found->text);
}

StringTable::Prompt StringTable::PromptOf(int id)
{
    QString text = Text(id);
    qsizetype split = text.indexOf('\n');
    // Without a newline the whole text is the status text, as for 32788; an unknown number gives
    // two empty texts.
    if (split < 0)
        return { text, {} };
    // The newline itself goes into neither part: 32792 gives "Hide or Show COM" and "Switch COM".
    return { text.left(split), text.mid(split + 1) };
}

} // namespace kvw::ui
