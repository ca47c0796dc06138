// The derived tables kept by triggers (ledger and cash totals, the noncash
// entries list, the receipt and bill payment totals, the dashboard's open
// documents by due date) under a batch of its
// own, which puts them off until its commit, against the same writes in a
// batch joined to the caller's transaction, where the triggers keep them row
// by row. Random runs of units write documents of this and of earlier
// batches (new invoices, bills and entries, their lines and payments, moved
// and removed rows), some units fail after writing and some batches are
// lost. After every batch each table must hold what filling it again gives
// and no pause mark may be left; at the end both ways must hold the same.
#include "db/write_batch.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/bill_payment_totals.hpp"
#include "db/cash_totals.hpp"
#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "db/noncash_entries.hpp"
#include "db/receipt_totals.hpp"
#include "models/import/iif_records.hpp"
#include "models/import/import_profile.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/iif_import.hpp"
#include "support/due_day_indexes_made.hpp"
#include "support/company_db.hpp"
#include "support/derived_tables_check.hpp"
#include "support/mapped_import_company.hpp"

namespace qv::db {
namespace {

using test::derived_tables_text;
using test::expect_derived_tables_fresh;
using test::marks_left;

std::string table_text(Database& db) {
    auto g = lock_connection(db);
    return derived_tables_text(g.conn());
}

// A company with the lists the units write against, and a few documents of
// every kind committed before any batch.
void seed_company(test::CompanyDb& co) {
    co.exec(
        "INSERT INTO locations (id, name) VALUES (1, 'North'), (2, 'South');"
        "INSERT INTO customers (company_name) VALUES ('C1');"
        "INSERT INTO vendors (company_name) VALUES ('V1');");
}

// One random unit's SQL, as the documents it touches stand (ids of earlier
// batches and of this one alike). Accounts: 2 checking, 4 receivable, 9
// payable, 13 long-term loan and 14 owner capital (financing), 7 equipment
// (investing), 17 sales revenue, 20 freight; expenses by number.
class RandomUnits {
public:
    static constexpr std::int64_t kFirstId = 5000;
    explicit RandomUnits(unsigned seed) : rng_(seed) {}
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

