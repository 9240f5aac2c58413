#pragma once

#include <iostream>

#include "platform/Prompts.h"

namespace kvw::cli {

// Messages of a run without windows: written to stderr with their caption. Questions are
// answered OK, as a script cannot answer them.
class StderrPrompts final : public Prompts {
public:
    explicit StderrPrompts(std::ostream& err)
        : err_(err)
    {
    }

    void Show(const Message& message) override { Write(message); }
    bool Confirm(const Message& message) override
    {
        Write(message);
        return true;
    }

    // While a command's result is a message (the connect command's verdict), it goes to out as
    // that result, without its caption, and is not repeated on stderr; nullptr ends that.
    void ResultTo(std::ostream* out) { result_ = out; }

    // -q: what only informs (the start-up connection's banner) is left out; errors stay.
    void WithholdInformation(bool withhold) { withholdInformation_ = withhold; }

private:
    void Write(const Message& message)
    {
        if (withholdInformation_ && message.icon == MessageIcon::Information)
            return;
        std::string text = message.text;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (result_)
            *result_ << text << "\n";
        else
            err_ << "[" << message.caption << "] " << text << "\n";
    }

    std::ostream& err_;
    std::ostream* result_ = nullptr;
    bool withholdInformation_ = false;
};

} // namespace kvw::cli
