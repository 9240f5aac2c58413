#pragma once

#include <string>

namespace kvw {

// Captions of the program's message boxes.
inline constexpr const char* kCaptionWriter = "Writer"; // the application title
inline constexpr const char* kCaptionSystem = "System";
inline constexpr const char* kCaptionWarning = "Warning Message";
inline constexpr const char* kCaptionIsp = "ISP System";
inline constexpr const char* kCaptionConfigure = "Configure Setting";

enum class MessageIcon { None, Information, Warning };

struct Message {
    std::string text;
    std::string caption = kCaptionWriter;
    MessageIcon icon = MessageIcon::None;
    // A question's two answers where OK and Cancel would not say what happens; the second, the
    // safe one, is the default and Escape's.
    std::string confirmButton = {};
    std::string declineButton = {};
};

// The core's only way to tell the user something or ask a yes/no question; the GUI shows
// message boxes, the command line writes to stderr, tests record.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A box with one OK button.
    virtual void Show(const Message& message) = 0;

    // A box with OK and Cancel, or the message's own two answers; true for OK or the first.
    virtual bool Confirm(const Message& message) = 0;
};

} // namespace kvw
