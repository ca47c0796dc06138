// Bytes from the operating system's cryptographic random source (getrandom),
// for salts, nonces and tokens. Safe on any thread; keeps no state.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace qv::util {

// Fills `n` bytes at `out`; fails with the system's reason.
std::expected<void, std::string> random_bytes(void* out, std::size_t n);

}  // namespace qv::util
