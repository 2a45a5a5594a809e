#pragma once

// What every fuzz target checks of an error it was given.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace encore::fuzz {

// Stops the run (a finding) with the reason on standard error.
[[noreturn]] inline void Fail(std::string_view what, std::string_view detail)
{
    std::fprintf(stderr, "finding: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// A player sees the message as one line, in the game's own words: a JSON
// library's exception escaping into it is a fault (invalid UTF-8 thrown on
// instead of replaced, say). The library's mark counts only when `input`
// does not hold it: a message may quote the input back.
inline void ExpectOneLine(std::string_view what, std::string_view message, std::string_view input)
{
    constexpr std::string_view kLibraryMark = "[json.exception.";
    if (message.empty()) Fail(what, "empty message");
    if (message.find('\n') != std::string_view::npos) Fail(what, message);
    if (message.find(kLibraryMark) != std::string_view::npos &&
        input.find(kLibraryMark) == std::string_view::npos)
        Fail(what, message);
}

}  // namespace encore::fuzz