    std::string next(std::int64_t& invoice_ids, std::int64_t& bill_ids, std::int64_t& entry_ids) {
        const char* const dates[] = {"2025-01-05", "2025-01-31", "2025-02-01", "2025-03-15", "2025-07-01"};
        const std::string date = dates[pick(std::size(dates))];
        const auto amount = [&] { return fmt::format("{:.3f}", (1 + pick(90000)) / (pick(3) ? 100.0 : 1000.0)); };
        // One of the ids written so far (they start above kFirstId).
        const auto any_of = [&](std::int64_t top) {
            return std::to_string(kFirstId + 1 + static_cast<std::int64_t>(pick(std::max<std::int64_t>(top - kFirstId, 1))));
        };
        const auto location = [&] { return pick(3) ? std::string("NULL") : std::to_string(1 + pick(2)); };
        switch (pick(12)) {
            case 0:
            case 1: {  // an invoice with lines, paid in part or not, a payment or not
                const std::string id = std::to_string(++invoice_ids);
                const std::string total = amount();
                std::string sql = fmt::format(
                    "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
                    "total, amount_paid, freight_amount) VALUES ({0}, 'I{0}', (SELECT MIN(id) FROM customers), '{2}', '{2}', '{3}', "
                    "{4}, {4} + 5, "
                    "{5}, {6});\n",
                    id, 0, date, pick(4) ? "sent" : "draft", total, pick(2) ? amount() : "0",
                    pick(3) ? "0" : "5");
                for (std::size_t l = 0, n = 1 + pick(3); l < n; ++l)
                    sql += fmt::format(
                        "INSERT INTO invoice_line_items (invoice_id, description, quantity, unit_price, line_total, "
                        "tax_amount, location_id) VALUES ({}, 'x', 1, 1, {}, 0, {});\n",
                        id, amount(), location());
                if (pick(2))
                    sql += fmt::format("INSERT INTO payments (invoice_id, payment_date, amount) VALUES ({}, '{}', {});\n",
                                       id, date, amount());
                return sql;
            }
            case 2:  // a payment on any invoice, of this batch or an earlier one
                return fmt::format("INSERT INTO payments (invoice_id, payment_date, amount) VALUES ({}, '{}', {});\n",
                                   any_of(invoice_ids), date, amount());
            case 3:  // an invoice's figures changed, or a line added to it
                return pick(2) ? fmt::format("UPDATE invoices SET amount_paid = {}, total = total + 1, status = '{}' "
                                             "WHERE id = {};\n",
                                             amount(), pick(3) ? "partial" : "void", any_of(invoice_ids))
                               : fmt::format("INSERT INTO invoice_line_items (invoice_id, description, quantity, "
                                             "unit_price, line_total, tax_amount) VALUES ({}, 'y', 1, 1, {}, 0);\n",
                                             any_of(invoice_ids), amount());
            case 4:  // a line or a payment removed, or moved to another invoice
                return pick(2) ? fmt::format("DELETE FROM invoice_line_items WHERE id = (SELECT MIN(id) FROM "
                                             "invoice_line_items WHERE invoice_id = {});\n",
                                             any_of(invoice_ids))
                               : fmt::format("UPDATE payments SET invoice_id = {} WHERE id = (SELECT MAX(id) FROM "
                                             "payments WHERE invoice_id = {});\n",
                                             any_of(invoice_ids), any_of(invoice_ids));
            case 5:
            case 6: {  // a bill with lines, posted to an entry or not, paid or not
                const std::string id = std::to_string(++bill_ids);
                const std::string total = amount();
                const bool posted = pick(2);
                std::string sql;
                if (posted) {
                    const std::string e = std::to_string(++entry_ids);
                    sql += fmt::format(
                        "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, is_posted) VALUES "
                        "({0}, 'B{0}', '{1}', 'bill', 1);\n"
                        "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                        "location_id) VALUES ({0}, {2}, {3}, 0, {4}), ({0}, 9, 0, {3}, NULL);\n",
                        e, date, 30 + pick(4), total, location());
                    sql += fmt::format(
                        "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, amount_paid, "
                        "journal_entry_id) VALUES ({0}, 'B{0}', (SELECT MIN(id) FROM vendors), '{2}', '{2}', '{3}', {4}, {5}, {6});\n",
                        id, any_of(2), date, pick(2) ? "partial" : "open", total, pick(2) ? amount() : "0", e);
                } else {
                    sql += fmt::format(
                        "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, amount_paid) "
                        "VALUES ({0}, 'B{0}', (SELECT MIN(id) FROM vendors), '{2}', '{2}', '{3}', {4}, {5});\n",
                        id, any_of(2), date, pick(2) ? "paid" : "open", total, pick(2) ? amount() : "0");
                }
                for (std::size_t l = 0, n = 1 + pick(2); l < n; ++l)
                    sql += fmt::format(
                        "INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, "
                        "line_total, location_id) VALUES ({}, {}, 'x', 1, 1, {}, {});\n",
                        id, 30 + pick(4), amount(), location());
                if (pick(2))
                    sql += fmt::format(
                        "INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES ({}, '{}', {});\n", id, date,
                        amount());
                return sql;
            }
            case 7:  // a bill payment, a bill line changed, or a bill's figures
                switch (pick(3)) {
                    case 0:
                        return fmt::format(
                            "INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES ({}, '{}', {});\n",
                            any_of(bill_ids), date, amount());
                    case 1:
                        return fmt::format("UPDATE bill_line_items SET line_total = {}, account_id = {} WHERE id = "
                                           "(SELECT MAX(id) FROM bill_line_items WHERE bill_id = {});\n",
                                           amount(), 30 + pick(4), any_of(bill_ids));
                    default:
                        return fmt::format("UPDATE bills SET amount_paid = {}, status = 'paid', total = total + 1 "
                                           "WHERE id = {};\n",
                                           amount(), any_of(bill_ids));
                }
            case 8:
            case 9: {  // an entry on financing and investing accounts, or with another account too
                const std::string e = std::to_string(++entry_ids);
                const std::string a = amount();
                return fmt::format(
                    "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, is_posted) VALUES "
                    "({0}, 'J{0}', '{1}', 'manual', 1);\n"
                    "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
                    "VALUES ({0}, {2}, {3}, 0), ({0}, {4}, 0, {3});\n",
                    e, date, pick(2) ? 7 : 13, a, pick(3) ? (pick(2) ? 14 : 13) : 2);
            }
            case 10:  // a line added to, moved between or removed from entries
                switch (pick(3)) {
                    case 0:
                        return fmt::format(
                            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount) VALUES ({}, {}, {}, 0);\n",
                            any_of(entry_ids), pick(2) ? 14 : 17, amount());
                    case 1:
                        return fmt::format("UPDATE journal_entry_lines SET journal_entry_id = {} WHERE id = (SELECT "
                                           "MAX(id) FROM journal_entry_lines WHERE journal_entry_id = {});\n",
                                           any_of(entry_ids), any_of(entry_ids));
                    default:
                        return fmt::format("DELETE FROM journal_entry_lines WHERE id = (SELECT MIN(id) FROM "
                                           "journal_entry_lines WHERE journal_entry_id = {});\n",
                                           any_of(entry_ids));
                }
            default:  // an entry's date changed, an invoice or a bill deleted
                switch (pick(3)) {
                    case 0:
                        return fmt::format("UPDATE journal_entries SET entry_date = '{}' WHERE id = {};\n", date,
                                           any_of(entry_ids));
                    case 1:
                        return fmt::format("DELETE FROM invoices WHERE id = {};\n", any_of(invoice_ids));
                    default:
                        return fmt::format("DELETE FROM bills WHERE id = {};\n", any_of(bill_ids));
                }
        }
    }

private:
    std::mt19937 rng_;
};

