#include "support/desktop/xvfb.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_syswm.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace support {
namespace {

// Mesa's GL libraries stay loaded once a window of this process may use them:
// unloaded with each window, the allocations their globals still point at
// would count as leaks in the sanitizer build, and reloading them costs time.
void pin_gl_libraries() {
    static const bool pinned = [] {
        for (const char* name : {"libGL.so.1", "libGLX.so.0", "libGLdispatch.so.0", "libglapi.so.0", "libGLX_mesa.so.0",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            dlopen(name, RTLD_NOW | RTLD_NODELETE);
        }
        return true;
    }();
    (void)pinned;
}

}  // namespace

Xvfb::Xvfb(const std::string& screen) {
    pin_gl_libraries();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // The server writes its display number to fd 3 once it accepts clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: a test that opens a window again right after closing one would
    // otherwise meet the server resetting itself and be refused.
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    close(fds[0]);
    if (number.size() < 2 || number.back() != '\n') return;
    number.pop_back();
    display_ = ":" + number;
    // Programs started against this server open GL windows, and Mesa's driver
    // is unloaded when they close: the sanitizer build would report the
    // driver's globals as leaks it can no longer name, so those programs skip
    // the leak check (this process keeps the driver loaded and still checks).
    env_.emplace(std::map<std::string, std::optional<std::string>>{{"DISPLAY", display_},
                                                                   {"ASAN_OPTIONS", "detect_leaks=0"}});
}

Xvfb::~Xvfb() {
    env_.reset();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

std::string x11_window_id(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return std::to_string(info.info.x11.window);
}

bool x11_sync(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL loads Xlib itself; the test links no X library of its own.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return false;
    using Sync = int (*)(Display*, Bool);
    const auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
    if (sync != nullptr) sync(info.info.x11.display, False);
    dlclose(xlib);
    if (sync == nullptr) return false;
    SDL_PumpEvents();
    return true;
}

RunResult run_x_tool(const std::vector<std::string>& args) {
    std::vector<std::string> timed{"10"};
    timed.insert(timed.end(), args.begin(), args.end());
    return run("/usr/bin/timeout", timed);
}

}  // namespace support
