/*
 * Seals and opens the passphrase-protected files exchanged with an accountant. A file is laid out
 * as magic, four-byte manifest length, manifest JSON, salt, nonce, ciphertext and tag. The part up
 * to the manifest stays readable without the passphrase but is bound into the AES-256-GCM tag, so
 * a change to it makes opening fail. Writing draws a new salt and nonce, derives the key from
 * passphrase and salt, and encrypts into the file's buffer. Reading first sorts files by kind and
 * format from the header, then derives the same key and decrypts.
 */
#include "services/accountant/container.hpp"

#include <climits>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "json/json.hpp"
#include "util/random_bytes.hpp"
#include "util/utf8.hpp"

namespace qv::accountant {

namespace {

// Lets unique_ptr free the OpenSSL context on every way out, the early failures of the long
// condition chains included.
struct ContainerCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using ContainerCtx = std::unique_ptr<EVP_CIPHER_CTX, ContainerCtxFree>;

const unsigned char* ubytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

constexpr std::string_view kNotCopyText = "That file is not an accountant's copy from Quorvane.";
constexpr std::string_view kNotChangesText = "That file is not an accountant's changes file from Quorvane.";
constexpr std::string_view kFieldKeyPrefix = "Failed to derive key: ";

// Writes the lowest byte first, whatever the machine's byte order: 300 (0x12C) becomes 2C 01 00
// 00.
void append_length(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

}  // namespace

Status check_new_passphrase(std::string_view passphrase) {
    // Counts code points, not bytes, so a letter that takes two bytes in UTF-8 counts once.
    if (util::count_code_points(passphrase) >= kMinPassphraseChars) return {};
    return fail(AppError::validation(
        fmt::format("The passphrase needs at least {} characters — this file may travel over the internet, and the "
                    "passphrase is its only lock.",
                    kMinPassphraseChars)));
}

std::expected<crypto::FieldKey, std::string> derive_passphrase_key(std::string_view passphrase,
                                                                   std::string_view salt) {
    auto key = crypto::derive_field_key(passphrase, salt);
    if (key) return key;
    std::string_view reason = key.error();
    // Swaps the lower layer's opening words for this one's, so the message does not say twice that
    // the derivation failed: "Failed to derive key: X" becomes "Could not derive the key: X". Text
    // without that opening is kept whole.
    if (reason.starts_with(kFieldKeyPrefix)) reason.remove_prefix(kFieldKeyPrefix.size());
    return std::unexpected(fmt::format("Could not derive the key: {}", reason));
}

namespace {

// Seals `payload` into `dest` (payload.size() + 16 bytes: ciphertext, then tag).
bool seal_into(const crypto::FieldKey& key, std::string_view nonce, std::string_view payload, std::string_view aad,
               unsigned char* dest) {
    // OpenSSL takes lengths as int, so larger sizes must be turned away before the casts below.
    if (nonce.size() != kContainerNonceBytes || payload.size() > static_cast<std::size_t>(INT_MAX) ||
        aad.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    ContainerCtx ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    // The order of the chain is fixed by OpenSSL: cipher first, then nonce length, then key and
    // nonce, then the additional data (null output), then the payload, and the tag only after the
    // final call. The first failing step stops the rest. For an empty payload n still holds the
    // length of the additional data, so the final call must use offset 0 and not n.
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kContainerNonceBytes), nullptr) ==
               1 &&
           EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), ubytes(nonce)) == 1 &&
           (aad.empty() || EVP_EncryptUpdate(ctx.get(), nullptr, &n, ubytes(aad), static_cast<int>(aad.size())) == 1) &&
           (payload.empty() ||
            EVP_EncryptUpdate(ctx.get(), dest, &n, ubytes(payload), static_cast<int>(payload.size())) == 1) &&
           EVP_EncryptFinal_ex(ctx.get(), dest + (payload.empty() ? 0 : n), &tail) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kContainerTagBytes),
                               dest + payload.size()) == 1;
}

}  // namespace

std::expected<std::string, std::monostate> seal_payload(const crypto::FieldKey& key, std::string_view nonce,
                                                        std::string_view payload, std::string_view aad) {
    // Sized for the ciphertext, which in GCM is as long as the payload, plus the tag: 100 bytes of
    // payload give 100 + 16 = 116.
    std::string out(payload.size() + kContainerTagBytes, '\0');
    if (!seal_into(key, nonce, payload, aad, reinterpret_cast<unsigned char*>(out.data()))) {
        return std::unexpected(std::monostate{});
    }
    return out;
}

std::expected<std::string, std::monostate> open_payload(const crypto::FieldKey& key, std::string_view nonce,
                                                        std::string_view sealed, std::string_view aad) {
    // The lower bound on the size keeps the subtraction below from wrapping around. A sealed text
    // of exactly the tag's length is valid and opens to an empty payload.
    if (nonce.size() != kContainerNonceBytes || sealed.size() < kContainerTagBytes ||
        sealed.size() > static_cast<std::size_t>(INT_MAX) || aad.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::unexpected(std::monostate{});
    }
    const std::size_t plain_len = sealed.size() - kContainerTagBytes;
    std::string plain(plain_len, '\0');
    // The tag is handed to OpenSSL through a writable copy.
    std::array<unsigned char, kContainerTagBytes> tag{};
    std::memcpy(tag.data(), sealed.data() + plain_len, kContainerTagBytes);
    ContainerCtx ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // Mirrors seal_into, with the tag handed over before the final call, since that call is what
    // compares it. Until it succeeds the bytes in plain are unverified.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kContainerNonceBytes), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), ubytes(nonce)) == 1 &&
        (aad.empty() || EVP_DecryptUpdate(ctx.get(), nullptr, &n, ubytes(aad), static_cast<int>(aad.size())) == 1) &&
        (plain_len == 0 ||
         EVP_DecryptUpdate(ctx.get(), out, &n, ubytes(sealed), static_cast<int>(plain_len)) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kContainerTagBytes), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + (plain_len == 0 ? 0 : n), &tail) == 1;
    if (!ok) {
        // The update step may already have written decrypted bytes when the tag turns out not to
        // match, so they are wiped rather than left in freed memory.
        crypto::wipe(plain);
        return std::unexpected(std::monostate{});
    }
    return plain;
}