// Runs `rounds` batches of random units on `co`: each batch of its own, or
// (joined) inside a transaction the test holds. A unit fails after its
// writes one time in six; with `lose`, a unit writing the customer 'lose'
// makes the database give up the batch, whose other units then run again
// each on its own. Returns the derived tables' text at the end.
// With `park` (see db/parked_triggers.hpp) each batch of its own parks the
// insert triggers; `parked` counts the batches that ran without them and
// `refused` those whose commit refused the rows (replayed each on its own).
struct ParkCounts {
    int parked = 0, refused = 0;
};
bool insert_trigger_present(Connection& c) {
    auto n = c.query_row("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'qv_perf_ledger_line_added'",
                         [](Stmt& s) { return s.get_int64(0); });
    return n && *n == 1;
}

std::string run_random_batches(test::CompanyDb& co, unsigned seed, bool joined, bool lose, int rounds,
                               ParkCounts* park = nullptr) {
    Database& db = co.db();
    seed_company(co);
    if (lose)
        co.exec("CREATE TEMP TRIGGER qv_test_lose BEFORE INSERT ON customers WHEN NEW.company_name = 'lose' BEGIN "
                "SELECT RAISE(ROLLBACK, 'lost'); END;");
    RandomUnits units(seed);
    // Ids well above those the company starts with, so both ways name the same rows.
    std::int64_t invoices = RandomUnits::kFirstId, bills = RandomUnits::kFirstId, entries = RandomUnits::kFirstId;
    {
        // Documents of an earlier commit, for the batches to touch.
        auto g = lock_connection(db);
        for (int i = 0; i < 12; ++i) (void)g->exec_batch(units.next(invoices, bills, entries));
    }
    for (int round = 0; round < rounds; ++round) {
        std::optional<ConnectionGuard> outer;
        if (joined) {
            outer.emplace(db);
            EXPECT_TRUE(outer->conn().exec_batch("BEGIN IMMEDIATE"));
        }
        {
            WriteBatch batch(db, std::chrono::hours(1), true);
            batch.park_triggers(park != nullptr);
            bool seen_parked = false;
            std::vector<std::string> done;
            const int count = 2 + static_cast<int>(units.pick(7));
            const int lost_at = lose && units.pick(3) == 0 ? static_cast<int>(units.pick(count)) : -1;
            for (int u = 0; u < count; ++u) {
                const std::string sql = units.next(invoices, bills, entries);
                const bool fails = units.pick(6) == 0;
                auto r = batch.unit([&]() -> Status {
                    seen_parked = seen_parked || !insert_trigger_present(batch.conn());
                    // A statement that fails (a row a unit names is gone) fails the unit.
                    if (auto w = batch.conn().exec_batch(sql); !w) return fail(AppError::from_sqlite(w.error()));
                    if (u == lost_at)
                        (void)batch.conn().exec_batch("INSERT INTO customers (company_name) VALUES ('lose')");
                    if (fails) return fail(AppError::validation("refused"));
                    return {};
                });
                if (r) done.push_back(sql);
                if (batch.lost()) {
                    // The batch's finished units again, each committed on its own.
                    batch.commit_each(true);
                    for (const auto& again : done) {
                        EXPECT_TRUE(batch.unit([&]() -> Status {
                            if (auto w = batch.conn().exec_batch(again); !w)
                                return fail(AppError::from_sqlite(w.error()));
                            return {};
                        }));
                        EXPECT_TRUE(batch.commit());
                    }
                    batch.commit_each(false);
                    done.clear();
                }
            }
            if (park) {
                park->parked += seen_parked ? 1 : 0;
                if (!batch.commit()) {
                    // Refused at the commit: the batch's units again, each on its own.
                    ++park->refused;
                    batch.commit_each(true);
                    for (const auto& again : done) {
                        EXPECT_TRUE(batch.unit([&]() -> Status {
                            if (auto w = batch.conn().exec_batch(again); !w)
                                return fail(AppError::from_sqlite(w.error()));
                            return {};
                        }));
                        EXPECT_TRUE(batch.commit());
                    }
                }
                auto g = lock_connection(db);
                EXPECT_TRUE(insert_trigger_present(g.conn())) << "seed " << seed << " round " << round;
            }
        }
        if (joined) {
            EXPECT_TRUE(outer->conn().exec_batch("COMMIT"));
            outer.reset();
        }
        expect_derived_tables_fresh(db, fmt::format("seed {} round {}{}", seed, round, joined ? " joined" : ""));
    }
    return table_text(db);
}

