// Reading a local file the front end names, bounded: only a regular file,
// only up to a size limit, and only the bytes measured when it was opened
// (a device or a pipe never makes the program read without end).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace qv::files {

// The largest file read_file_base64 hands to the front end: 25 MB.
inline constexpr std::uint64_t kMaxReadFileBytes = 25ull * 1024 * 1024;

// The bytes of the regular file at `path`. Failures, as text: the operating
// system's ("No such file or directory"), "not a regular file" (a folder,
// a FIFO, a device ...), "the file is larger than {limit_mb} MB".
std::expected<std::vector<std::uint8_t>, std::string> read_regular_file(const std::string& path,
                                                                         std::uint64_t max_bytes);

}  // namespace qv::files
