#pragma once

// Sets (or, given null, removes) an environment variable for one scope and
// puts back what was there, so a test's settings never leak into the next.

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace encore::testing {

class ScopedSetting {
public:
    ScopedSetting(const char* name, const char* value) : name_(name)
    {
        if (const char* const old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedSetting()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace encore::testing
