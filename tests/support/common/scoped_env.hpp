#pragma once

#include <map>
#include <optional>
#include <string>

namespace support {

// Sets (or, for nullopt, unsets) environment variables for the test process
// and restores their earlier values on destruction.
class ScopedEnv {
public:
    explicit ScopedEnv(const std::map<std::string, std::optional<std::string>>& values);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace support
