// The settings window's Import on a desktop: the desktop's file chooser
// (zenity or kdialog) run beside the game, the file chosen handed over once;
// with none installed, Import says how to drop a file instead.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/FileChooser.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempFolder.h"

namespace encore {
namespace {

using testing::ScopedSetting;
using testing::TempFolder;

// A stand-in chooser on PATH: a script that records its arguments and
// answers as the player would.
void FakeChooser(const std::filesystem::path& folder, const std::string& name, const std::string& body)
{
    const std::filesystem::path file = folder / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
}

std::optional<std::filesystem::path> TakeWithin(FileChooser& chooser, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::optional<std::filesystem::path> chosen = chooser.Take()) return chosen;
        if (!chooser.open()) return chooser.Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

TEST(FileChooser, TheFileChosenIsHandedOverOnce)
{
    TempFolder folder;
    FakeChooser(
        folder.path(), "kdialog",
        "echo \"$@\" > " + (folder.path() / "args").string() + "; echo '/home/me/My Saves/encore-save.json'");
    const ScopedSetting path("PATH", folder.path().c_str());
    FileChooser chooser;  // zenity first, then kdialog: only kdialog is here
    ASSERT_TRUE(chooser.Open());
    EXPECT_EQ(TakeWithin(chooser, std::chrono::seconds(10)),
              std::filesystem::path("/home/me/My Saves/encore-save.json"));
    EXPECT_EQ(chooser.Take(), std::nullopt) << "once";
    std::ifstream args(folder.path() / "args");
    std::string line;
    std::getline(args, line);
    EXPECT_NE(line.find("--getopenfilename"), std::string::npos) << line;
}

TEST(FileChooser, ACancelledChooserHandsNothingOverAndNoneInstalledCannotOpen)
{
    TempFolder folder;
    FakeChooser(folder.path(), "zenity", "exit 1");
    {
        const ScopedSetting path("PATH", folder.path().c_str());
        FileChooser chooser;
        ASSERT_TRUE(chooser.Open());
        EXPECT_EQ(TakeWithin(chooser, std::chrono::seconds(10)), std::nullopt);
    }
    const ScopedSetting path("PATH", (folder.path() / "nothing-here").c_str());
    FileChooser none;
    EXPECT_FALSE(none.Open());
}

// Closing the game while the chooser is open closes the chooser too.
TEST(FileChooser, AChooserStillOpenIsClosedWithTheGame)
{
    TempFolder folder;
    FakeChooser(folder.path(), "zenity", "exec sleep 30");
    const ScopedSetting path(("PATH"), (folder.path().string() + ":/usr/bin:/bin").c_str());
    const auto start = std::chrono::steady_clock::now();
    {
        FileChooser chooser;
        ASSERT_TRUE(chooser.Open());
        EXPECT_TRUE(chooser.open());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace encore
