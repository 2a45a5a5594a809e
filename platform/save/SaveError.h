#pragma once

// What the save's stores and tools throw: one line naming the file and what
// is wrong with it.

#include <stdexcept>

namespace encore {

class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file is not (or no longer) an Encore save: damaged, truncated, of
// another program or version. Unlike a save in use or a folder we may not
// write, a backup can stand in for it.
class NotAnEncoreSave : public SaveError {
public:
    using SaveError::SaveError;
};

}  // namespace encore
