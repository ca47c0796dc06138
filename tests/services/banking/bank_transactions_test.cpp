// The bank transaction store: the filtered page, the row moves, undoing a
// match (and the entry made from it), and the transfer counterpart search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/banking/bank_transaction.hpp"
#include "services/banking/bank_transactions.hpp"
#include "support/banking_company.hpp"

using namespace qv;
using models::BankTransactionFilter;
using models::ReconciliationStatus;
using qv::test::BankingCompany;

namespace {

// Returns the ids in the order the query gave them, so a comparison checks sorting as well as
// filtering. A failed query is recorded as a test failure and then yields an empty list, so a case
// that expects no rows can't pass by way of an error.
std::vector<std::int64_t> ids_of(BankingCompany& co, const BankTransactionFilter& f) {
    auto r = banking::query_bank_transactions(co.db(), f);
    EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
    std::vector<std::int64_t> out;
    if (r)
        for (const auto& t : *r) out.push_back(*t.id);
    return out;
}

// Both ends are included, and the sign of step picks the direction: range(150, 51, -1) counts down
// through 100 ids. Step must not be 0, because i would never move and the loop would not end when
// from is at or above to_inclusive.
std::vector<std::int64_t> range(std::int64_t from, std::int64_t to_inclusive, std::int64_t step) {
    std::vector<std::int64_t> v;
    for (std::int64_t i = from; step > 0 ? i <= to_inclusive : i >= to_inclusive; i += step) v.push_back(i);
    return v;
}

}  // namespace