class DerivedTablesBatchProperty : public ::testing::TestWithParam<unsigned> {};

TEST_P(DerivedTablesBatchProperty, PausedBatchesKeepWhatTheTriggersKeepRowByRow) {
    test::CompanyDb paused, joined;
    const std::string by_pass = run_random_batches(paused, GetParam(), false, false, 10);
    const std::string by_rows = run_random_batches(joined, GetParam(), true, false, 10);
    EXPECT_EQ(by_pass, by_rows);
    // The run wrote something to every kind of table.
    for (const char* table : {"qv_perf_noncash_entries", "qv_perf_receipt_day_totals", "qv_perf_billpaid_day_totals",
                              "qv_perf_opendue_groups"})
        EXPECT_NE(by_pass.find(table), std::string::npos) << table;
}

// Parked insert triggers: the same tables as row by row, every trigger back
// as it was after each batch, some batches run without them and some (a line
// added to a document of an earlier batch) refused at the commit and replayed.
TEST_P(DerivedTablesBatchProperty, ParkedTriggersKeepWhatTheTriggersKeepRowByRow) {
    test::CompanyDb parked, joined;
    const auto triggers = [](test::CompanyDb& co) {
        auto g = lock_connection(co.db());
        auto rows = g->query_all("SELECT name || ' ' || sql FROM sqlite_schema WHERE type = 'trigger' ORDER BY name",
                                 [](Stmt& s) { return s.get_text(0); });
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<std::string>{};
    };
    const auto before = triggers(parked);
    ParkCounts counts;
    const std::string by_pass = run_random_batches(parked, GetParam(), false, false, 10, &counts);
    const std::string by_rows = run_random_batches(joined, GetParam(), true, false, 10);
    EXPECT_EQ(by_pass, by_rows);
    EXPECT_EQ(triggers(parked), before);
    EXPECT_GT(counts.parked, 0);
    EXPECT_GT(counts.refused, 0);
    EXPECT_GT(counts.parked, counts.refused);
}

