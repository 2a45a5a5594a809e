// The settings window's Import on a desktop: the desktop's file chooser
// (the desktop portal's, else zenity or kdialog) run beside the game, the
// file chosen handed over once; with none, Import says how to drop a file.

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/FileChooser.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempFolder.h"

// Runs FileChooser against choosers faked at its two outer edges: shell scripts found through
// PATH, and a portal served on a private session bus. Each test sets the environment first, then
// calls Open and polls Take through TakeWithin, so PATH and the bus address must be in place
// before Open. The script tests hide the session bus so that the portal cannot answer in the
// script's place. FakePortal answers from its own thread while the test thread polls.
extern char** environ;

namespace encore {
namespace {

using testing::ScopedSetting;
using testing::TempFolder;

// No session bus, so no portal: a desktop with none, whatever runs the tests.
struct NoPortal {
    ScopedSetting bus{"DBUS_SESSION_BUS_ADDRESS", nullptr};
    // With no bus address set, GLib falls back to the socket named bus under XDG_RUNTIME_DIR, so
    // both variables have to go.
    ScopedSetting runtime{"XDG_RUNTIME_DIR", nullptr};
};

// A stand-in chooser on PATH: a script that records its arguments and
// answers as the player would.
void FakeChooser(const std::filesystem::path& folder, const std::string& name, const std::string& body)
{
    const std::filesystem::path file = folder / name;
    // The unnamed stream closes at the end of this statement, so the script is fully written, and
    // no longer open for writing, before anything runs it.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
}

// Polls every 5 ms until a choice arrives, the chooser closes without one, or the limit passes;
// the last two both give nullopt.
std::optional<std::filesystem::path> TakeWithin(FileChooser& chooser, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::optional<std::filesystem::path> chosen = chooser.Take()) return chosen;
        // The choice may arrive between the Take above and this check, so a chooser found closed
        // is asked once more.
        if (!chooser.open()) return chooser.Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

TEST(FileChooser, TheFileChosenIsHandedOverOnce)
{
    const NoPortal noPortal;
    TempFolder folder;
    // The script uses only echo, which the shell has built in, because PATH will hold nothing but
    // this folder.
    FakeChooser(
        folder.path(), "kdialog",
        "echo \"$@\" > " + (folder.path() / "args").string() + "; echo '/home/me/My Saves/encore-save.json'");
    const ScopedSetting path("PATH", folder.path().c_str());
    FileChooser chooser;  // zenity first, then kdialog: only kdialog is here
    ASSERT_TRUE(chooser.Open());
    // The script's echo ends its line with a newline; the path handed over must come without it
    // and with its space intact.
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
    const NoPortal noPortal;
    TempFolder folder;
    // A cancel as a script shows it: a failing exit status and no output.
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
    const NoPortal noPortal;
    TempFolder folder;
    // With exec the sleep takes over the shell's process, so stopping the process that was started
    // stops the sleep itself and leaves no child behind.
    FakeChooser(folder.path(), "zenity", "exec sleep 30");
    // The fake's folder comes first so that it wins over an installed zenity; the system folders
    // are there for sleep.
    const ScopedSetting path(("PATH"), (folder.path().string() + ":/usr/bin:/bin").c_str());
    const auto start = std::chrono::steady_clock::now();
    {
        FileChooser chooser;
        ASSERT_TRUE(chooser.Open());
        EXPECT_TRUE(chooser.open());
    }
    // The time includes the chooser's destructor. One that waited for the script to finish would
    // take the whole 30 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A session bus of the test's own (dbus-daemon), with a stand-in portal on
// it that answers each OpenFile as the player would: first a chosen file,
// then a cancel.
class FakePortal {
public:
    // Starts the daemon, reads its address from a pipe, then starts the service thread and waits
    // for it. If a step fails, serving() stays false, which the test checks before going on.
    FakePortal()
    {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Without forking, the daemon keeps the spawned process id, which the destructor signals
        // and waits for. The address is printed on descriptor 1, which is the pipe.
        std::string a0 = "dbus-daemon", a1 = "--session", a2 = "--nofork", a3 = "--print-address=1";
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
        const int failed = posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ);
        // The parent's write end is closed next, so the read loop below meets end of file, rather
        // than waiting forever, if the daemon exits before printing.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed != 0) {
            ::close(out[0]);
            // Zero tells the destructor there is no process to stop.
            daemon_ = 0;
            return;
        }
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
        // The thread connects to address_, so it starts only once the whole line has been read.
        service_ = std::thread([this] { Serve(); });
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, std::chrono::seconds(10), [this] { return serving_; });
    }
    ~FakePortal()
    {
        // The quit is queued on the loop's own context and runs on the service thread. The daemon
        // is stopped only after the join, so the connection is closed while the bus is still up.
        if (loop_ != nullptr)
            g_main_context_invoke(
                context_,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                loop_);
        if (service_.joinable()) service_.join();
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }

