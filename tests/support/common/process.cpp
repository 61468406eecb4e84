/*
 * Helpers for running the program as a child process and for handling files. TempDir makes a
 * uniquely named folder and removes it with all its contents. run builds the child's environment
 * from the current one plus overrides and spawns the child with stdout and stderr on pipes and
 * stdin from /dev/null. It drains both pipes until they close, then reaps the child. run_native
 * points the config and home at a temporary folder and removes the ROM and XDG config variables
 * before calling run, and read_file and write_file move whole files as raw bytes.
 */
#include "support/common/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace support {

TempDir::TempDir() {
    std::random_device rd;
    // Up to 100 tries, each name carrying a fresh random number and the process id.
    // create_directory fails when the name is taken, so a clash just tries again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("tavrel-test-" + std::to_string(rd()) + std::to_string(getpid()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors are swallowed here, because a destructor must not throw.
    std::filesystem::remove_all(path_, ec);
}

RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> merged;
    // Copies the current environment into a map, so overrides replace entries and the result comes
    // out sorted by name. Entries without '=' are dropped.
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
        // The "\x01unset" value removes the variable instead of setting it.
        if (v == "\x01unset") merged.erase(k);
        else merged[k] = v;
    }
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : merged) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers point into env_strings and argv_strings, which must stay alive and unchanged
    // until posix_spawn has run.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{program.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    // Stdin comes from /dev/null, so the child can never wait on input from a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does not search PATH.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends. Without this, read would never see end of file and the
    // loop below would wait forever.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
    }

    RunResult result;
    // Both pipes are polled together, so a child that fills one pipe while the parent waits on the
    // other cannot stall.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        // A failed poll, such as one interrupted by a signal, is retried.
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR also lead to a read, which returns 0 or an error for a closed
            // pipe so that it can be retired.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                // Setting the descriptor to -1 makes poll skip this entry from then on.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 9 reports 137, the shell's convention.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

RunResult run_native(const std::vector<std::string>& args, std::map<std::string, std::string> env) {
#ifdef TAVREL_NATIVE_PATH
    const std::filesystem::path native = TAVREL_NATIVE_PATH;
#else
    const std::filesystem::path native = "tavrel-native";
#endif
    TempDir config;
    // The TempDir lives until run returns, so the child's config folder exists for the whole run
    // and is removed afterwards. HOME points at the same folder.
    if (!env.contains("TAVREL_CONFIG")) env["TAVREL_CONFIG"] = (config.path() / "settings.ini").string();
    // The ROM and XDG config variables are removed unless the caller gives them.
    if (!env.contains("TAVREL_ROM")) env["TAVREL_ROM"] = "\x01unset";
    if (!env.contains("XDG_CONFIG_HOME")) env["XDG_CONFIG_HOME"] = "\x01unset";
    if (!env.contains("HOME")) env["HOME"] = config.path().string();
    return run(native, args, env);
}

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps the bytes unchanged, and any earlier content is truncated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace support
