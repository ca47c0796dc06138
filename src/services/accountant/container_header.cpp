/*
 * Splits a sealed accountant file into views and judges its clear manifest without the passphrase.
 * Both public readers run through one template and differ only in magic and manifest type: the
 * split comes first, then the object check, the JSON read and the format number. The views point
 * into the caller's bytes, which must outlive them.
 */
#include "services/accountant/container_header.hpp"

#include <string>

#include "json/codec.hpp"
#include "json/io.hpp"
#include "models/accountant/accountant_files.hpp"

namespace qv::accountant {

namespace {

constexpr std::size_t kHeaderFixedBytes = 20;

// The manifest must be an object: the reader's array form is no manifest.
bool starts_as_object(std::string_view text) {
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '{';
    }
    // An empty or all-blank manifest, as with N = 0, ends here and is refused.
    return false;
}

template <class M>
HeaderVerdict read_header_of(std::string_view bytes, std::string_view magic, M& manifest, ContainerParts& parts) {
    if (!split_container(bytes, magic, parts)) return HeaderVerdict::NotOfKind;
    if (!starts_as_object(parts.manifest)) return HeaderVerdict::NotOfKind;
    M read{};
    std::string error;
    if (!json::detail::read_from_text(parts.manifest, json::codec_ops<M>, &read, error)) {
        return HeaderVerdict::NotOfKind;
    }
    // Moved only after a complete parse, so NotOfKind leaves `manifest` as the caller passed it,
    // though `parts` may already be filled.
    manifest = std::move(read);
    return manifest.format == 1 ? HeaderVerdict::Ok : HeaderVerdict::NewerFormat;
}

}  // namespace

bool split_container(std::string_view bytes, std::string_view magic, ContainerParts& out) {
    if (bytes.size() < kHeaderFixedBytes || bytes.substr(0, magic.size()) != magic) return false;
    // Read as unsigned so that bytes from 128 up are not sign-extended; 2C 01 00 00 gives 44 + 256
    // = 300.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 16;
    const std::uint64_t n = static_cast<std::uint64_t>(p[0]) | (static_cast<std::uint64_t>(p[1]) << 8) |
                            (static_cast<std::uint64_t>(p[2]) << 16) | (static_cast<std::uint64_t>(p[3]) << 24);
    // With N = 100 the file needs 164 bytes; exactly 164 leaves `sealed` 16 bytes, the tag of an
    // empty payload.
    if (static_cast<std::uint64_t>(bytes.size()) < n + kContainerOverhead) return false;
    const std::size_t len = static_cast<std::size_t>(n);
    out.header = bytes.substr(0, kHeaderFixedBytes + len);
    out.manifest = bytes.substr(kHeaderFixedBytes, len);
    out.salt = bytes.substr(kHeaderFixedBytes + len, kSaltBytes);
    out.nonce = bytes.substr(kHeaderFixedBytes + len + kSaltBytes, kContainerNonceBytes);
    out.sealed = bytes.substr(kHeaderFixedBytes + len + kSaltBytes + kContainerNonceBytes);
    return true;
}

HeaderVerdict read_copy_header(std::string_view bytes, models::Manifest& manifest, ContainerParts& parts) {
    return read_header_of(bytes, kCopyMagic, manifest, parts);
}

HeaderVerdict read_changes_header(std::string_view bytes, models::ChangesManifest& manifest, ContainerParts& parts) {
    return read_header_of(bytes, kChangesMagic, manifest, parts);
}

}  // namespace qv::accountant
