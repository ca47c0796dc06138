// The clear header of the sealed accountant files, read without the
// passphrase. Layout (offsets in bytes, N the manifest length):
//   0       16  magic: "QUORACCT-COPY-1\0" (copy) or "QUORACCT-CHGS-1\0" (changes)
//   16      4   N, unsigned 32-bit little-endian
//   20      N   manifest, compact UTF-8 JSON object
//   20+N    16  salt of the key derivation
//   36+N    12  AES-GCM nonce
//   48+N    P+16 ciphertext of the P payload bytes, then the tag
// The header (bytes 0 to 20+N as stored) is the associated data of the seal.
//
// Kept free of the service error type (plain results only) so that the fuzz
// build, whose library lacks std::expected, compiles it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::models {
struct Manifest;
struct ChangesManifest;
}  // namespace qv::models

namespace qv::accountant {

inline constexpr std::string_view kCopyMagic{"QUORACCT-COPY-1\0", 16};
inline constexpr std::string_view kChangesMagic{"QUORACCT-CHGS-1\0", 16};
inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kContainerNonceBytes = 12;
inline constexpr std::size_t kContainerTagBytes = 16;
// Magic, length, salt, nonce and tag: a file is never shorter than N + this.
inline constexpr std::uint64_t kContainerOverhead = 64;

// The pieces of a container, as views into the file's bytes.
struct ContainerParts {
    std::string_view header;    // bytes 0 .. 20+N
    std::string_view manifest;  // bytes 20 .. 20+N
    std::string_view salt;
    std::string_view nonce;
    std::string_view sealed;    // ciphertext and tag
};

enum class HeaderVerdict { Ok, NotOfKind, NewerFormat };

// Splits `bytes` when they begin with `magic` and hold at least N + 64 bytes
// (N + 64 worked out in 64 bits, so a damaged length never over-reads).
bool split_container(std::string_view bytes, std::string_view magic, ContainerParts& out);

// Reads the header of an accountant's copy / a changes file: NotOfKind for a
// short file, another magic, or a manifest that is not exactly its record (an
// object; keys in any order, unknown keys skipped, each key once, nothing but
// white space after it); NewerFormat when `format` is not 1 (manifest and
// parts are filled then).
HeaderVerdict read_copy_header(std::string_view bytes, models::Manifest& manifest, ContainerParts& parts);
HeaderVerdict read_changes_header(std::string_view bytes, models::ChangesManifest& manifest, ContainerParts& parts);

}  // namespace qv::accountant
