/*
 * Sets environment variables for a scope. The constructor records each variable's earlier value,
 * or its absence, before applying the new one. The destructor puts every recorded value back.
 */
#include "support/common/scoped_env.hpp"

#include <cstdlib>

namespace support {
namespace {

void set(const std::string& name, const std::optional<std::string>& value) {
    // A value overwrites any existing variable, and nullopt unsets it.
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}

}  // namespace

ScopedEnv::ScopedEnv(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
        // getenv's pointer may not survive the set below, so the value is copied into saved_
        // first.
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        set(name, value);
    }
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) set(name, value);
}

}  // namespace support