TEST_P(DerivedTablesBatchProperty, LostBatchesLeaveTheTablesAsAFillGivesThem) {
    test::CompanyDb co;
    (void)run_random_batches(co, GetParam() + 100, false, true, 12);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DerivedTablesBatchProperty, ::testing::Values(1u, 2u, 3u, 4u));

// A random IIF file: invoices (some paid in full), bills, checks, deposits
// and credit memos, and blocks that fail (an account that is not there and
// is not made).
std::string random_iif(unsigned seed, int blocks) {
    std::mt19937 rng(seed);
    const auto pick = [&](unsigned n) { return rng() % n; };
    std::string t =
        "!CUST\tNAME\nCUST\tCust A\nCUST\tCust B\n!VEND\tNAME\nVEND\tVend A\n"
        "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
        "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n!ENDTRNS\n";
    for (int b = 0; b < blocks; ++b) {
        const std::string date = fmt::format("{}/{}/2025", 1 + pick(12), 1 + pick(28));
        const std::string doc = fmt::format("D{}-{}", seed, b);
        const double a = (1 + pick(50000)) / 100.0;
        const std::string amt = fmt::format("{:.2f}", a), neg = fmt::format("-{:.2f}", a);
        const std::string to = pick(8) == 0 ? "No Such Account" : (pick(2) ? "Sales Revenue" : "Long Term Loan");
        switch (pick(5)) {
            case 0:
            case 1:
                t += fmt::format("TRNS\tINVOICE\t{0}\tAccounts Receivable\tCust {1}\t{2}\t{3}\n"
                                 "SPL\tINVOICE\t{0}\t{4}\t\t{5}\tWork\nENDTRNS\n",
                                 date, pick(2) ? "A" : "B", amt, doc, to, neg);
                break;
            case 2:
                t += fmt::format("TRNS\tBILL\t{0}\tAccounts Payable\tVend A\t{1}\t{2}\n"
                                 "SPL\tBILL\t{0}\t{3}\t\t{4}\tParts\nENDTRNS\n",
                                 date, neg, doc, pick(8) == 0 ? "No Such Account" : "Office Supplies", amt);
                break;
            case 3:
                t += fmt::format("TRNS\tCHECK\t{0}\tChecking Account\t\t{1}\t{2}\n"
                                 "SPL\tCHECK\t{0}\t{3}\t\t{4}\nENDTRNS\n",
                                 date, neg, doc, to, amt);
                break;
            default:
                t += fmt::format("TRNS\tGENERAL JOURNAL\t{0}\tLong Term Loan\t\t{1}\t{2}\n"
                                 "SPL\tGENERAL JOURNAL\t{0}\t{3}\t\t{4}\nENDTRNS\n",
                                 date, neg, doc, pick(3) ? "Equipment" : to, amt);
                break;
        }
    }
    return t;
}

