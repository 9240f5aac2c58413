#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kvw::ui {

// The core keeps 8-bit text; each byte is shown as the character of the same number, so every
// byte survives the round trip to the screen.
inline QString FromAnsi(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Text for a label: the files break their lines with CR LF, a label breaks on the line feed alone.
inline QString FromAnsiLines(std::string_view text)
{
    QString shown = FromAnsi(text);
    shown.remove(QChar('\r'));
    return shown;
}

inline std::string ToAnsi(const QString& text)
{
    return text.toLatin1().toStdString();
}

} // namespace kvw::ui