TEST(BankTransactionList, FilterPagingOrderAndPatterns) {
    BankingCompany co;
    const auto bank = co.bank("Operating", co.account("1010"));
    const auto other = co.bank("Savings", co.account("1020"));
    // 150 rows on the bank, two per date, alternating sign; ids 1..150.
    for (int i = 0; i < 150; ++i) {
        // Integer division puts two neighbouring rows on each day: i = 0 and 1 give day 1, i = 148
        // and 149 give day 75. The shared dates are what make the id tie-break visible in the
        // expected lists.
        const int day = 1 + i / 2;
        // Days 1 to 31 fall in January, 32 to 60 in February, which has 29 days in 2024, and the
        // rest in March. Adding 100 and dropping the first character pads to two digits: day 36
        // becomes 5, then "105", then "05", giving 2024-02-05.
        const std::string date = "2024-" + std::string(day <= 31 ? "01" : day <= 60 ? "02" : "03") + "-" +
                                 (std::to_string(100 + (day <= 31 ? day : day <= 60 ? day - 31 : day - 60)).substr(1));
        // Row i gets id i + 1, so odd ids are positive and even ids negative: id 1 is 10.0, id 2
        // is -11.0, id 5 is 14.0. Only id 8 has a different description, which the search case
        // relies on. Adding a transaction before this loop would shift the ids in the table below.
        co.txn(bank, date, i % 2 ? -10.0 - i : 10.0 + i, i == 7 ? "Check 530 cleared" : "Line");
    }
    // It is dated before the other rows, so it comes first in ascending order and stays out of the
    // newest 100. Its amount of 1.0 also lies below the amount range case.
    const auto far = co.txn(other, "2023-12-31", 1.0);  // id 151

    struct Case {
        const char* name;
        BankTransactionFilter f;
        std::vector<std::int64_t> ids;
    };
    // Starts from a default filter and lets the caller change it, so each case names just the
    // fields it is about and the rest keep their defaults.
    auto f = [](auto&& set) {
        BankTransactionFilter x;
        set(x);
        return x;
    };
    // Page 3 of 25 skips (3 - 1) * 25 = 50 rows, so it starts at id 100 and ends at 76. Ascending
    // order also reverses the tie-break, giving 1 before 2 on the first of January. In the search
    // case the underscore stands for any one character, so "5_0" finds "530". Both amount bounds
    // are inclusive: 10.0 is id 1 and 14.0 is id 5.
    const Case cases[] = {
        {"empty: newest 100, highest id first within a date", {}, range(150, 51, -1)},
        {"page 3 of 25 skips 50", f([](auto& x) { x.page = 3; x.per_page = 25; }), range(100, 76, -1)},
        {"page 0 is the first page", f([](auto& x) { x.page = 0; x.per_page = 3; }), {150, 149, 148}},
        {"per_page 0 is empty", f([](auto& x) { x.per_page = 0; }), {}},
        {"asc sorts oldest first", f([](auto& x) { x.sort_direction = "asc"; x.per_page = 3; }), {far, 1, 2}},
        {"ASC is not asc", f([](auto& x) { x.sort_direction = "ASC"; x.per_page = 2; }), {150, 149}},
        {"negative", f([](auto& x) { x.amount_sign = "negative"; x.per_page = 2; }), {150, 148}},
        {"Negative filters nothing", f([](auto& x) { x.amount_sign = "Negative"; x.per_page = 2; }), {150, 149}},
        {"search is a LIKE pattern", f([](auto& x) { x.search = "5_0"; }), {8}},
        {"account and date range", f([&](auto& x) {
             // Both dates are inclusive. January 2 holds i = 2 and 3, which are ids 3 and 4, and
             // January 3 holds ids 5 and 6, so the newest-first answer is 6, 5, 4, 3.
             x.bank_account_id = bank;
             x.date_from = "2024-01-02";
             x.date_to = "2024-01-03";
         }), {6, 5, 4, 3}},
        {"status compared unchanged", f([](auto& x) { x.reconciliation_status = "Unreconciled"; }), {}},
        {"amount range", f([](auto& x) { x.min_amount = 10.0; x.max_amount = 14.0; }), {5, 3, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids_of(co, c.f), c.ids) << c.name;
}

TEST(BankTransactionMoves, ExcludeKeepsTheEntryUnmatchClearsIt) {
    BankingCompany co;
    const auto checking = co.account("1010");
    const auto bank = co.bank("Operating", checking);
    const auto t = co.txn(bank, "2024-03-01", -40.0);
    const auto e = co.post(checking, co.account("6500"), "2024-03-01", -40.0, "JE-1");
    // The match has to come first, since the checks after the exclusion look at whether the link
    // to the entry survives it.
    ASSERT_TRUE(banking::match_bank_transaction_row(co.db(), t, e));
    ASSERT_TRUE(banking::exclude_bank_transaction_row(co.db(), t));
    auto x = banking::load_bank_transaction(co.db(), t);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->reconciliation_status, ReconciliationStatus::Excluded);
    EXPECT_EQ(x->matched_journal_entry_id, e);
    EXPECT_EQ(x->matched_entry_number, "JE-1");
    // Unmatching works from the excluded state too: it resets the status and drops the link that
    // the exclusion left in place.
    ASSERT_TRUE(banking::unmatch_bank_transaction_row(co.db(), t));
    x = banking::load_bank_transaction(co.db(), t);
    EXPECT_EQ(x->reconciliation_status, ReconciliationStatus::Unreconciled);
    EXPECT_FALSE(x->matched_journal_entry_id);
    // Reconciling a never-matched row: reconciled with no entry.
    ASSERT_TRUE(banking::mark_bank_transaction_reconciled(co.db(), t));
    x = banking::load_bank_transaction(co.db(), t);
    EXPECT_EQ(x->reconciliation_status, ReconciliationStatus::Reconciled);
    // The time stamp is set even though there is no entry to point to, so a reconciled row can't
    // be assumed to have a matched entry.
    EXPECT_TRUE(x->reconciled_at);
    EXPECT_FALSE(x->matched_journal_entry_id);
    // A match to an entry that does not exist is refused naming it.
    EXPECT_EQ(format_app_error(banking::match_bank_transaction_row(co.db(), t, 9999).error()),
              "Not found: Journal entry 9999 not found");
    EXPECT_EQ(format_app_error(banking::load_bank_transaction(co.db(), 31337).error()),
              "Not found: Bank transaction 31337 not found");
}

namespace {

// A transfer of 500 from `from` to `to`, made from transaction `source`:
// entry of source "bank_transaction", matched on both sides.
std::int64_t transfer_entry(BankingCompany& co, std::int64_t source, std::int64_t from_ledger, std::int64_t to_ledger,
                            const std::string& date) {
    // Both lines carry 500 on opposite sides, so the entry balances: the receiving ledger on the
    // first line, the paying one on the second.
    auto e = test::entry("BC-TEST", date, {test::line(to_ledger, 500, 0, 1), test::line(from_ledger, 0, 500, 2)});
    // These two fields tie the entry to the transaction it was made from. The undo tests depend on
    // them, because the outcome differs between that transaction and the other side of the
    // transfer.
    e.source_type = "bank_transaction";
    e.source_id = source;
    auto r = ledger::post_journal_entry(co.db(), e);
    // EXPECT is used because ASSERT can only appear in a function that returns void. A failed post
    // is reported here and comes back as id 0.
    EXPECT_TRUE(r);
    return r ? *r : 0;
}

}  // namespace

TEST(BankTransactionUndo, KeepsOthersEntriesAndRemovesItsOwn) {
    BankingCompany co;
    const auto checking = co.account("1010"), savings = co.account("1020");
    const auto a = co.bank("Operating", checking), b = co.bank("Reserve", savings);

    // Matched to an entry another source posted: only the row resets.
    const auto t0 = co.txn(a, "2024-03-01", -40.0);
    const auto manual = co.post(checking, co.account("6500"), "2024-03-01", -40.0, "JE-9");
    ASSERT_TRUE(banking::match_bank_transaction_row(co.db(), t0, manual));
    ASSERT_TRUE(banking::undo_bank_transaction_match(co.db(), t0));
    // The entry was not made from t0, so undoing the match must leave it in the journal.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE id = " + std::to_string(manual)), 1);

    // A transfer made from the first side; undo from the other side resets only that side.
    const auto out = co.txn(a, "2024-03-10", -500.0), in = co.txn(b, "2024-03-11", 500.0);
    // The source is `out`, which makes the outgoing row the one whose undo removes the entry; `in`
    // is merely matched to it.
    auto e = transfer_entry(co, out, checking, savings, "2024-03-10");
    for (auto t : {out, in}) ASSERT_TRUE(banking::match_bank_transaction_row(co.db(), t, e));
    ASSERT_TRUE(banking::undo_bank_transaction_match(co.db(), in));
    EXPECT_EQ(banking::load_bank_transaction(co.db(), in)->reconciliation_status, ReconciliationStatus::Unreconciled);
    EXPECT_EQ(banking::load_bank_transaction(co.db(), out)->matched_journal_entry_id, e);

    // From the side it was made from: both reset and the entry is gone, balances backed out.
    ASSERT_TRUE(banking::match_bank_transaction_row(co.db(), in, e));
    ASSERT_TRUE(banking::undo_bank_transaction_match(co.db(), out));
    for (auto t : {out, in}) EXPECT_FALSE(banking::load_bank_transaction(co.db(), t)->matched_journal_entry_id);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE id = " + std::to_string(e)), 0);
    // First the balance has to agree with the sum of the lines, then it has to be zero. Agreement
    // alone would also hold if the entry of 500 were still posted.
    EXPECT_DOUBLE_EQ(co.balance(savings), co.line_sum(savings));
    EXPECT_DOUBLE_EQ(co.balance(savings), 0.0);

    // In the closed period: refused with the guard's sentence, the match stays.
    e = transfer_entry(co, out, checking, savings, "2024-03-10");
    ASSERT_TRUE(banking::match_bank_transaction_row(co.db(), out, e));
    // The period is closed only after the entry is posted and matched, so the refusal comes from
    // the undo and not from the setup. The entry date, March 10, lies inside the closed range.
    co.close_through("2024-03-31");
    auto refused = banking::undo_bank_transaction_match(co.db(), out);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("The books are closed through Mar 31, 2024"), std::string::npos);
    EXPECT_EQ(banking::load_bank_transaction(co.db(), out)->matched_journal_entry_id, e);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE id = " + std::to_string(e)), 1);
}

