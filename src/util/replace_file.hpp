#pragma once
// Whole-file writes that never leave a half-written file behind.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

namespace qv::util {

struct ReplaceFileOptions {
    // Mode of a new file. The umask applies unless `exact_mode` is set (keys
    // and private profiles must be 0600 whatever the umask says). Without
    // `exact_mode`, an existing regular file at the target keeps its own
    // permission bits.
    mode_t mode = 0666;
    bool exact_mode = false;
    // The temporary file. Empty: a name of this write's own beside the target
    // ("{target}.{pid}-{n}.part"), so two writers never share one. A given
    // name is removed first if a crashed run left it.
    std::filesystem::path temp;
    // Tests only: fail the write with this errno once half of the bytes are in
    // the temporary file.
    int inject_write_error = 0;
};

// Writes `bytes` to a temporary file in the target's folder, flushes it to
// disk and renames it over `target`, so a reader sees the old file or the
// whole new one. On failure `target` is as it was, the temporary file is
// removed and the errno is answered. The temporary file is opened without
// following a link, so a planted link cannot redirect the write.
std::expected<void, int> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                      const ReplaceFileOptions& options = {});
std::expected<void, int> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                      const ReplaceFileOptions& options = {});

}  // namespace qv::util
