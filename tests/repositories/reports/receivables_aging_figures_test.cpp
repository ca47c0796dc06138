// The receivables aging asks for late-fee postings only of invoices that have
// a fee entry, and sums payments from their dated index; on random books with
// partial and late payments, credits (some refunded), fees and fee reversals
// it gives the rows and figures of the earlier query on every as-of date.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// The open items as the aging read them before.
constexpr std::string_view kEarlierReceivableItemsSql =
    "SELECT i.customer_id AS party, i.due_date AS due, "
    "i.total - COALESCE(i.late_fee_amount, 0) "
    "+ COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries je "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE je.source_type = 'late_fee' AND je.source_id = i.id AND je.entry_date <= ?1 "
    "AND a.system_role = 'accounts_receivable'), 0) "
    "+ COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries f "
    "CROSS JOIN journal_entries je ON je.reverses_entry_id = f.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE f.source_type = 'late_fee' AND f.source_id = i.id AND je.entry_date <= ?1 "
    "AND je.source_type IS NOT 'late_fee' AND a.system_role = 'accounts_receivable'), 0) "
    "- COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id AND p.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.invoice_id = i.id AND ca.applied_date <= ?1), 0) AS open "
    "FROM invoices i WHERE i.status NOT IN ('void', 'draft') AND i.invoice_date <= ?1 "
    "UNION ALL "
    "SELECT cc.customer_id, ?1, -(cc.amount "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.credit_id = cc.id AND ca.applied_date <= ?1), 0) "
    "- CASE WHEN cc.refund_date <= ?1 THEN COALESCE(cc.refunded_amount, 0) ELSE 0 END) "
    "FROM customer_credits cc WHERE COALESCE(cc.status, '') <> 'void' AND cc.credit_date <= ?1";

std::string day(std::mt19937& rng) {
    char d[16];
    std::snprintf(d, sizeof d, "2025-%02u-%02u", static_cast<unsigned>(1 + rng() % 12),
                  static_cast<unsigned>(1 + rng() % 28));
    return d;
}

std::string cents(std::mt19937& rng, unsigned most) {
    return std::to_string(rng() % most) + "." + std::to_string(rng() % 10) + std::to_string(rng() % 10);
}

TEST(ReceivablesAgingFigures, RandomBooksGiveTheEarlierFigures) {
    const char* const statuses[] = {"draft", "sent", "partial", "paid", "overdue", "void"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        test::CompanyDb company;
        std::int64_t ar = 0, income = 0;
        {
            auto g = db::lock_connection(company.db());
            ar = *g->query_row("SELECT id FROM accounts WHERE system_role = 'accounts_receivable'",
                               [](db::Stmt& st) { return st.get_int64(0); });
            income = *g->query_row("SELECT id FROM accounts WHERE id <> ?1 ORDER BY id LIMIT 1",
                                   [](db::Stmt& st) { return st.get_int64(0); }, ar);
        }
        std::string sql = "BEGIN;";
        constexpr int kCustomers = 12, kInvoices = 160;
        for (int c = 0; c < kCustomers; ++c)
            sql += "INSERT INTO customers (company_name) VALUES (" +
                   (c % 5 == 0 ? std::string("NULL") : "'Customer " + std::to_string(c) + "'") + ");";
        for (int n = 1; n <= kInvoices; ++n) {
            const std::string total = cents(rng, 900);
            const std::string date = day(rng);
            const bool fee = rng() % 6 == 0;
            sql += "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, "
                   "late_fee_amount) VALUES (" + std::to_string(n) + ", 'A-" + std::to_string(n) + "', " +
                   std::to_string(1 + rng() % kCustomers) + ", '" + date + "', date('" + date + "', '+30 days'), '" +
                   statuses[rng() % 6] + "', " + total + " + " + (fee ? "15" : "0") + ", " + (fee ? "15" : "NULL") +
                   ");";
            // Payments: none, one for the whole, or several parts, some dated late.
            const unsigned payments = rng() % 4;
            for (unsigned k = 0; k < payments; ++k)
                sql += "INSERT INTO payments (invoice_id, payment_date, amount, payment_method) VALUES (" +
                       std::to_string(n) + ", '" + day(rng) + "', " +
                       (payments == 1 ? total : std::to_string(rng() % 300) + ".1") + ", 'check');";
            if (fee) {
                const std::string entry = std::to_string(1000 + n);
                sql += "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, source_id, is_posted) "
                       "VALUES (" + entry + ", 'LF-" + entry + "', '" + day(rng) + "', 'late_fee', " +
                       std::to_string(n) + ", 1);"
                       "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                       "line_order) VALUES (" + entry + ", " + std::to_string(ar) + ", 15, 0, 0), (" + entry + ", " +
                       std::to_string(income) + ", 0, 15, 1);";
                if (rng() % 2) {
                    const std::string rev = std::to_string(5000 + n);
                    sql += "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, reverses_entry_id, "
                           "is_posted) VALUES (" + rev + ", 'RV-" + rev + "', '" + day(rng) + "', 'reversal', " + entry +
                           ", 1);"
                           "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                           "credit_amount, line_order) VALUES (" + rev + ", " + std::to_string(ar) + ", 0, 15, 0), (" +
                           rev + ", " + std::to_string(income) + ", 15, 0, 1);";
                }
            }
        }
        for (int k = 1; k <= 25; ++k) {
            const std::string amount = cents(rng, 200);
            // A third refunded in part, on a day of their own.
            const std::string refund = k % 3 ? "NULL, 0" : "'" + day(rng) + "', " + amount + " / 4";
            sql += "INSERT INTO customer_credits (id, credit_number, customer_id, credit_date, amount, applied_amount, "
                   "status, refund_date, refunded_amount) VALUES (" + std::to_string(k) + ", 'CM-" + std::to_string(k) +
                   "', " + std::to_string(1 + rng() % kCustomers) + ", '" + day(rng) + "', " + amount + ", 0, '" +
                   (rng() % 6 ? "open" : "void") + "', " + refund + ");"
                   "INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES (" +
                   std::to_string(k) + ", " + std::to_string(1 + rng() % kInvoices) + ", " + amount + " / 2, '" +
                   day(rng) + "');";
        }
        company.exec(sql + "COMMIT;");

        const auto side = receivables_aging_side();
        const AgingSide earlier{kEarlierReceivableItemsSql, side.party_join, side.name};
        for (const char* as_of : {"2025-01-15", "2025-04-30", "2025-08-01", "2025-12-31", "2026-06-30"}) {
            auto g = db::lock_connection(company.db());
            auto before = select_aging_rows(g.conn(), earlier, as_of);
            auto now = select_aging_rows(g.conn(), side, as_of);
            ASSERT_TRUE(before) << before.error().message;
            ASSERT_TRUE(now) << now.error().message;
            ASSERT_EQ(now->size(), before->size()) << "seed " << seed << " " << as_of;
            EXPECT_FALSE(now->empty());
            for (std::size_t r = 0; r < now->size(); ++r) {
                const auto &a = (*now)[r], &b = (*before)[r];
                EXPECT_EQ(a.id, b.id);
                EXPECT_EQ(a.name, b.name);
                EXPECT_EQ(a.current, b.current);
                EXPECT_EQ(a.days_1_30, b.days_1_30);
                EXPECT_EQ(a.days_31_60, b.days_31_60);
                EXPECT_EQ(a.days_61_90, b.days_61_90);
                EXPECT_EQ(a.over_90, b.over_90);
                EXPECT_EQ(a.total, b.total) << "seed " << seed << " " << as_of << " row " << r;
            }
        }
    }
}

}  // namespace
}  // namespace qv::repo
