#include <cstdio>
#include <string>
#include <vector>

#include "app/entry.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

namespace {

// The sanitizer build's leak check runs at exit, after SDL has unloaded the
// GL driver: blocks only the driver's globals held would be reported from a
// module the check can no longer name, which no suppression can match.
// Loaded for good, the driver keeps them reachable and its name known to the
// leak suppressions.
void keep_gl_driver_loaded() {
    for (const char* name : {"libGL.so.1", "libGLX.so.0", "libGLdispatch.so.0", "libglapi.so.0", "libGLX_mesa.so.0",
                             "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
}

}  // namespace
#endif

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
    keep_gl_driver_loaded();
#endif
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
