// The kept bill payment totals against a fresh fill after damage to their
// tables and triggers: the next open makes them again and fills them,
// bills written meanwhile included; a row a conflict clause leaves out
// moves nothing.
#include "db/bill_payment_totals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

// Both tables' rows as "key account location cents count", with each rest.
using KeptBillRows = std::vector<std::pair<std::string, double>>;

KeptBillRows kept_bill_paid_rows(Connection& c) {
    KeptBillRows out;
    for (const char* sql : {"SELECT paid_date, account_id, location_key, amount_cents, part_count, amount_rest FROM "
                            "qv_perf_billpaid_day_totals ORDER BY 1, 2, 3",
                            "SELECT month, account_id, location_key, amount_cents, part_count, amount_rest FROM "
                            "qv_perf_billpaid_month_totals ORDER BY 1, 2, 3"}) {
        auto rows = c.query_all(sql, [](Stmt& s) {
            std::string key;
            for (int i = 0; i < 5; ++i) key += (i ? " " : "") + (i == 0 ? s.get_text(0) : std::to_string(s.get_int64(i)));
            return std::pair<std::string, double>(key, s.get_double(5));
        });
        EXPECT_TRUE(rows) << sql;
        if (rows) out.insert(out.end(), rows->begin(), rows->end());
    }
    return out;
}

// The set is in the file, its tables hold something, and they equal a fresh
// fill (made in a savepoint that is then undone).
void expect_bill_paid_totals_true(Connection& c, const char* what) {
    ASSERT_TRUE(bill_paid_totals_ready(c)) << what;
    const auto kept = kept_bill_paid_rows(c);
    EXPECT_FALSE(kept.empty()) << what;
    ASSERT_TRUE(c.exec_batch("SAVEPOINT fresh"));
    EXPECT_TRUE(rebuild_bill_paid_totals(c)) << what;
    const auto fresh = kept_bill_paid_rows(c);
    ASSERT_TRUE(c.exec_batch("ROLLBACK TO fresh; RELEASE fresh"));
    ASSERT_EQ(kept.size(), fresh.size()) << what;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].first, fresh[i].first) << what;
        EXPECT_NEAR(kept[i].second, fresh[i].second, 1e-11) << what << " " << kept[i].first;
    }
}

// Random bills of one to three lines with payments, the part of amount_paid
// without payment rows, and prepayment applications. Each book writes its
// vendor and prepayment credit with INSERT OR IGNORE: the second book's are
// left out, which must move nothing kept.
class BillPaidBook {
public:
    BillPaidBook(Connection& c, unsigned seed) : c_(c), rng_(seed) {
        (void)c_.exec_batch("INSERT OR IGNORE INTO vendors (id, company_name) VALUES (1, 'Supply Co');"
                            "INSERT OR IGNORE INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount, "
                            "is_prepayment) VALUES (1, 'VC-1', 1, '2024-01-01', 100000, 1)");
    }

    // Writes may be refused while the set is damaged (a trigger missing its table).
    void add_bill() {
        const std::string day = date();
        const double total = static_cast<double>(1000 + rng_() % 90000) / 100.0;
        const std::int64_t n = next_++;
        (void)c_.execute("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
                         "amount_paid) VALUES (?1, 1, ?2, ?2, 'partial', ?3, ?3, ?4)",
                         "BP-" + std::to_string(n) + "-" + std::to_string(rng_()), day, total, total / 2);
        const auto bill = c_.last_insert_rowid();
        for (int l = 0, lines = 1 + static_cast<int>(rng_() % 3); l < lines; ++l)
            (void)c_.execute("INSERT INTO bill_line_items (bill_id, account_id, description, line_total, location_id) "
                             "VALUES (?1, ?2, 'x', ?3, NULL)",
                             bill, static_cast<std::int64_t>(1 + rng_() % 5), total / lines);
        if (rng_() % 2)
            (void)c_.execute("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (?1, ?2, ?3)", bill,
                             date(), total / 3);
        if (rng_() % 3 == 0)
            (void)c_.execute("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES "
                             "(1, ?1, ?2, ?3)",
                             bill, total / 5, date());
    }

    void edit() {
        switch (rng_() % 3) {
            case 0:
                (void)c_.execute("UPDATE bill_payments SET amount = amount + 1.25 WHERE id = (SELECT MIN(id) + ?1 % "
                                 "MAX(1, COUNT(*)) FROM bill_payments)",
                                 static_cast<std::int64_t>(rng_() % 50));
                break;
            case 1:
                (void)c_.execute("UPDATE bills SET total = total * 1.1 WHERE id = (SELECT MIN(id) + ?1 % MAX(1, "
                                 "COUNT(*)) FROM bills)",
                                 static_cast<std::int64_t>(rng_() % 50));
                break;
            default: add_bill();
        }
    }

private:
    std::string date() {
        char s[16];
        std::snprintf(s, sizeof s, "2024-%02d-%02d", 1 + static_cast<int>(rng_() % 12), 1 + static_cast<int>(rng_() % 28));
        return s;
    }
    Connection& c_;
    std::mt19937 rng_;
    std::int64_t next_ = 1;
};