// The IIF import in batches of its own, and the same file imported inside
// a transaction the caller holds (its batches joined): both leave every
// derived table as a fill gives it, and the same.
TEST(DerivedTablesIifImport, RandomFilesKeepTheTablesAsTheTriggersDoRowByRow) {
    for (unsigned seed : {7u, 8u, 9u}) {
        const std::string text = random_iif(seed, 60);
        models::IifImportOptions options;
        options.create_missing_customers = true;
        options.create_missing_vendors = true;
        test::CompanyDb own, joined;
        auto a = imports::import_iif_text(own.db(), text, options);
        ASSERT_TRUE(a) << format_app_error(a.error());
        EXPECT_GT(a->imported, 0u) << seed;
        EXPECT_FALSE(a->errors.empty()) << seed;  // the blocks naming no account fail
        expect_derived_tables_fresh(own.db(), fmt::format("iif seed {}", seed));
        {
            ConnectionGuard outer(joined.db());
            ASSERT_TRUE(outer.conn().exec_batch("BEGIN IMMEDIATE"));
            auto b = imports::import_iif_text(joined.db(), text, options);
            ASSERT_TRUE(b) << format_app_error(b.error());
            EXPECT_EQ(a->imported, b->imported) << seed;
            ASSERT_TRUE(outer.conn().exec_batch("COMMIT"));
        }
        expect_derived_tables_fresh(joined.db(), fmt::format("iif seed {} joined", seed));
        EXPECT_EQ(table_text(own.db()), table_text(joined.db())) << seed;
    }
}

// An IIF import whose batch is lost midway (the database gives up the
// transaction at one block's customer): its blocks run again one by one and
// the tables end as a fill gives them, with no mark left.
TEST(DerivedTablesIifImport, ALostBatchLeavesTheTablesAsAFillGivesThem) {
    test::CompanyDb co;
    co.exec("CREATE TEMP TRIGGER qv_test_lose BEFORE INSERT ON customers WHEN NEW.company_name = 'Cust Lost' BEGIN "
            "SELECT RAISE(ROLLBACK, 'lost'); END;");
    std::string text = random_iif(11, 40);
    text += "TRNS\tINVOICE\t3/3/2025\tAccounts Receivable\tCust Lost\t10\tLOST-1\nSPL\tINVOICE\t3/3/2025\tSales "
            "Revenue\t\t-10\tWork\nENDTRNS\n";
    text += random_iif(12, 20).substr(random_iif(12, 0).size());
    models::IifImportOptions options;
    options.create_missing_customers = true;
    options.create_missing_vendors = true;
    auto r = imports::import_iif_text(co.db(), text, options);
    ASSERT_TRUE(r) << format_app_error(r.error());
    EXPECT_GT(r->imported, 0u);
    expect_derived_tables_fresh(co.db(), "lost iif batch");
}

