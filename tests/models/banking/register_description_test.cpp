/*
 * Checks how a register line's description is split into entry type, check number, payee and memo,
 * by running the parser over a table of texts and comparing all four optional parts.
 */
#include "models/banking/register_description.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qv::banking::parse_register_description;
using Opt = std::optional<std::string>;

struct Case {
    const char* text;
    Opt type, check, payee, memo;
};

TEST(RegisterDescription, ParsesEachPart) {
    // The bytes E2 80 94 are an em dash in UTF-8, and the space after them also ends the hex
    // escape, which would otherwise swallow the C of Client. Parentheses give a memo just at the
    // end of the text, so "12 (void?) later" stays whole as the check number. Empty ones give no
    // memo rather than an empty string.
    const Case cases[] = {
        {"Check #1042 \xE2\x80\x94 Acme Supply (office chairs)", "check", "1042", "Acme Supply", "office chairs"},
        {"Transfer out", "transfer", {}, {}, {}},
        {"Transfer", "transfer", {}, {}, {}},
        {"Transfer in \xE2\x80\x94 Savings", "transfer_in", {}, "Savings", {}},
        {"Checkbook reorder", {}, {}, {}, {}},
        {"Deposit ()", "deposit", {}, {}, {}},
        {"Deposit \xE2\x80\x94  Client A  ", "deposit", {}, "Client A", {}},
        {"Withdrawal (ATM (corner))", "withdrawal", {}, {}, "corner)"},
        {"Check # 77 ", "check", "77", {}, {}},
        {"Check #", "check", {}, {}, {}},
        {"Check #12 (void?) later", "check", "12 (void?) later", {}, {}},
        {"deposit", {}, {}, {}, {}},
        {"", {}, {}, {}, {}},
        {"Rent \xE2\x80\x94 Landlord (May)", {}, {}, {}, {}},
        {"Transfer outgoing", "transfer", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = parse_register_description(c.text);
        EXPECT_EQ(p.entry_type, c.type);
        EXPECT_EQ(p.check_number, c.check);
        EXPECT_EQ(p.payee, c.payee);
        EXPECT_EQ(p.memo, c.memo);
    }
}

}  // namespace