TEST(BillPaidTotals, DamagedTablesAndTriggersAreRemadeAtOpen) {
    struct Damage {
        const char* sql;
        bool ready;  // what bill_paid_totals_ready says before the reopen
    };
    std::string drop_all;
    for (auto name : kBillPaidTotalsObjects)
        drop_all += "DROP TABLE IF EXISTS " + std::string(name) + "; DROP TRIGGER IF EXISTS " + std::string(name) + ";";
    const Damage damages[] = {
        {drop_all.c_str(), false},
        {"DROP TRIGGER qv_perf_billpaid_payment_added", false},
        {"DROP TRIGGER qv_perf_billpaid_bill_arrived", false},
        {"DROP TABLE qv_perf_billpaid_month_totals", false},
        {"DROP TABLE qv_perf_billpaid_step", false},
        // Same name, other text: present, but not the trigger this program makes.
        {"DROP TRIGGER qv_perf_billpaid_line_added; CREATE TRIGGER qv_perf_billpaid_line_added AFTER INSERT ON "
         "bill_line_items BEGIN SELECT 1; END",
         true},
        // An earlier layout: a step table without the payment it is scoped to
        // (its trigger goes with the table it was on, and every trigger that
        // names the column fails), and a trigger of an earlier set that takes
        // each new payment's bill away before the write.
        {"DROP TABLE qv_perf_billpaid_step; CREATE TABLE qv_perf_billpaid_step (bill_id, sign INTEGER NOT NULL, "
         "skip_kind INTEGER, skip_id)",
         false},
        {"CREATE TRIGGER qv_perf_billpaid_payment_adding BEFORE INSERT ON bill_payments FOR EACH ROW BEGIN INSERT "
         "INTO qv_perf_billpaid_step (bill_id, sign) VALUES (NEW.bill_id, -1); DELETE FROM qv_perf_billpaid_step; END",
         true},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.sql);
        test::CompanyDb company;
        {
            auto g = lock_connection(company.db());
            ASSERT_TRUE(g->exec_batch("PRAGMA synchronous = OFF"));
            BillPaidBook book(g.conn(), 7);
            for (int i = 0; i < 15; ++i) book.add_bill();
            expect_bill_paid_totals_true(g.conn(), "before the damage");
            ASSERT_TRUE(g->exec_batch(d.sql));
            EXPECT_EQ(bill_paid_totals_ready(g.conn()), d.ready);
            for (int i = 0; i < 5; ++i) book.add_bill();
            for (int i = 0; i < 10; ++i) book.edit();
        }
        auto again = open_company_database((company.dir() / "accounting.db").string());
        ASSERT_TRUE(again) << again.error().message;
        auto g = lock_connection(**again);
        expect_bill_paid_totals_true(g.conn(), "after the reopen");
        BillPaidBook more(g.conn(), 8);
        for (int i = 0; i < 10; ++i) more.edit();
        expect_bill_paid_totals_true(g.conn(), "edited after the reopen");
    }
}