// Grouped invoices from a random sheet (some groups fail: a customer that is
// not there and is not made), in batches of their own and joined to a
// transaction the caller holds: the tables as a fill gives them, and the same.
TEST(DerivedTablesGroupedImport, RandomSheetsKeepTheTablesAsTheTriggersDoRowByRow) {
    models::GroupedImportSpec spec;
    spec.group_by = "Order";
    spec.kind = models::GroupedDocumentKind::Invoice;
    spec.header_fields = {{"document_number", {"Order"}, " ", false},
                          {"document_date", {"Date"}, " ", false},
                          {"customer_name", {"Customer"}, " ", false}};
    spec.line_fields = {{"description", {"Item"}, " ", false}, {"quantity", {"Qty"}, " ", false},
                        {"unit_price", {"Price"}, " ", false}};
    spec.create_missing_customers = false;
    for (unsigned seed : {21u, 22u}) {
        std::mt19937 rng(seed);
        std::string sheet = "Order,Date,Customer,Item,Qty,Price\n";
        for (int order = 0; order < 40; ++order)
            for (unsigned line = 0, n = 1 + rng() % 3; line < n; ++line)
                sheet += fmt::format("G{}-{},2025-{:02}-{:02},{},Item {},{},{:.2f}\n", seed, order, 1 + rng() % 12,
                                     1 + rng() % 28, rng() % 6 == 0 ? "Nobody" : "Acme", rng() % 9, 1 + rng() % 5,
                                     (1 + rng() % 30000) / 100.0);
        test::CompanyDb own, joined;
        for (auto* co : {&own, &joined}) co->exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        // The run parks the sets' insert triggers in each batch: all of them
        // are back, as they were, when it ends, and the file is whole.
        const auto text_of = [&](const char* sql) {
            auto g = lock_connection(own.db());
            auto t = g->query_row(sql, [](Stmt& st) { return st.get_text(0); });
            EXPECT_TRUE(t) << sql;
            return t ? *t : std::string();
        };
        const auto schema = [&] {
            return text_of("SELECT group_concat(name || ' ' || sql, char(10)) FROM (SELECT name, sql FROM sqlite_schema "
                           "WHERE type IN ('trigger', 'index') ORDER BY name)");
        };
        const std::string before = schema();
        auto a = imports::import_grouped_documents(own.db(), sheet, spec);
        ASSERT_TRUE(a) << format_app_error(a.error());
        EXPECT_GT(a->imported, 0u) << seed;
        EXPECT_GT(a->failed, 0u) << seed;
        test::make_due_day_indexes(own.db());
        EXPECT_EQ(schema(), before) << seed;
        EXPECT_EQ(text_of("PRAGMA integrity_check"), "ok") << seed;
        expect_derived_tables_fresh(own.db(), fmt::format("grouped seed {}", seed));
        {
            ConnectionGuard outer(joined.db());
            ASSERT_TRUE(outer.conn().exec_batch("BEGIN IMMEDIATE"));
            auto b = imports::import_grouped_documents(joined.db(), sheet, spec);
            ASSERT_TRUE(b) << format_app_error(b.error());
            EXPECT_EQ(a->imported, b->imported) << seed;
            ASSERT_TRUE(outer.conn().exec_batch("COMMIT"));
        }
        expect_derived_tables_fresh(joined.db(), fmt::format("grouped seed {} joined", seed));
        EXPECT_EQ(table_text(own.db()), table_text(joined.db())) << seed;
    }
}

// Each account's running balance less what its posted lines sum to, in
// cents: an import moves both alike.
std::string mapped_balance_gaps(Database& db) {
    auto g = lock_connection(db);
    auto rows = g->query_all(
        "SELECT a.id || ':' || CAST(ROUND(a.current_balance * 100) - ROUND(COALESCE((SELECT SUM(l.debit_amount - "
        "l.credit_amount) FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id WHERE "
        "l.account_id = a.id AND e.is_posted = 1), 0) * 100) AS INTEGER) FROM accounts a ORDER BY a.id",
        [](Stmt& s) { return s.get_text(0); });
    EXPECT_TRUE(rows);
    std::string out;
    for (const auto& r : rows ? *rows : std::vector<std::string>{}) out += r + " ";
    return out;
}

