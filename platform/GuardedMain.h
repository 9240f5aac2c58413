#pragma once

#include <exception>
#include <iostream>
#include <new>
#include <utility>

namespace kvw {

// Exit status of a program that met a failure nothing else caught (EX_SOFTWARE).
inline constexpr int kExitInternalFailure = 70;

// The last resort of every program's main: what no command caught ends the program with a
// message and a status of its own, never with an abort.
template <class Main> int GuardedMain(const char* program, Main&& main) noexcept
{
    try {
        return std::forward<Main>(main)();
    } catch (const std::bad_alloc&) {
        std::cerr << program << ": out of memory\n";
    } catch (const std::exception& failure) {
        std::cerr << program << ": " << failure.what() << "\n";
    } catch (...) {
        std::cerr << program << ": unexpected failure\n";
    }
    return kExitInternalFailure;
}

} // namespace kvw
