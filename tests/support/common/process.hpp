#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace support {

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs a program with arguments and extra environment variables (a value of
// "\x01unset" removes the variable), waits for it and collects its output.
RunResult run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {});

// Runs tavrel-native. Unless the caller sets it, TAVREL_CONFIG points into a
// temporary folder and TAVREL_ROM is unset, so no test touches the real home.
RunResult run_native(const std::vector<std::string>& args, std::map<std::string, std::string> env = {});

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace support
