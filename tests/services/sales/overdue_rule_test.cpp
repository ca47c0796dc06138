// One overdue rule wherever an invoice is read as overdue: the list's status
// as of a day and its "overdue only" filter, the refresh of the whole list
// and of one invoice, the read that writes nothing, the record check made at
// insert, and the dashboard's overdue receivables. An invoice is overdue only
// while something is owed on it and its due day is past; the refresh takes
// back a mark that no longer holds (one invoice read alone, a mark with
// nothing owed), and a single invoice reads as the list does whatever is
// stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "services/ledger/dashboard.hpp"
#include "support/company_db.hpp"

namespace qv {
namespace {

constexpr const char* kToday = "2026-03-10";

struct OverdueCase {
    const char* what;
    const char* status;   // as stored
    const char* due;
    double total, paid, balance;
    double late_fee;
    const char* read_as;  // the status the list, its refresh and the dashboard give on kToday
    const char* one_read_as = nullptr;  // stored after a single invoice's read, where it differs
};

const OverdueCase kCases[] = {
    {"sent, settled by credits, past due", "sent", "2026-02-01", 100, 0, 0, 0, "sent"},
    {"a sent invoice of nothing, past due", "sent", "2026-02-01", 0, 0, 0, 0, "sent"},
    {"marked overdue, then settled by credits", "overdue", "2026-02-01", 100, 0, 0, 0, "paid"},
    {"marked overdue, of nothing", "overdue", "2026-02-01", 0, 0, 0, 0, "sent"},
    {"sent, owed, past due", "sent", "2026-02-01", 100, 0, 100, 0, "overdue"},
    {"part paid, past due", "partial", "2026-02-01", 100, 40, 60, 0, "overdue"},
    {"half a cent owed, past due", "sent", "2026-02-01", 100, 0, 0.004, 0, "sent"},
    {"sent, owed, due today", "sent", kToday, 100, 0, 100, 0, "sent"},
    // One invoice read on its own reads it as the list does, and leaves the
    // mark a due day came back over to the list's refresh to write.
    {"marked overdue, due today (the clock set back)", "overdue", kToday, 100, 0, 100, 0, "sent", "overdue"},
    {"overdue by a late fee, owed, due later", "overdue", "2026-04-01", 115, 0, 115, 15, "overdue"},
    {"void, past due", "void", "2026-02-01", 100, 0, 0, 0, "void"},
    {"draft, past due", "draft", "2026-02-01", 100, 0, 100, 0, "draft"},
    {"paid, past due", "paid", "2026-02-01", 100, 100, 0, 0, "paid"},
};

const char* status_word(models::InvoiceStatus s) {
    static const char* const words[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    return words[static_cast<int>(s)];
}

class OverdueRule : public ::testing::Test {
protected:
    test::CompanyDb book;

    void SetUp() override {
        std::string sql = "INSERT INTO customers (company_name) VALUES ('Acme');";
        int n = 0;
        for (const auto& c : kCases) {
            sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
                   "amount_paid, balance_due, late_fee_amount, late_fee_applied_at, paid_at) VALUES ('R-" +
                   std::to_string(++n) + "', 1, '2026-01-15', '" + c.due + "', '" + c.status + "', " +
                   std::to_string(c.total) + ", " + std::to_string(c.total) + ", " + std::to_string(c.paid) + ", " +
                   std::to_string(c.balance) + ", " + std::to_string(c.late_fee) + ", " +
                   (c.late_fee > 0 ? "'2026-03-01'" : "NULL") + ", " +
                   (std::string(c.status) == "paid" ? "'2026-02-15'" : "NULL") + ");";
        }
        book.exec(sql);
    }

    // The statuses of the invoices by id, as `read` gives each.
    template <class Read>
    std::vector<std::string> each(Read read) {
        std::vector<std::string> out;
        for (std::int64_t id = 1; id <= static_cast<std::int64_t>(std::size(kCases)); ++id) out.push_back(read(id));
        return out;
    }
    std::vector<std::string> expected(bool one = false) {
        std::vector<std::string> out;
        for (const auto& c : kCases) out.push_back(one && c.one_read_as ? c.one_read_as : c.read_as);
        return out;
    }
    std::vector<std::string> listed(const models::InvoiceFilter& f) {
        auto g = db::lock_connection(book.db());
        auto rows = repo::list_invoice_rows(g.conn(), f, kToday);
        EXPECT_TRUE(rows);
        std::vector<std::string> out(std::size(kCases), "-");
        if (rows)
            for (const auto& r : *rows) out.at(static_cast<std::size_t>(r.id - 1)) = status_word(r.status);
        return out;
    }
    std::vector<std::string> stored() {
        return each([&](std::int64_t id) {
            auto g = db::lock_connection(book.db());
            auto s = g->query_row("SELECT status || CASE WHEN status = 'paid' AND paid_at IS NULL THEN ' unstamped' "
                                  "ELSE '' END FROM invoices WHERE id = ?1",
                                  [](db::Stmt& st) { return st.get_text(0); }, id);
            return s ? *s : std::string("?");
        });
    }
};

TEST_F(OverdueRule, EveryReaderOfAnInvoiceAgrees) {
    const auto want = expected();
    // The list as of the day, before any mark was written, and its filter.
    EXPECT_EQ(listed({}), want);
    models::InvoiceFilter overdue_only;
    overdue_only.overdue_only = true;
    std::vector<std::string> only_overdue;
    for (const auto& w : want) only_overdue.push_back(w == std::string("overdue") ? w : "-");
    EXPECT_EQ(listed(overdue_only), only_overdue);
    for (const char* word : {"paid", "sent"}) {
        models::InvoiceFilter by_status;
        by_status.status = word;
        std::vector<std::string> only;
        for (const auto& w : want) only.push_back(w == word ? w : "-");
        EXPECT_EQ(listed(by_status), only) << word;
    }

    // The read that writes nothing.
    EXPECT_EQ(each([&](std::int64_t id) {
                  auto g = db::lock_connection(book.db());
                  auto inv = repo::peek_invoice_on(g.conn(), id, kToday);
                  return inv ? std::string(status_word(inv->status)) : format_app_error(inv.error());
              }),
              expected());

    // The record check made at insert, for what an insert can hold.
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const auto& c = kCases[i];
        const std::string stored_status = c.status;
        if (stored_status != "sent" && stored_status != "partial") continue;
        const auto status = stored_status == "sent" ? models::InvoiceStatus::Sent : models::InvoiceStatus::Partial;
        EXPECT_EQ(repo::invoice_falls_overdue(status, c.due, c.balance, kToday), want[i] == std::string("overdue"))
            << c.what;
    }

    // The dashboard's overdue receivables: the balances of those overdue,
    // the overdue part of what the receivables account holds (here an entry
    // puts the open balances on it, as their postings would).
    double owed = 0, open = 0;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        if (want[i] == std::string("overdue")) owed += kCases[i].balance;
        open += kCases[i].balance;
    }
    book.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('AR-1', '2026-01-01', 1)");
    book.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) SELECT "
              "je.id, a.id, CASE a.account_number WHEN '1100' THEN " + std::to_string(open) + " ELSE 0 END, "
              "CASE a.account_number WHEN '4000' THEN " + std::to_string(open) + " ELSE 0 END FROM journal_entries je, "
              "accounts a WHERE je.entry_number = 'AR-1' AND a.account_number IN ('1100', '4000')");
    auto stats = ledger::compute_dashboard_stats(book.db(), 2026, false, kToday);
    ASSERT_TRUE(stats) << format_app_error(stats.error());
    EXPECT_DOUBLE_EQ(stats->overdue_receivables, owed);
}

TEST_F(OverdueRule, TheRefreshLeavesWhatTheReadersGave) {
    {
        auto g = db::lock_connection(book.db());
        ASSERT_TRUE(repo::mark_overdue_invoices(g.conn(), kToday));
    }
    EXPECT_EQ(stored(), expected());
    EXPECT_EQ(listed({}), expected());
}

TEST_F(OverdueRule, LoadingOneInvoiceRefreshesItByTheSameRule) {
    EXPECT_EQ(each([&](std::int64_t id) {
                  auto g = db::lock_connection(book.db());
                  auto inv = repo::load_invoice_on(g.conn(), id, kToday);
                  return inv ? std::string(status_word(inv->status)) : format_app_error(inv.error());
              }),
              expected());
    EXPECT_EQ(stored(), expected(true));
}

}  // namespace
}  // namespace qv
