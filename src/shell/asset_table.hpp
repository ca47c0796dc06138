// The table of embedded front-end assets. The build compresses every file of
// the built front end with Brotli, puts the compressed bytes one after another
// into one blob that the program embeds, and generates this table of where
// each file lies in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qv::shell {

struct EmbeddedAsset {
    std::string_view path;        // absolute key, e.g. "/index.html", "/assets/index-abc123.js"
    std::uint32_t offset;         // of the compressed bytes in the blob
    std::uint32_t compressed_size;
    std::uint32_t size;           // decompressed size in bytes
};

// Every asset, sorted by path (byte order), so a lookup is a binary search.
std::span<const EmbeddedAsset> embedded_assets();

// The compressed bytes of `asset`.
std::span<const std::uint8_t> embedded_bytes(const EmbeddedAsset& asset);

// The SHA-256 digest of every script asset as a CSP source ("'sha256-{base64}'"),
// in path order.
std::span<const std::string_view> embedded_script_digests();

}  // namespace qv::shell
