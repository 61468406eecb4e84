#pragma once

#include <cstdint>

namespace art_pack::source {

// Whether a ZIP archive's directory records more than `limit` entries, read
// before the ZIP reader sees the archive: the reader allocates for every
// entry a directory claims, and for every end-of-directory record it finds,
// before the count can be asked. Looks at each end-of-directory record in the
// archive's last 64 KiB (with its ZIP64 form), at the counts it claims and at
// the entry headers its directory really holds (16-bit counts wrap). Headers
// walked over all records are capped at four times `limit`; more also counts
// as too many. An archive it cannot make sense of is left to the ZIP reader.
bool exceeds_entry_count(int fd, std::uint64_t file_size, std::uint64_t limit);

}  // namespace art_pack::source
