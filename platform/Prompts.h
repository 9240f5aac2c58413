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
};

// The core's only way to tell the user something or ask a yes/no question; the GUI shows
// message boxes, the command line writes to stderr, tests record.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A box with one OK button.
    virtual void Show(const Message& message) = 0;

    // A box with OK and Cancel; true for OK.
    virtual bool Confirm(const Message& message) = 0;
};

} // namespace kvw
