// The 32-byte key that seals stored values, and its derivation.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace qv::crypto {

// A derived key. Its bytes are wiped when the object goes away, so copies
// leave no key material behind in freed memory.
struct FieldKey {
    std::array<std::uint8_t, 32> bytes{};

    FieldKey() = default;
    FieldKey(const FieldKey&) = default;
    FieldKey& operator=(const FieldKey&) = default;
    ~FieldKey();
};

// Argon2id (version 0x13), 19456 KiB of memory, 2 passes, 1 lane, over the
// password's bytes and the salt's bytes, exactly as given. Takes tens of
// milliseconds. A salt shorter than 8 bytes, or any other rejection by
// Argon2, gives "Failed to derive key: {reason}".
std::expected<FieldKey, std::string> derive_field_key(std::string_view password, std::string_view salt);

// Overwrites `n` bytes at `p` in a way the compiler cannot drop.
void wipe(void* p, std::size_t n);
void wipe(std::string& s);

}  // namespace qv::crypto
