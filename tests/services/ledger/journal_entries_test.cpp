/*
 * Checks what may still be changed on a posted entry, depending on its date, its bank
 * reconciliation and the source that posted it. It also covers the exchange rates a document may
 * post with, and the audit user, which belongs to a scope and a thread. Each ledger test opens its
 * own company, posts small balanced entries through one helper, and sets up closings,
 * reconciliations or drafts directly before trying the edit or reversal. Refusals are matched on
 * their wording, because that tells which rule answered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "services/audit/audit_log.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "services/audit/row_audit.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::entry;
using qv::test::LedgerCompany;
using qv::test::line;

namespace {

// Posts 20 from sales to checking, dated 2025-03-10. The source type is the part that varies: left
// out, the entry is a manual one, and otherwise it names what generated the entry, on which the
// edit and reversal rules depend.
std::int64_t post(LedgerCompany& co, const std::string& number, std::optional<std::string> type = std::nullopt) {
    auto e = entry(number, "2025-03-10", {line(co.account("1010"), 20, 0, 1), line(co.account("4000"), 0, 20, 2)});
    e.source_type = std::move(type);
    auto id = ledger::post_journal_entry(co.db(), e);
    EXPECT_TRUE(id) << id.error().message();
    return *id;
}

}  // namespace

TEST(JournalEdit, AdjustingMarkNeedsAnOpenDateExceptOnRegisterEntries) {
    LedgerCompany co;
    const auto manual = post(co, "M-1");
    const auto reg = post(co, "R-1", "bank_register");
    co.close_through("2025-03-31");
    for (auto id : {manual, reg}) {
        auto wanted = ledger::load_journal_entry(co.db(), id);
        ASSERT_TRUE(wanted);
        // The mark is the only change sent, so the closed date can be refused for no other reason.
        wanted->is_adjusting = true;
        auto r = ledger::edit_journal_entry(co.db(), *wanted);
        if (id == manual) {
            ASSERT_FALSE(r);
            EXPECT_NE(r.error().message().find("so marking an entry as adjusting or not dated Mar 10, 2025"),
                      std::string::npos);
        } else {
            EXPECT_TRUE(r) << r.error().message();
        }
        // Zero is expected for both entries. The manual edit was refused, while the register
        // entry's edit succeeds without storing the mark.
        EXPECT_EQ(co.scalar_int("SELECT is_adjusting FROM journal_entries WHERE id = " + std::to_string(id)), 0);
    }
}

TEST(JournalEdit, ReconciledLinesLockTheAmountsButNotTheMemo) {
    LedgerCompany co;
    const auto id = post(co, "M-1");
    // Ties the entry's first line, the checking one, to a finalized reconciliation. The literal
    // ids of 1 and the MIN(id) work because the company is new and holds a single entry.
    co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Main', " + std::to_string(co.account("1010")) + ");"
            "INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, status) "
            "VALUES (1, '2025-03-31', 20, 'finalized');"
            "INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) SELECT 1, MIN(id) FROM journal_entry_lines;");
    auto wanted = ledger::load_journal_entry(co.db(), id);
    ASSERT_TRUE(wanted);
    // Both sides move to 25, so the entry still balances and the refusal can come only from the
    // reconciliation.
    wanted->lines[0].debit_amount = 25;
    wanted->lines[1].credit_amount = 25;
    auto r = ledger::edit_journal_entry(co.db(), *wanted);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "This entry has a line that's part of a finalized bank reconciliation, so its accounts, "
                                   "amounts, and date are locked. Reverse the entry (or reopen the reconciliation) to "
                                   "change them. You can still edit the memo.");
    // Loaded afresh, because the earlier copy still carries the refused amounts and would be
    // refused again.
    auto memo = ledger::load_journal_entry(co.db(), id);
    memo->description = "new memo";
    ASSERT_TRUE(ledger::edit_journal_entry(co.db(), *memo));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + std::to_string(id)), "new memo");
    EXPECT_DOUBLE_EQ(co.balance(co.account("1010")), 20.0);
    // The edit's audit row carries the snapshots before and after.
    EXPECT_EQ(co.scalar_text("SELECT old_values FROM audit_log ORDER BY id DESC LIMIT 1"),
              "{\"description\":null,\"entry_date\":\"2025-03-10\",\"entry_number\":\"M-1\",\"lines\":["
              "{\"account\":\"1010 Checking Account\",\"class_id\":null,\"credit\":0.0,\"debit\":20.0,\"description\":null,"
              "\"location_id\":null},"
              "{\"account\":\"4000 Sales Revenue\",\"class_id\":null,\"credit\":20.0,\"debit\":0.0,\"description\":null,"
              "\"location_id\":null}],"
              "\"total\":20.0}");
}

TEST(JournalEdit, GeneratedEntriesBelongToTheirSource) {
    LedgerCompany co;
    // Both texts are only the openings of the expected messages; rfind with position 0 matches at
    // the start of the message and nowhere else.
    struct Case {
        const char* type;
        const char* edit;
        const char* reverse;
    };
    const Case cases[] = {
        {"payroll", "This entry was posted by a processed pay run and can't be edited.",
         "This entry was posted by a processed pay run. To correct it"},
        {"reversal", "A reversal entry can't be edited. Reverse the original entry instead.",
         "This entry is itself a reversal — reverse the original entry instead."},
        {"bill", "This journal entry was created by a bill document and can't be edited directly.",
         "This journal entry was created by a bill document. To reverse it"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto id = post(co, "G-" + std::to_string(++n), std::string(c.type));
        auto wanted = ledger::load_journal_entry(co.db(), id);
        auto e = ledger::edit_journal_entry(co.db(), *wanted);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().message().rfind(c.edit, 0), 0u) << c.type;
        auto r = ledger::post_manual_reversal(co.db(), id, "2025-04-01", std::nullopt);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message().rfind(c.reverse, 0), 0u) << c.type;
    }
    // A draft is off the books: nothing to reverse, and nothing written.
    co.exec("UPDATE journal_entries SET source_type = NULL, is_posted = 0 WHERE entry_number = 'G-1'");
    // The payroll source was cleared along with the posted flag. Otherwise the pay run's refusal
    // could answer in place of the draft's.
    auto draft = ledger::post_manual_reversal(co.db(), co.scalar_int("SELECT id FROM journal_entries WHERE entry_number = 'G-1'"),
                                              "2025-04-01", std::nullopt);
    ASSERT_FALSE(draft);
    EXPECT_EQ(draft.error().message(),
              "This entry is a draft, so it is not on the books and there is nothing to reverse. Edit the draft instead.");
    // The one row counted is G-2, which the loop itself posted with the type "reversal", so no
    // refused attempt wrote another.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), 1);
    // An entry without lines fails in the posting of its reversal.
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('EMPTY', '2025-01-01', 1)");
    auto empty = ledger::post_manual_reversal(co.db(), co.scalar_int("SELECT id FROM journal_entries WHERE entry_number = 'EMPTY'"),
                                              "2025-04-01", std::nullopt);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "Journal entry must have at least one line");
}

// A usable rate is handed back unchanged, so a caller can check and use it in one step. NaN needs
// its own case because every ordered comparison with it is false: a plain test for "zero or less"
// would let it through.
TEST(ExchangeRate, OnlyFinitePositiveRatesPost) {
    EXPECT_EQ(ledger::require_usable_exchange_rate("Bill B-1", 1.25), 1.25);
    struct Case {
        double rate;
        const char* shown;
    };
    for (const Case& c : {Case{0.0, "0"}, Case{-1.5, "-1.5"}, Case{std::nan(""), "NaN"},
                          Case{std::numeric_limits<double>::infinity(), "inf"}}) {
        auto r = ledger::require_usable_exchange_rate("Invoice INV-7", c.rate);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(),
                  std::string("Invoice INV-7 has no usable exchange rate (") + c.shown + "), so it cannot be posted.");
    }
}

TEST(AuditContext, EachRemoteCommandStartsFreshAndThreadsStayApart) {
    LedgerCompany co;
    const auto cash = co.account("1010");
    // Four calls give two rows: within a scope the second change to the same account adds nothing,
    // and a new scope for the same user starts again with nothing noted.
    for (int i = 0; i < 2; ++i) {
        ledger::AuditScope scope("lee");
        ledger::audit_row_change(co.db(), "accounts", cash, false);
        ledger::audit_row_change(co.db(), "accounts", cash, false);  // noted by the first
    }
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE user_id = 'lee'"), 2);
    ledger::AuditScope outer("host-user");
    // Starts with a value so that finding it empty later proves the thread replaced it. The join
    // comes before the read, so the captured variable is not touched by two threads at once.
    std::optional<std::string> seen = "unset";
    std::thread([&] { seen = ledger::current_audit_user(); }).join();
    EXPECT_FALSE(seen);
    // The outer scope was alive all along, yet the other thread saw no user. The name is kept per
    // thread, and work moved to another thread needs a scope of its own there.
    EXPECT_EQ(ledger::current_audit_user(), "host-user");
}