// Column-mapped invoices and bills from random files (drafts, voids and
// sent ones, taxed lines), written with the derived sets put off to the
// run's end: the tables as a fill gives them, every balance moved as its
// lines, the same when joined to a transaction the caller holds; and a file
// refused half way leaves the tables and balances as they were.
TEST(DerivedTablesMappedImport, RandomFilesKeepTheTablesAsAFillGivesThem) {
    const std::vector<std::string> invoice_fields{"invoice_number", "customer_name", "invoice_date", "item_description",
                                                  "quantity", "unit_price", "tax_amount", "status"};
    const std::vector<std::string> bill_fields{"bill_number", "vendor_name", "bill_date", "item_description",
                                               "quantity", "unit_price", "status"};
    for (unsigned seed : {31u, 32u}) {
        std::mt19937 rng(seed);
        std::string invoices, bills;
        for (int doc = 0; doc < 30; ++doc) {
            const char* status = rng() % 5 == 0 ? "Draft" : rng() % 6 == 0 ? "Void" : "Sent";
            for (unsigned line = 0, n = 1 + rng() % 3; line < n; ++line)
                invoices += fmt::format("M{}-{},{},2025-{:02}-{:02},Item {},{},{:.2f},{},{}\n", seed, doc,
                                        doc % 2 ? "Acme" : "Bolt", 1 + rng() % 12, 1 + rng() % 28, rng() % 9,
                                        1 + rng() % 5, (1 + rng() % 30000) / 100.0,
                                        rng() % 3 == 0 ? fmt::format("{:.2f}", (rng() % 900) / 100.0) : "", status);
            for (unsigned line = 0, n = 1 + rng() % 2; line < n; ++line)
                bills += fmt::format("B{}-{},Paper Co,2025-{:02}-{:02},Paper {},{},{:.2f},Unpaid\n", seed, doc,
                                     1 + rng() % 12, 1 + rng() % 28, rng() % 9, 1 + rng() % 4,
                                     (1 + rng() % 20000) / 100.0);
        }
        test::MappedImportCompany own, joined;
        for (auto* co : {&own, &joined})
            co->exec("INSERT INTO customers (company_name) VALUES ('Acme'), ('Bolt');"
                     "INSERT INTO vendors (vendor_number, company_name, default_expense_account_id, is_active) "
                     "VALUES ('V-0001', 'Paper Co', " + std::to_string(co->account("6400")) + ", 1)");
        const std::string gaps = mapped_balance_gaps(own.db());
        EXPECT_GT(own.imported("invoices", invoice_fields, invoices).imported, 0u) << seed;
        EXPECT_GT(own.imported("bills", bill_fields, bills).imported, 0u) << seed;
        expect_derived_tables_fresh(own.db(), fmt::format("mapped seed {}", seed));
        EXPECT_EQ(mapped_balance_gaps(own.db()), gaps) << seed;
        {
            ConnectionGuard outer(joined.db());
            ASSERT_TRUE(outer.conn().exec_batch("BEGIN IMMEDIATE"));
            EXPECT_GT(joined.imported("invoices", invoice_fields, invoices).imported, 0u) << seed;
            EXPECT_GT(joined.imported("bills", bill_fields, bills).imported, 0u) << seed;
            ASSERT_TRUE(outer.conn().exec_batch("COMMIT"));
        }
        expect_derived_tables_fresh(joined.db(), fmt::format("mapped seed {} joined", seed));
        EXPECT_EQ(table_text(own.db()), table_text(joined.db())) << seed;

        // Refused at its last document, after the others were written.
        own.exec("CREATE TRIGGER test_refuse_mapped_line BEFORE INSERT ON invoice_line_items WHEN NEW.description = "
                 "'Refused' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        const std::string before = table_text(own.db()), balances = mapped_balance_gaps(own.db());
        const auto invoices_before = own.count("invoices");
        std::string refused;
        for (int doc = 0; doc < 10; ++doc)
            refused += fmt::format("R{}-{},Acme,2025-03-{:02},{},1,10,,Sent\n", seed, doc, 1 + doc,
                                   doc == 9 ? "Refused" : "Mug");
        own.refused("invoices", invoice_fields, refused);
        EXPECT_EQ(own.count("invoices"), invoices_before) << seed;
        EXPECT_EQ(table_text(own.db()), before) << seed;
        EXPECT_EQ(mapped_balance_gaps(own.db()), balances) << seed;
        expect_derived_tables_fresh(own.db(), fmt::format("mapped seed {} refused", seed));
    }
}

}  // namespace
}  // namespace qv::db
