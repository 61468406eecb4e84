// Writes a synthetic cartridge image to a file, so the executable can be run on it.
//
//   tavrel-testcart OUT.bin [PRESET...] [--region us|eu|jp]
//   tavrel-testcart --list

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace {

// Prints both usage forms to standard error and returns 2, the status for every argument mistake;
// failures while building or writing return 1 instead.
int usage() {
    std::fputs("usage: tavrel-testcart OUT.bin [PRESET...] [--region us|eu|jp]\n"
               "       tavrel-testcart --list\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --list counts only as the sole argument; anywhere else it starts with "-" and is rejected as
    // an unknown option below.
    if (args.size() == 1 && args[0] == "--list") {
        for (const auto* p : support::presets()) std::printf("%s\t%s\n", p->name.c_str(), p->description.c_str());
        return 0;
    }
    std::string out;
    std::vector<std::string> names;
    support::Release release = support::Release::us;
    // The first non-option argument is the output path and every later one is a preset name, kept
    // in order; --region may appear anywhere, the last one wins, and the default is us.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--region") {
            // --region with nothing after it is a usage error, as is any region other than the
            // three names.
            if (++i == args.size()) return usage();
            if (args[i] == "us") release = support::Release::us;
            else if (args[i] == "eu") release = support::Release::eu;
            else if (args[i] == "jp") release = support::Release::jp;
            else return usage();
        } else if (args[i].starts_with("-")) {
            return usage();
        } else if (out.empty()) {
            out = args[i];
        } else {
            names.push_back(args[i]);
        }
    }
    // No output path, including no arguments at all, is a usage error.
    if (out.empty()) return usage();
    // Preset clashes and unknown preset names surface as exceptions from the builder; they are
    // reported with the exception text and status 1.
    try {
        support::Cartridge cart;
        // Presets are applied in command-line order, and the region only affects the final image()
        // call.
        for (const auto& name : names) cart.preset(name);
        const auto image = cart.image(release);
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // If the file could not be opened or a write failed, the stream stays failed, and flush
        // then tests false.
        if (!file.flush()) {
            std::fprintf(stderr, "tavrel-testcart: could not write %s\n", out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-testcart: %s\n", e.what());
        return 1;
    }
    return 0;
}
