#pragma once

// Some libraries under SDL write their own messages straight to standard
// error: ALSA with no sound card, Wayland's client with no XDG_RUNTIME_DIR,
// a GL driver that cannot start. The player's terminal gets the game's own
// lines only, so while one of these lives, standard error is held in a
// temporary file; when it goes, standard error is given back and each line
// held goes to the diagnostic log (echoed with --verbose) marked as the
// library's. The game writes nothing of its own while one lives.

#include <cstdio>
#include <string>

namespace encore {

class Log;

class LibraryMessages {
public:
    // `library` marks the lines in the log ("sound library").
    LibraryMessages(Log& log, std::string library);
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

private:
    Log& log_;
    std::string library_;
    int standardError_ = -1;  // the real one, while held; -1: nothing is held
    std::FILE* held_ = nullptr;
};

}  // namespace encore