Result<CopyHeader> copy_file_container(std::string_view bytes) {
    CopyHeader view;
    // The format number quoted below comes from the manifest, so read_copy_header has to fill it
    // in for the NewerFormat verdict too. A wrong kind of file is a validation error, a newer
    // format a business-rule one.
    switch (read_copy_header(bytes, view.manifest, view.parts)) {
        case HeaderVerdict::Ok: return view;
        case HeaderVerdict::NotOfKind: return fail(AppError::validation(std::string(kNotCopyText)));
        case HeaderVerdict::NewerFormat: break;
    }
    return fail(AppError::business_rule(
        fmt::format("This copy uses format {} of the accountant's-copy file, which this app does not read. Update "
                    "Quorvane, then open it again.",
                    view.manifest.format)));
}

Result<ChangesHeader> changes_file_container(std::string_view bytes) {
    ChangesHeader view;
    // Same three verdicts as for a copy, but the message for a newer format quotes no number.
    switch (read_changes_header(bytes, view.manifest, view.parts)) {
        case HeaderVerdict::Ok: return view;
        case HeaderVerdict::NotOfKind: return fail(AppError::validation(std::string(kNotChangesText)));
        case HeaderVerdict::NewerFormat: break;
    }
    return fail(AppError::business_rule("This changes file is from a newer Quorvane. Update, then import it again."));
}

std::expected<std::string, std::string> seal_container(std::string_view magic, std::string_view manifest_json,
                                                       std::string_view payload, std::string_view passphrase) {
    // The length field has 32 bits; a longer manifest would be cut by the cast and the file could
    // not be split again.
    if (manifest_json.size() > UINT32_MAX) return std::unexpected(std::string("Encryption failed."));
    std::string out;
    out.reserve(payload.size() + manifest_json.size() + kContainerOverhead);
    out.append(magic);
    append_length(out, static_cast<std::uint32_t>(manifest_json.size()));
    out.append(manifest_json);
    // A copy taken at this point, because it must hold exactly magic, length and manifest while
    // out goes on growing. open_container has to pass the same bytes as parts.header, or the tag
    // won't match.
    const std::string aad = out;
    // Drawn anew for each file, so the same passphrase gives a different key each time and no pair
    // of key and nonce is used again. Both are stored unencrypted, since the reader needs them to
    // derive the key and decrypt.
    std::array<char, kSaltBytes + kContainerNonceBytes> fresh{};
    if (!util::random_bytes(fresh.data(), kSaltBytes) ||
        !util::random_bytes(fresh.data() + kSaltBytes, kContainerNonceBytes)) {
        return std::unexpected(std::string("Encryption failed."));
    }
    // These views point into fresh and not into out, so they stay valid when out is resized below.
    const std::string_view salt(fresh.data(), kSaltBytes);
    const std::string_view nonce(fresh.data() + kSaltBytes, kContainerNonceBytes);
    auto key = derive_passphrase_key(passphrase, salt);
    if (!key) return std::unexpected(std::move(key.error()));
    out.append(salt);
    out.append(nonce);
    // The ciphertext and tag go straight into the file's buffer: one
    // allocation at the final size, no second copy of a large payload.
    const std::size_t at = out.size();
    out.resize(at + payload.size() + kContainerTagBytes);
    // The write position is taken from out.data() after the resize, as a resize may move the
    // buffer.
    if (!seal_into(*key, nonce, payload, aad, reinterpret_cast<unsigned char*>(out.data()) + at)) {
        return std::unexpected(std::string("Encryption failed."));
    }
    return out;
}

std::expected<std::string, std::string> write_copy_container(const models::Manifest& manifest,
                                                             std::string_view payload, std::string_view passphrase) {
    // The magic is part of the authenticated header, so a copy relabelled as a changes file, or
    // the reverse, does not open.
    return seal_container(kCopyMagic, json::write(manifest), payload, passphrase);
}

std::expected<std::string, std::string> write_changes_container(const models::ChangesManifest& manifest,
                                                                std::string_view payload,
                                                                std::string_view passphrase) {
    return seal_container(kChangesMagic, json::write(manifest), payload, passphrase);
}

std::expected<std::string, std::optional<std::string>> open_container(const ContainerParts& parts,
                                                                      std::string_view passphrase) {
    auto key = derive_passphrase_key(passphrase, parts.salt);
    // Two failures are told apart by the optional: a text means the key could not be derived, an
    // empty one means the tag did not match. A wrong passphrase and altered bytes look the same in
    // the second case.
    if (!key) return std::unexpected(std::optional<std::string>(std::move(key.error())));
    auto plain = open_payload(*key, parts.nonce, parts.sealed, parts.header);
    if (!plain) return std::unexpected(std::optional<std::string>());
    return std::move(*plain);
}

}  // namespace qv::accountant
