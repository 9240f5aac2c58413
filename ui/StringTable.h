#pragma once

#include <QString>

namespace kvw::ui {

// The program's texts by number: window title parts, fly-by prompts and tool tips.
class StringTable {
public:
    // A command's prompt: the status bar text, and the tool tip after "\n" (empty when none).
    struct Prompt {
        QString statusText;
        QString toolTip;
    };

    // The text of the string, or an empty text when the table has no such number.
    static QString Text(int id);
    static Prompt PromptOf(int id);
};

} // namespace kvw::ui
