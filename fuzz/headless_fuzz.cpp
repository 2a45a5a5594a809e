// The headless driver on any script against the demo scene, in a save folder
// of its own: exit 0, 1 or 2, and one line on standard error for an error.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>

#include "app/Headless.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/DemoCounter.h"
#include "tests/support/TempFolder.h"

using namespace encore;

namespace {

// Long runs are the script's right, not a hang; keep each input quick.
bool RunsTooLong(std::string_view script)
{
    double total = 0;
    size_t at = 0;
    while ((at = script.find("advance", at)) != std::string_view::npos) {
        at += 7;
        while (at < script.size() && (script[at] == ' ' || script[at] == '\t' || script[at] == '"')) ++at;
        double seconds = 0;
        const auto [end, error] = std::from_chars(script.data() + at, script.data() + script.size(), seconds);
        if (error == std::errc::result_out_of_range) return true;
        if (error == std::errc()) total += seconds > 0 ? seconds : 0;
    }
    return total > 20;
}

// `shot` writes a picture wherever the script says; the fuzzer's scripts
// must not write files.
bool WritesFiles(std::string_view script)
{
    return script.find("shot") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (RunsTooLong(text) || WritesFiles(text) || size > 4096) return 0;
    const testing::TempFolder folder;
    HeadlessOptions options;
    options.save = folder.path() / "save.db";
    options.scene = std::filesystem::path(ENCORE_TEST_DATA) / "demo_scene.json";
    options.clock = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours{12};
    options.factory = &DemoFactory();
    std::istringstream script{std::string(text)};
    std::ostringstream out;
    std::ostringstream err;
    int status = -1;
    try {
        status = RunHeadless(options, script, out, err);
    } catch (const std::exception& error) {
        fuzz::Fail("uncaught exception", error.what());
    }
    const std::string message = err.str();
    if (status != 0 && status != 1 && status != 2) fuzz::Fail("exit status", std::to_string(status));
    if (status == 0) {
        if (!message.empty()) fuzz::Fail("stderr on success", message);
    } else {
        if (message.empty() || message.back() != '\n') fuzz::Fail("error without a line", message);
        fuzz::ExpectOneLine("error", std::string_view(message).substr(0, message.size() - 1), text);
    }
    return 0;
}