TEST(BankTransfer, MatchesTheNearestOppositeAmountWithinAWeek) {
    struct Candidate {
        const char* date;
        double amount;
    };
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        int winner;  // index into candidates, -1 for none
    };
    // The source is dated March 10, so March 18 is eight days off and March 15 is five. In the
    // first case the loser is inserted first, which shows that a lower id doesn't beat the date
    // limit. March 12 and March 8 are both two days away, so the id decides. An amount of 500.004
    // is off by 0.004, under the half cent; 500.006 is off by 0.006, over it.
    const Case cases[] = {
        {"five days away matches, eight does not", {{"2024-03-18", 500.0}, {"2024-03-15", 500.0}}, 1},
        {"eight days away only", {{"2024-03-18", 500.0}}, -1},
        {"equal distance: the lower id", {{"2024-03-12", 500.0}, {"2024-03-08", 500.0}}, 0},
        {"within half a cent", {{"2024-03-10", 500.004}}, 0},
        {"beyond half a cent", {{"2024-03-10", 500.006}}, -1},
        {"same sign is no counterpart", {{"2024-03-10", -500.0}}, -1},
    };
    BankingCompany co;  // one company; a fresh pair of bank accounts per case
    const auto checking = co.account("1010"), savings = co.account("1020");
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // The ledger accounts are shared, but new bank accounts keep candidates left unmatched by
        // earlier cases out of this search, which is limited to account b through the request.
        const auto a = co.bank("Operating", checking), b = co.bank("Reserve", savings);
        const auto source = co.txn(a, "2024-03-10", -500.0);
        std::vector<std::int64_t> ids;
        for (const auto& k : c.candidates) ids.push_back(co.txn(b, k.date, k.amount));
        // The counter gives each case its own entry number, since the entries of all cases stay in
        // the one company.
        auto e = test::entry("BC-" + std::to_string(n), "2024-03-10", {test::line(savings, 500, 0, 1), test::line(checking, 0, 500, 2)});
        e.source_type = "bank_transaction";
        e.source_id = source;
        models::CategorizeTransferRequest req;
        req.bank_transaction_id = source;
        req.other_bank_account_id = b;
        auto r = banking::post_transfer_and_match_counterpart(co.db(), e, req, "2024-03-10", -500.0);
        ASSERT_TRUE(r) << c.name << ": " << format_app_error(r.error());
        // Finding no counterpart is not an error: the call still succeeds, the source row is
        // reconciled to the new entry, and this flag alone tells the two outcomes apart.
        EXPECT_EQ(r->counterpart_matched, c.winner >= 0) << c.name;
        EXPECT_EQ(banking::load_bank_transaction(co.db(), source)->reconciliation_status,
                  ReconciliationStatus::Reconciled)
            << c.name;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto t = banking::load_bank_transaction(co.db(), ids[i]);
            // With a winner of -1 no index is equal, so every candidate is expected to stay
            // unreconciled and unlinked.
            const bool won = static_cast<int>(i) == c.winner;
            EXPECT_EQ(t->matched_journal_entry_id == r->journal_entry_id, won) << c.name << " candidate " << i;
            EXPECT_EQ(t->reconciliation_status,
                      won ? ReconciliationStatus::Reconciled : ReconciliationStatus::Unreconciled)
                << c.name << " candidate " << i;
        }
    }
}
