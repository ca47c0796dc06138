// The digest a backup carries: the SHA-256 of its bytes, kept beside it as
// "{file}.sha256", one line as sha256sum writes and checks it
// ("{64 hex digits}  {file name}\n"). Written when a backup has passed its
// check; compared before a backup is staged and before a staged one is
// applied, so a file changed after it was made is never restored silently.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qv::company_files {

// The refusal of a backup whose bytes no longer match its digest.
inline constexpr std::string_view kChangedBackup =
    "This backup does not match the digest saved beside it when it was made: its bytes have changed since, so it "
    "may not hold the books it was made from. Restore was cancelled and your current data is untouched. Choose "
    "another backup.";

// "{file}.sha256".
std::filesystem::path digest_path(const std::filesystem::path& file);

// The SHA-256 of the file's bytes (64 lower-case hex digits), read without
// following a link; the system's error when it cannot be read.
std::expected<std::string, std::error_code> file_sha256(const std::filesystem::path& file);

// Writes `hex` as the digest of `file` beside it, replacing one there
// (written whole and flushed). The failure is the system's text.
std::expected<void, std::string> write_digest(const std::filesystem::path& file, const std::string& hex);

// Digests `file` and writes the result beside it; answers the digest.
std::expected<std::string, std::string> seal_backup(const std::filesystem::path& file);

// The digest recorded beside `file`: none when no regular file is there;
// "" when one is there but does not start with 64 hex digits (of either
// case; answered in lower case).
std::optional<std::string> recorded_digest(const std::filesystem::path& file);

// Removes the digest beside `file`, if any; a failure is ignored.
void remove_digest(const std::filesystem::path& file);

// How `file` compares with the digest recorded beside it.
enum class DigestCheck { Matches, NotRecorded, Differs, Unreadable };
DigestCheck check_recorded_digest(const std::filesystem::path& file);

}  // namespace qv::company_files
