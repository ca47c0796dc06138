/*
 * Closes and reopens the books of a test company and checks the stored close date, the audit row a
 * change leaves and the words of each refusal. A close may repeat or advance the date but not move
 * it back, while a reopen may set it earlier, later or to none. The period guard is asked on the
 * same company, so its answer follows from the date the tests stored.
 */
#include <gtest/gtest.h>

#include "services/ledger/period_close.hpp"
#include "services/ledger/period_guard.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::LedgerCompany;

namespace {

// Joins the newest audit row into one string. In SQL a NULL in any part makes the whole result
// NULL, so an empty side has to be stored as text, as the null inside the JSON is.
std::string last_audit(LedgerCompany& co) {
    return co.scalar_text(
        "SELECT table_name || ' ' || record_id || ' ' || action || ' ' || old_values || ' ' || new_values "
        "FROM audit_log ORDER BY id DESC LIMIT 1");
}

}  // namespace

TEST(PeriodClose, CloseAndReopenRulesWithTheirAuditRows) {
    LedgerCompany co;
    EXPECT_FALSE(ledger::load_period_closed_through(co.db()));
    ASSERT_TRUE(ledger::close_books_through(co.db(), "2025-03-31"));
    EXPECT_EQ(last_audit(co), R"(company_settings 1 UPDATE {"period_closed_through":null} {"period_closed_through":"2025-03-31"})");

    ASSERT_TRUE(ledger::close_books_through(co.db(), "2025-03-31"));  // the same date again
    EXPECT_EQ(last_audit(co), R"(company_settings 1 UPDATE {"period_closed_through":"2025-03-31"} {"period_closed_through":"2025-03-31"})");
    // Closing through the same date is accepted and logged again, so there are two rows although
    // the date changed once.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 2);

    auto back = ledger::close_books_through(co.db(), "2025-02-28");
    ASSERT_FALSE(back);
    EXPECT_EQ(format_app_error(back.error()),
              "Validation error: The books are already closed through 2025-03-31. To move the close date back to "
              "2025-02-28, reopen the period instead — that is a deliberate, logged action.");
    // The refused move back leaves no audit row.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 2);

    ASSERT_TRUE(ledger::reopen_books_through(co.db(), std::string("2025-06-30")));  // reopen can move forward
    EXPECT_EQ(ledger::load_period_closed_through(co.db()), "2025-06-30");
    ASSERT_TRUE(ledger::reopen_books_through(co.db(), std::string("2025-02-28")));
    // No date at all opens every period, which is why a document dated 1900 passes the guard
    // below.
    ASSERT_TRUE(ledger::reopen_books_through(co.db(), std::nullopt));
    EXPECT_FALSE(ledger::load_period_closed_through(co.db()));
    EXPECT_EQ(last_audit(co), R"(company_settings 1 UPDATE {"period_closed_through":"2025-02-28"} {"period_closed_through":null})");
    EXPECT_TRUE(ledger::ensure_open_period(co.db(), "1900-01-01", "a bill"));
}

TEST(PeriodClose, DateChecks) {
    LedgerCompany co;
    struct Case {
        const char* date;
        const char* message;
    };
    // The cases follow the order of the checks: blank text, then the shape, then whether the day
    // exists. Month 13 and February 30 have the right shape and fail only at the last.
    const Case cases[] = {
        {"  ", "Close-through date cannot be empty"},
        {"2025/03/31", "Close-through date must be in YYYY-MM-DD format"},
        {"2025-13-01", "Close-through date must be a valid date in YYYY-MM-DD format"},
        {"2026-02-30", "Close-through date must be a valid date in YYYY-MM-DD format"},
    };
    for (const auto& c : cases) {
        auto r = ledger::close_books_through(co.db(), c.date);
        ASSERT_FALSE(r) << c.date;
        EXPECT_EQ(r.error().message(), c.message);
    }
    // 2025 is not a leap year. The check is the one used for closing, with the field's name
    // changed in the message.
    auto reopen = ledger::reopen_books_through(co.db(), std::string("2025-02-29"));
    ASSERT_FALSE(reopen);
    EXPECT_EQ(reopen.error().message(), "Reopen-through date must be a valid date in YYYY-MM-DD format");
    EXPECT_FALSE(ledger::load_period_closed_through(co.db()));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST(PeriodGuard, EmptyStoredDateCountsAsOpen) {
    LedgerCompany co;
    // close_books_through refuses a blank date, so the test helper is used to store the empty
    // text.
    co.close_through("");
    EXPECT_FALSE(ledger::load_period_closed_through(co.db()));
    EXPECT_TRUE(ledger::ensure_open_period(co.db(), "2000-01-01", "a bill"));
    EXPECT_EQ(ledger::closed_period_action(std::string("refund")), "a refund for a voided document");
    // An unknown source type falls back to the general wording instead of failing.
    EXPECT_EQ(ledger::closed_period_action(std::string("made_up")), "a journal entry");
}
