#pragma once

#include <string>
#include <vector>

#include "platform/Prompts.h"

namespace kvw::test {

// Keeps every message; Confirm answers from a queue (OK when it runs dry).
class RecordingPrompts final : public Prompts {
public:
    void Show(const Message& message) override { shown.push_back(message); }
    bool Confirm(const Message& message) override
    {
        shown.push_back(message);
        if (answers.empty())
            return true;
        bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : shown)
            texts.push_back(m.text);
        return texts;
    }

    std::vector<Message> shown;
    std::vector<bool> answers;
};

} // namespace kvw::test
