// Drawn entry numbers: the prefix and eight upper-case hexadecimal digits,
// different from draw to draw and from thread to thread.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/ledger/entry_numbers.hpp"

namespace qv::ledger {
namespace {

bool entry_number_digits(std::string_view s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

TEST(EntryNumbers, PrefixAndEightHexDigitsDrawnAnewEachTime) {
    for (const char* prefix : {"JE-", "", "REV-"}) {
        std::set<std::string> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::string n = new_entry_number(prefix);
            ASSERT_TRUE(n.starts_with(prefix)) << n;
            ASSERT_TRUE(entry_number_digits(std::string_view(n).substr(std::string_view(prefix).size()))) << n;
            seen.insert(n);
        }
        // 2,000 draws of 32 bits: a repeat is a one-in-a-thousand chance.
        EXPECT_GE(seen.size(), 1998u) << prefix;
    }
    // Each thread draws its own sequence.
    std::vector<std::string> firsts(4);
    std::vector<std::thread> threads;
    for (auto& f : firsts) threads.emplace_back([&f] { f = new_entry_number("JE-"); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(firsts.begin(), firsts.end()).size(), firsts.size());
}

TEST(EntryNumbers, AMadeNumberIsToldFromAPersonsOwn) {
    for (const char* prefix : {"JE-", "BC-", "REV-", "PR-"})
        EXPECT_TRUE(is_made_entry_number(new_entry_number(prefix))) << prefix;
    const std::pair<const char*, bool> cases[] = {
        {"JE-MJ4K2L1Q", true}, {"JE-1A2B3C4D", true}, {"ACC-0F0F0F0F", true},
        {"JE-1001", false},    {"ADJ-12", false},     {"M-1", false},   {"1043", false},
        {"DEP-1000", false},   {"je-1a2b3c4d", false}, {"BIG-1A2B3C4G", false}, {"", false},
    };
    for (const auto& [number, made] : cases) EXPECT_EQ(is_made_entry_number(number), made) << number;
}

}  // namespace
}  // namespace qv::ledger
