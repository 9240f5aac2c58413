#pragma once

#include <new>
#include <utility>

#include "platform/Prompts.h"

namespace kvw {

// A command whose memory runs out ends as a failure with a message, never as an abort. Every
// user of this allocates before it changes anything, so the message can say so.
template <class Result, class Work> Result OrWhenOutOfMemory(Prompts& prompts, Result failed, Work&& work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        prompts.Show({ "Not enough memory for this command; nothing was changed." });
        return failed;
    }
}

} // namespace kvw