    bool serving() const { return serving_; }
    const std::string& address() const { return address_; }
    std::vector<std::string> titles;  // of each OpenFile, in order

private:
    void Serve()
    {
        context_ = g_main_context_new();
        // GDBus delivers method calls to the context that is the thread's default at registration,
        // so this must come before the object is registered.
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        GDBusConnection* const bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.portal.FileChooser'><method name='OpenFile'>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
            "<arg type='o' direction='out'/></method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable kVTable = {
            [](GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
                auto* const self = static_cast<FakePortal*>(data);
                const gchar* title = nullptr;
                GVariant* options = nullptr;
                // The title is borrowed from the parameters, but options is a new reference,
                // released below once the handle is built, since token points into it.
                g_variant_get(parameters, "(&s&s@a{sv})", nullptr, &title, &options);
                const gchar* token = "none";
                g_variant_lookup(options, "handle_token", "&s", &token);
                // A request path holds the caller's unique name without its colon and with dots as
                // underscores: ":1.42" becomes "1_42".
                std::string name = sender + 1;
                for (char& c : name)
                    if (c == '.') c = '_';
                const std::string handle = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
                g_variant_unref(options);
                self->titles.push_back(title);
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
                // The title is already added, so a size of 1 means the first call, which gets a
                // file; later ones are cancelled.
                const bool chosen = self->titles.size() == 1;
                GVariantBuilder results;
                g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
                if (chosen)
                    g_variant_builder_add(
                        &results, "{sv}", "uris",
                        g_variant_new_parsed("['file:///home/me/My%20Saves/encore-save.json']"));
                // Sent to the caller alone, after the method's reply. Code 0 comes with the uris,
                // code 1 with an empty dictionary.
                g_dbus_connection_emit_signal(connection, sender, handle.c_str(),
                                              "org.freedesktop.portal.Request", "Response",
                                              g_variant_new("(ua{sv})", chosen ? 0u : 1u, &results), nullptr);
            },
            nullptr,
            nullptr,
            {}};
        if (bus != nullptr && node != nullptr) {
            g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                              &kVTable, this, nullptr, nullptr);
            // The name is requested after the object is registered, so a caller that finds the
            // name also finds the object.
            GVariant* const owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
                -1, nullptr, nullptr);
            if (owned != nullptr) {
                g_variant_unref(owned);
                {
                    const std::lock_guard lock(mutex_);
                    serving_ = true;
                }
                ready_.notify_all();
                g_main_loop_run(loop_);
            }
        }
        ready_.notify_all();
        if (node != nullptr) g_dbus_node_info_unref(node);
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    pid_t daemon_ = 0;
    std::string address_;
    std::thread service_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool serving_ = false;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
};

TEST(FileChooser, ThePortalsChooserComesFirstAndItsChoiceIsHandedOver)
{
    FakePortal portal;
    ASSERT_TRUE(portal.serving()) << "dbus-daemon did not start (apt-get install dbus-daemon)";
    const ScopedSetting bus("DBUS_SESSION_BUS_ADDRESS", portal.address().c_str());
    TempFolder folder;
    // This path would come back if the script were run instead of the portal.
    FakeChooser(folder.path(), "zenity", "echo /never/this.json");
    const ScopedSetting path("PATH", folder.path().c_str());

    FileChooser chooser;
    ASSERT_TRUE(chooser.Open());
    EXPECT_EQ(TakeWithin(chooser, std::chrono::seconds(10)),
              std::filesystem::path("/home/me/My Saves/encore-save.json"));
    // Cancelled the second time: nothing.
    ASSERT_TRUE(chooser.Open());
    EXPECT_EQ(TakeWithin(chooser, std::chrono::seconds(10)), std::nullopt);
    EXPECT_EQ(portal.titles, (std::vector<std::string>{"Import a saved game", "Import a saved game"}));
}

}  // namespace
}  // namespace encore
