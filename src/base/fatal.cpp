/*
 * Writes the message and a newline to standard error, flushes it, then aborts.
 */
#include "base/fatal.hpp"

#include <cstdio>
#include <cstdlib>

void fatal(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}
