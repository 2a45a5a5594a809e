/*
 * Points the standard error descriptor at a temporary file for the object's lifetime, then
 * restores it and replays the file into the log; a null held_ means nothing was redirected.
 */
#include "platform/sdl/LibraryMessages.h"

#include <unistd.h>

#include <utility>

#include "platform/services/Services.h"

namespace encore {

LibraryMessages::LibraryMessages(Log& log, std::string library) : log_(log), library_(std::move(library))
{
    // Text buffered earlier still goes to the real standard error.
    std::fflush(stderr);
    held_ = std::tmpfile();
    if (held_ == nullptr) return;  // nowhere to hold them: they are seen
    standardError_ = dup(STDERR_FILENO);
    if (standardError_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
        if (standardError_ >= 0) close(standardError_);
        standardError_ = -1;
        std::fclose(held_);
        held_ = nullptr;
    }
}

LibraryMessages::~LibraryMessages()
{
    if (held_ == nullptr) return;
    std::fflush(stderr);
    dup2(standardError_, STDERR_FILENO);
    close(standardError_);
    // The descriptors share one file offset, which the writes left at the end.
    std::rewind(held_);
    std::string line;
    const auto flush = [&] {
        if (!line.empty()) log_.Write(library_ + ": " + line);
        line.clear();
    };
    for (int c = std::fgetc(held_); c != EOF; c = std::fgetc(held_)) {
        if (c == '\n')
            flush();
        else if (c != '\r')
            line.push_back(static_cast<char>(c));
    }
    // The last line may lack a newline.
    flush();
    std::fclose(held_);
}

}  // namespace encore
