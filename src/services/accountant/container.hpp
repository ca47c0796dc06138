// The sealed accountant file container: header readers with the user's
// texts, the passphrase key, sealing and opening of the payload, and the
// passphrase rule of new files. Pure functions of byte buffers in memory: no
// database, no file, no state; safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app_error.hpp"
#include "models/accountant/accountant_files.hpp"
#include "services/accountant/container_header.hpp"
#include "services/crypto/field_key.hpp"

namespace qv::accountant {

// A read header: the manifest and views into the file bytes, valid while
// those bytes stay in memory.
template <class M>
struct HeaderView {
    M manifest;
    ContainerParts parts;
    std::size_t header_length() const { return parts.header.size(); }
};
using CopyHeader = HeaderView<models::Manifest>;
using ChangesHeader = HeaderView<models::ChangesManifest>;

inline constexpr std::size_t kMinPassphraseChars = 12;

// Validation "The passphrase needs at least 12 characters — …" when the text
// has fewer than 12 code points. Readers never apply it.
Status check_new_passphrase(std::string_view passphrase);

// Argon2id (0x13, 19456 KiB, 2 passes, 1 lane, 32 bytes) over the
// passphrase's bytes and the 16-byte salt. "Could not derive the key: {}".
std::expected<crypto::FieldKey, std::string> derive_passphrase_key(std::string_view passphrase,
                                                                   std::string_view salt);

// AES-256-GCM: ciphertext then the 16-byte tag. Bare failures: a sealing
// fault, or a tag that does not verify (wrong key, altered header or bytes).
std::expected<std::string, std::monostate> seal_payload(const crypto::FieldKey& key, std::string_view nonce,
                                                        std::string_view payload, std::string_view aad);
std::expected<std::string, std::monostate> open_payload(const crypto::FieldKey& key, std::string_view nonce,
                                                        std::string_view sealed, std::string_view aad);

// The header readers with the texts of each kind: Validation "That file is
// not an accountant's copy from Quorvane." / "… changes file …"; BusinessRule
// for a format other than 1.
Result<CopyHeader> copy_file_container(std::string_view bytes);
Result<ChangesHeader> changes_file_container(std::string_view bytes);

// The whole file of a kind: magic, length, manifest JSON, fresh salt and
// nonce (salt drawn first), ciphertext and tag, allocated once at its final
// size. Plain messages: "Could not derive the key: {}", "Encryption failed.".
std::expected<std::string, std::string> seal_container(std::string_view magic, std::string_view manifest_json,
                                                       std::string_view payload, std::string_view passphrase);
std::expected<std::string, std::string> write_copy_container(const models::Manifest& manifest,
                                                             std::string_view payload, std::string_view passphrase);
std::expected<std::string, std::string> write_changes_container(const models::ChangesManifest& manifest,
                                                                std::string_view payload,
                                                                std::string_view passphrase);

// Derives the key from the passphrase and the header's salt and opens the
// sealed bytes with the header as associated data. Error: the derivation's
// message, or none (std::nullopt inside) when the tag does not verify.
std::expected<std::string, std::optional<std::string>> open_container(const ContainerParts& parts,
                                                                      std::string_view passphrase);

}  // namespace qv::accountant
