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

bool is_made_entry_number(std::string_view number) {
    const auto dash = number.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view prefix = number.substr(0, dash), rest = number.substr(dash + 1);
    const auto all = [](std::string_view s, auto pred) {
        for (char ch : s)
            if (!pred(ch)) return false;
        return !s.empty();
    };
    const auto upper = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
    const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    const auto hex = [&](char ch) { return digit(ch) || (ch >= 'A' && ch <= 'F'); };
    const auto alnum = [&](char ch) { return digit(ch) || upper(ch); };
    if (prefix.size() >= 2 && prefix.size() <= 3 && all(prefix, upper) && rest.size() == 8 && all(rest, hex)) return true;
    return prefix == "JE" && (rest.size() == 8 || rest.size() == 9) && all(rest, alnum);
}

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
