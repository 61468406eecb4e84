#include <cstdio>
#include <string>
#include <vector>

#include "app/entry.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    auto result = run_within_memory(args);
    if (!result) {
        std::string line = "error: " + result.error() + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return 1;
    }
    return 0;
}
