/*
 * Writes a frame as a PPM under the build's test output folder, in a "golden" subfolder created on
 * demand. Each failing step returns an error naming the path.
 */
#include "support/video/golden.hpp"

#include <fstream>
#include <system_error>

#include "base/try.hpp"

namespace support {

Result<std::filesystem::path> write_golden(const render::Frame& frame, std::string_view name) {
    const std::filesystem::path dir = std::filesystem::path(TAVREL_TEST_OUTPUT_DIR) / "golden";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return fail(fmt::format("{}: {}", dir.string(), error.message()));
    const std::filesystem::path path = dir / (std::string(name) + ".ppm");
    // Truncating replaces any picture an earlier run left under the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(fmt::format("{}: cannot open", path.string()));
    TRY(frame.write_ppm(out));
    // The flush is checked so that a failed write is reported before the path is returned.
    if (!out.flush()) return fail(fmt::format("{}: cannot write", path.string()));
    return path;
}

}  // namespace support
