// The check print settings and the next check number of a bank account.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/banking/check_printing.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/banking/check_numbers.hpp"
#include "support/register_books.hpp"

namespace qv::banking {
namespace {

TEST(CheckAlignmentStore, RangeRoundingAndOneRow) {
    test::RegisterBooks books;
    auto fresh = load_check_alignment(books.db());
    ASSERT_TRUE(fresh);
    // Loading before anything was stored succeeds with zero offsets and labels off, rather than
    // reporting a missing row.
    EXPECT_EQ(*fresh, (models::CheckAlignment{0, 0, false}));

    struct AlignCase {
        double right, down;
        const char* refusal;  // nullptr: stored
        double stored_right, stored_down;
    };
    // Offsets are kept to two decimals with halves rounded away from zero: 0.125 becomes 0.13 and
    // -0.125 becomes -0.13. Exactly 1.00 is still allowed. With both offsets out of range the
    // message for the right one wins. NaN needs its own case because comparisons such as "greater
    // than 1" are false for it.
    const std::vector<AlignCase> cases = {
        {1.0, -1.0, nullptr, 1.0, -1.0},
        {0.125, -0.125, nullptr, 0.13, -0.13},
        {1.01, 0, "Validation error: Move the printing right by at most 1.00 inch either way.", 0, 0},
        {0, -1.5, "Validation error: Move the printing down by at most 1.00 inch either way.", 0, 0},
        {2, 2, "Validation error: Move the printing right by at most 1.00 inch either way.", 0, 0},
        {std::nan(""), 0, "Validation error: Move the printing right by at most 1.00 inch either way.", 0, 0},
    };
    for (const auto& c : cases) {
        auto r = store_check_alignment(books.db(), {c.right, c.down, true});
        if (c.refusal) {
            ASSERT_FALSE(r) << c.right;
            EXPECT_EQ(format_app_error(r.error()), c.refusal);
            continue;
        }
        ASSERT_TRUE(r) << format_app_error(r.error());
        const models::CheckAlignment want{c.stored_right, c.stored_down, true};
        EXPECT_EQ(*r, want);
        // Loads again after the store, so the rounded value is checked in the database as well as
        // in the returned result.
        EXPECT_EQ(*load_check_alignment(books.db()), want);
    }
    // The refusals wrote nothing: the last stored value stays, in one row.
    EXPECT_EQ(*load_check_alignment(books.db()), (models::CheckAlignment{0.13, -0.13, true}));
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM check_print_settings"), 1);
    EXPECT_EQ(check_alignment_json({0.13, -0.5, false}), R"({"offset_right":0.13,"offset_down":-0.5,"print_labels":false})");
}

TEST(NextCheckNumber, ProposesAfterTheHighestUsedNumber) {
    test::RegisterBooks books;
    const auto a = std::to_string(books.bank_a);
    // The outer result says whether the lookup worked, the inner optional whether there is a
    // number to propose; "(none)" stands for an empty proposal.
    const auto next = [&] {
        auto r = next_check_number(books.db(), books.bank_a);
        EXPECT_TRUE(r);
        return r && *r ? **r : std::string("(none)");
    };
    EXPECT_EQ(next(), "(none)");
    // The payments below refer to bill 1 and the bill to vendor 1, so both go in first.
    books.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'V')");
    books.exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date) VALUES (1, 'B1', 1, "
               "'2026-01-01', '2026-01-31')");
    const auto bill_payment = [&](const std::string& ref, const std::string& method, const std::string& bank) {
        books.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
                   "bank_account_id) VALUES (1, '2026-01-02', 5, '" + method + "', '" + ref + "', " + bank + ")");
    };
    bill_payment("A100", "check", a);
    bill_payment("100-2", "check", a);
    bill_payment("-5", "check", a);
    // References that are not made of digits alone are passed over, including "100-2" and "-5", so
    // there is still nothing to count from.
    EXPECT_EQ(next(), "(none)");
    bill_payment("007", "check", a);
    bill_payment("7", "check", a);
    // Both references are the number 7, and the proposal keeps the three-digit width of "007",
    // giving "008" and not "8".
    EXPECT_EQ(next(), "008");
    bill_payment("1500", "ach", a);
    bill_payment("2500", "check", std::to_string(books.bank_b));
    // Neither 1500 nor 2500 counts: the first was not paid by check and the second belongs to
    // another bank account.
    EXPECT_EQ(next(), "008");
    // A check written in the register shares the number sequence with the bill payments, so 1042
    // overtakes 007.
    auto e = books.entry("check", 10, books.rent);
    e.reference = "1042";
    e.payee = "Smith";
    books.create(e);
    EXPECT_EQ(next(), "1043");
    // With no digits left in the description the register check drops out and the bill payments
    // decide again.
    books.exec("UPDATE journal_entries SET description = 'Check #' WHERE source_type = 'bank_register'");
    EXPECT_EQ(next(), "008");
    bill_payment("00099", "check", a);
    // 99 + 1 is 100, padded to the five digits of "00099".
    EXPECT_EQ(next(), "00100");
}

}  // namespace
}  // namespace qv::banking
