#include "services/ledger/entry_numbers.hpp"

#include <cstdint>
#include <random>

#include "util/uuid.hpp"

namespace qv::ledger {

namespace {

// A generator seeded from one random UUID (the system's randomness).
std::mt19937 entry_number_generator() {
    const std::string uuid = new_uuid_v4();
    std::seed_seq seed(uuid.begin(), uuid.end());
    return std::mt19937(seed);
}

}  // namespace

std::string new_entry_number(std::string_view prefix) {
    // Eight random hexadecimal digits, upper case (as the first eight of a
    // random UUID), from a generator of the thread's own seeded once: a
    // UUID per entry costs a call for fresh system randomness each time.
    thread_local std::mt19937 draw = entry_number_generator();
    const std::uint32_t bits = static_cast<std::uint32_t>(draw());
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(prefix);
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(bits >> shift) & 0xF]);
    return out;
}

}  // namespace qv::ledger
