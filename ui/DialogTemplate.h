#pragma once

#include <QHash>
#include <QWidget>
#include <span>

namespace kvw::ui {

enum class DialogItemKind {
    GroupBox,
    Text,
    RightText,
    Icon,
    Picture,
    DefaultButton,
    Button,
    CheckBox,
    RadioButton,
    Edit,
    ListBox,
    ProgressBar,
};

inline constexpr int kNoControlId = -1;
// The buttons that close a dialog, by the ids the templates give them.
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;

// One control of a dialog template; position and size in dialog units. Texts are UTF-8; an
// icon's or a picture's text names its picture, an icon drawn at 32 x 32 pixels, a picture to
// fill the control.
struct DialogItem {
    DialogItemKind kind;
    int id = kNoControlId;
    const char* text = "";
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A dialog resource kept as a readable table: its caption, client size in dialog units, font and
// controls. Every dialog of the program is laid out by Build.
struct DialogTemplate {
    const char* caption = nullptr; // none for a child form
    int width = 0;
    int height = 0;
    const char* fontFamily = "System";
    int pointSize = 10;
    std::span<const DialogItem> items;

    // Gives the widget the template's font, caption and fixed size and creates the controls on
    // it; returns the controls that have an id, by id. Each such control is also named
    // "control<id>".
    QHash<int, QWidget*> Build(QWidget& dialog) const;
};

} // namespace kvw::ui