// Rows an INSERT's conflict clause leaves out (their id taken, a required
// value missing) move nothing, beside the rows the same statement writes.
// The bill has a payment, a prepayment application and a part of
// amount_paid without payment rows (80 paid, 30 of it by the payment).
TEST(BillPaidTotals, RowsAConflictClauseLeavesOutMoveNothing) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    Connection& c = g.conn();
    ASSERT_TRUE(c.exec_batch(
        "INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co');"
        "INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount, is_prepayment) VALUES "
        "(1, 'VC-1', 1, '2024-01-01', 500, 1);"
        "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid) "
        "VALUES (1, 'B-1', 1, '2024-03-10', '2024-04-10', 'partial', 100, 100, 80);"
        "INSERT INTO bill_line_items (id, bill_id, account_id, description, line_total) VALUES "
        "(1, 1, 1, 'Paper', 60), (2, 1, 2, 'Ink', 40);"
        "INSERT INTO bill_payments (id, bill_id, payment_date, amount) VALUES (1, 1, '2024-03-20', 30);"
        "INSERT INTO vendor_credit_applications (id, credit_id, bill_id, amount, applied_date) VALUES "
        "(1, 1, 1, 10, '2024-03-25')"));
    expect_bill_paid_totals_true(c, "the first bill");
    struct Case {
        const char* sql;
        std::int64_t written;
    };
    const Case cases[] = {
        {"INSERT OR IGNORE INTO bill_payments (id, bill_id, payment_date, amount) VALUES (1, 1, '2024-04-02', 12.5)",
         0},
        {"INSERT OR IGNORE INTO bill_payments (bill_id, payment_date, amount) VALUES (1, NULL, 12.5)", 0},
        {"INSERT OR IGNORE INTO bill_line_items (id, bill_id, account_id, description, line_total) VALUES "
         "(2, 1, 3, 'x', 25)",
         0},
        {"INSERT OR IGNORE INTO vendor_credit_applications (id, credit_id, bill_id, amount, applied_date) VALUES "
         "(1, 1, 1, 5, '2024-04-01')",
         0},
        {"INSERT OR IGNORE INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, "
         "amount_paid) VALUES (1, 'B-9', 1, '2024-05-01', '2024-05-01', 'paid', 50, 50, 50)",
         0},
        {"INSERT OR IGNORE INTO bill_payments (id, bill_id, payment_date, amount) VALUES (1, 1, '2024-05-05', 3), "
         "(7, 1, '2024-05-06', 4)",
         1},
        {"INSERT OR IGNORE INTO bill_line_items (id, bill_id, account_id, description, line_total) VALUES "
         "(1, 1, 3, 'x', 5), (8, 1, 3, 'Toner', 25)",
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        const auto before = kept_bill_paid_rows(c);
        ASSERT_TRUE(c.exec_batch(k.sql));
        EXPECT_EQ(c.changes(), k.written);
        if (k.written == 0) {
            EXPECT_EQ(kept_bill_paid_rows(c), before);
        }
        expect_bill_paid_totals_true(c, k.sql);
    }
}

// A bill's entry changed, cleared or set: what moves is what the bill's
// shares and its part without payment rows make of it. An entry with the
// very shares of the bill's lines (the entry it was posted with, cleared
// when it is voided) moves nothing.
TEST(BillPaidTotals, AnEntryWithTheSameSharesMovesNothing) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    Connection& c = g.conn();
    ASSERT_TRUE(c.exec_batch(
        "INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co');"
        "INSERT INTO locations (id, name) VALUES (1, 'North');"
        "INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date, amount, is_prepayment) VALUES "
        "(1, 'VC-1', 1, '2024-01-01', 500, 1);"
        "INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (1, 'JE-1', '2024-03-10', 1), "
        "(2, 'JE-2', '2024-03-10', 1);"
        "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
        "(1, 1, 60, 0), (1, 2, 40, 0), (1, 3, 0, 100), (2, 1, 100, 0), (2, 3, 0, 100);"
        "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
        "journal_entry_id) VALUES (1, 'B-1', 1, '2024-03-10', '2024-04-10', 'partial', 100, 100, 80, 1);"
        "INSERT INTO bill_line_items (id, bill_id, account_id, description, line_total) VALUES "
        "(1, 1, 1, 'Paper', 60), (2, 1, 2, 'Ink', 40);"
        "INSERT INTO bill_payments (id, bill_id, payment_date, amount) VALUES (1, 1, '2024-03-20', 30);"
        "INSERT INTO vendor_credit_applications (id, credit_id, bill_id, amount, applied_date) VALUES "
        "(1, 1, 1, 10, '2024-03-25')"));
    expect_bill_paid_totals_true(c, "the first bill");
    struct Case {
        const char* sql;
        bool moves;
    };
    const Case cases[] = {
        {"UPDATE bills SET journal_entry_id = NULL WHERE id = 1", false},
        {"UPDATE bills SET journal_entry_id = 1 WHERE id = 1", false},
        {"UPDATE bills SET journal_entry_id = 2 WHERE id = 1", true},
        {"UPDATE bills SET journal_entry_id = 1 WHERE id = 1", true},
        {"UPDATE bills SET journal_entry_id = NULL, amount_paid = 90 WHERE id = 1", true},
        {"UPDATE bills SET journal_entry_id = 1, status = 'void', amount_paid = 0 WHERE id = 1", true},
        // Posted from an entry, the bill's lines are not its shares.
        {"UPDATE bill_line_items SET location_id = 1 WHERE id = 2", false},
        {"UPDATE bills SET journal_entry_id = NULL WHERE id = 1", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        const auto before = kept_bill_paid_rows(c);
        ASSERT_TRUE(c.exec_batch(k.sql));
        EXPECT_EQ(kept_bill_paid_rows(c) != before, k.moves);
        expect_bill_paid_totals_true(c, k.sql);
    }
}

}  // namespace
}  // namespace qv::db
