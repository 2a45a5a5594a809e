/*
 * Lets the player pick a saved game's file without stopping the game. Open tries the desktop
 * portal first and then each program in programs_, and either way starts one thread, waiter_, that
 * waits for the dialog to end. That thread leaves its result in chosen_ and clears open_, both
 * under mutex_, and the game polls for it with Take. Only one chooser runs at a time, so the
 * previous thread is joined and its portal dropped before the next one starts.
 */
#include "app/FileChooser.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "app/Environment.h"

extern char** environ;

namespace encore {

namespace {

// The program's path on PATH; empty when it is not there.
std::string OnPath(const std::string& program)
{
    const std::string path = EnvironmentSetting("PATH").value_or("");
    size_t start = 0;
    while (start <= path.size()) {
        // With no further colon, find gives npos and the minimum turns that into the end of the
        // string. For "/usr/bin:/bin" end is 8 and then 13, and start becomes 14, past the size,
        // which ends the loop.
        const size_t end = std::min(path.find(':', start), path.size());
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The command line for one chooser, with the path found on PATH as its first argument. A program
// other than kdialog is given zenity's options, so a new name in programs_ that takes different
// ones needs its own case here.
std::vector<std::string> ArgumentsOf(std::string_view program, const std::string& file)
{
    const std::string home = EnvironmentSetting("HOME").value_or("/");
    if (program == "kdialog")
        return {
            file, "--title", "Import a saved game", "--getopenfilename", home, "*.json|Saved games (*.json)"};
    return {file, "--file-selection", "--title=Import a saved game", "--file-filter=Saved games | *.json"};
}

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// A portal that does not answer at once is taken for none.
constexpr int kPortalTimeoutMs = 2000;

// Only a session that has a bus: GLib would otherwise start one of its own.
bool SessionBusExists()
{
    // An address in the environment settles it; otherwise the bus is looked for as a socket file
    // named "bus" in the session's runtime directory.
    if (EnvironmentSetting("DBUS_SESSION_BUS_ADDRESS")) return true;
    const std::optional<std::string> runtime = EnvironmentSetting("XDG_RUNTIME_DIR");
    return runtime && ::access((*runtime + "/bus").c_str(), F_OK) == 0;
}

// Makes a C release function part of the deleter's type, so the unique_ptr carries no function
// pointer of its own.
template <class T, void (*Free)(T*)>
struct GFreer {
    void operator()(T* p) const { Free(p); }
};
void UnrefObject(GDBusConnection* connection)
{
    g_object_unref(connection);
}
using Connection = std::unique_ptr<GDBusConnection, GFreer<GDBusConnection, UnrefObject>>;

}  // namespace

// An OpenFile request to the portal: its answer comes as the Response signal
// of the request's object, dispatched by a main loop of the chooser's own.
struct FileChooser::Portal {
    Connection connection;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    guint subscription = 0;
    std::string handle;  // the request's object path
    // Set on the waiter thread and read by the destructor on the caller's, hence atomic.
    std::atomic<bool> answered{false};

    // The body runs before the members are destroyed, so the connection is still there to
    // unsubscribe from. A portal given up halfway through OpenPortal is cleaned up here too; its
    // subscription is 0 if it got no further than the bus.
    ~Portal()
    {
        if (subscription != 0) g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
};

namespace {

// results["uris"][0] as a local file, if the player chose one.
std::optional<std::filesystem::path> ChosenFile(GVariant* parameters)
{
    // Starts as a failure, so that only an explicit 0 from the portal counts as a choice.
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    std::optional<std::filesystem::path> file;
    const gchar** uris = nullptr;
    // The lookup allocates the array, but its strings still belong to results. So the array alone
    // is freed, and results is released only after uris[0] has been read.
    if (response == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris != nullptr &&
        uris[0] != nullptr) {
        // Gives null for a URI that is not a local file, which then reads as nothing chosen.
        if (gchar* const name = g_filename_from_uri(uris[0], nullptr, nullptr)) {
            file = std::filesystem::path(name);
            g_free(name);
        }
    }
    g_free(static_cast<gpointer>(uris));
    g_variant_unref(results);
    return file;
}

}  // namespace

FileChooser::FileChooser(std::vector<std::string> programs) : programs_(std::move(programs)) {}

FileChooser::~FileChooser()
{
    // Copied out so that the lock is not held for the rest of the destructor: the waiter thread
    // needs mutex_ to finish, and the join below would otherwise never return.
    pid_t child = 0;
    {
        const std::lock_guard lock(mutex_);
        child = child_;
    }
    if (child > 0) ::kill(child, SIGTERM);
    if (portal_ && !portal_->answered) {
        // The dialog goes with the game.
        g_dbus_connection_call_sync(portal_->connection.get(), kPortal, portal_->handle.c_str(),
                                    "org.freedesktop.portal.Request", "Close", nullptr, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr);
    }
    // Through the loop's own context: a quit asked before it runs would be lost.
    if (portal_)
        g_main_context_invoke(
            portal_->context,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            portal_->loop);
    // Last, since the thread uses portal_, mutex_ and the result fields until it ends. Stopping
    // the program or the loop above is what lets it end.
    if (waiter_.joinable()) waiter_.join();
}

bool FileChooser::Open()
{
    {
        const std::lock_guard lock(mutex_);
        if (open_) return true;
    }
    // open_ is false, so the last thread has finished or is about to. It is joined before portal_
    // goes because it runs that portal's loop, and because assigning to a std::thread that is
    // still joinable terminates the process.
    if (waiter_.joinable()) waiter_.join();
    portal_.reset();
    return OpenPortal() || OpenProgram();
}

void FileChooser::Chose(std::optional<std::filesystem::path> file)
{
    const std::lock_guard lock(mutex_);
    open_ = false;
    // A cancelled dialog passes no file and leaves an earlier choice that was not yet taken in
    // place.
    if (file) chosen_ = std::move(file);
}

bool FileChooser::OpenPortal()
{
    if (!SessionBusExists()) return false;
    auto portal = std::make_unique<Portal>();
    portal->connection.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!portal->connection) return false;
    // The request's path is known before the call, from the token, so that
    // its answer cannot come before it is listened for.
    static std::atomic<int> requests{0};
    // The process id and a running count keep tokens apart, between games and between requests of
    // one game.
    const std::string token = "encore" + std::to_string(::getpid()) + "_" + std::to_string(++requests);
    std::string sender = g_dbus_connection_get_unique_name(portal->connection.get());
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    // With the connection name ":1.42" and the token "encore77_1", the path ends in
    // "/request/1_42/encore77_1".
    portal->handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;

    const auto answered = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data) {
        auto* const self = static_cast<FileChooser*>(data);
        self->portal_->answered = true;
        self->Chose(ChosenFile(parameters));
        g_main_loop_quit(self->portal_->loop);
    };
    // Dispatched in the chooser's own context, by the loop of its thread.
    g_main_context_push_thread_default(portal->context);
    // GLib delivers a signal in the context that is the thread default at the time of subscribing,
    // which is why the push and pop surround this call. Nothing is dispatched until the waiter
    // thread runs the loop, so the callback finds portal_ already set.
    portal->subscription = g_dbus_connection_signal_subscribe(
        portal->connection.get(), kPortal, "org.freedesktop.portal.Request", "Response",
        portal->handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, answered, this, nullptr);
    g_main_context_pop_thread_default(portal->context);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "filters",
                          g_variant_new_parsed("[('Saved games', [(uint32 0, '*.json')])]"));
    GVariant* const reply = g_dbus_connection_call_sync(
        portal->connection.get(), kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", "OpenFile",
        g_variant_new("(ssa{sv})", "", "Import a saved game", &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, nullptr, nullptr);
    // No reply means no usable portal. The local Portal unsubscribes as it goes, and Open moves on
    // to the programs.
    if (reply == nullptr) return false;
    g_variant_unref(reply);

    {
        // Set before the thread starts, so that a quick answer's false cannot be overwritten by
        // this true.
        const std::lock_guard lock(mutex_);
        open_ = true;
    }
    portal_ = std::move(portal);
    waiter_ = std::thread([this] {
        g_main_context_push_thread_default(portal_->context);
        g_main_loop_run(portal_->loop);
        g_main_context_pop_thread_default(portal_->context);
        const std::lock_guard lock(mutex_);
        // Also covers a loop that was quit by the destructor, with no answer to clear it.
        open_ = false;
    });
    return true;
}

bool FileChooser::OpenProgram()
{
    for (const std::string& program : programs_) {
        const std::string file = OnPath(program);
        if (file.empty()) continue;
        int pipe[2];
        // Close-on-exec keeps both pipe ends out of the child, while the copy made by dup2 stays
        // open as its standard output. The parent closes its own write end after the spawn, or
        // Wait would never see the end of the output.
        if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        std::vector<std::string> args = ArgumentsOf(program, file);
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay unchanged until the spawn is
        // done.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // Returns an error number rather than setting errno. A program that fails to start only
        // moves the search on to the next one.
        const int failed = posix_spawn(&child, file.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (failed != 0) {
            ::close(pipe[0]);
            continue;
        }
        {
            // Recorded before the thread exists, since Wait resets both fields when the child
            // ends.
            const std::lock_guard lock(mutex_);
            child_ = child;
            open_ = true;
        }
        waiter_ = std::thread(&FileChooser::Wait, this, child, pipe[0]);
        return true;
    }
    return false;
}

// The chooser prints the chosen file's path and exits 0; cancelled, it
// exits otherwise.
void FileChooser::Wait(pid_t child, int output)
{
    std::string printed;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0) {
            printed.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            // End of file or a real error ends the reading; a read interrupted by a signal is
            // tried again.
            break;
        }
    }
    ::close(output);
    // Reaps the child, so it does not stay behind as a zombie, and gets the exit status that tells
    // a choice from a cancel.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    const std::lock_guard lock(mutex_);
    child_ = 0;
    open_ = false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !printed.empty())
        chosen_ = std::filesystem::path(printed);
}

std::optional<std::filesystem::path> FileChooser::Take()
{
    const std::lock_guard lock(mutex_);
    std::optional<std::filesystem::path> taken = std::move(chosen_);
    // An optional that was moved from still counts as holding a value, so without the reset the
    // next Take would return a path again.
    chosen_.reset();
    return taken;
}

bool FileChooser::open() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace encore
