// The audit of an import written before each commit: the same audit rows as
// the per-row triggers on random runs, nothing of a rolled-back unit or a lost
// batch (and a replayed one logged once), and each kind of import leaving
// each record it made in the trail once, with its values and its source.
#include "services/audit/batch_audit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "db/write_batch.hpp"
#include "json/json.hpp"
#include "models/import/import_profile.hpp"
#include "models/import/iif_records.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/audit_names.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/audit/row_audit.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/iif_import.hpp"
#include "support/company_db.hpp"
#include "support/mapped_import_company.hpp"

namespace qv::ledger {
namespace {

using Rows = std::vector<std::string>;

constexpr std::string_view kWatched[] = {"customers", "products", "classes"};
// The same, with a name that is no table of the books (left out).
constexpr std::string_view kWatchedAndNot[] = {"customers", "products", "classes", "not_a_table"};

// The audit rows after `mark`, each as one text, in a fixed order.
Rows batch_audit_rows(db::Database& db, std::int64_t mark) {
    auto g = db::lock_connection(db);
    auto rows = g->query_all(
        "SELECT table_name || ' ' || record_id || ' ' || action || ' ' || COALESCE(old_values, '-') || ' ' || "
        "COALESCE(new_values, '-') || ' ' || COALESCE(user_id, '-') FROM audit_log WHERE id > ?1 "
        "ORDER BY table_name, record_id, action, old_values, new_values",
        [](db::Stmt& st) { return st.get_text(0); }, mark);
    EXPECT_TRUE(rows);
    return rows.value_or(Rows{});
}

Status batch_audit_sql(db::WriteBatch& batch, const std::string& sql) {
    if (auto r = batch.conn().exec_batch(sql); !r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// One random run: batches of units, each a write (or a refused one) on the
// watched tables and one that is not. A row there before the run is changed
// at most once a batch (the triggers log each statement's change, the batch
// each transaction's), and kept figures move only on such rows (a made
// row's "INSERT" row shows them as committed, the triggers' as they were at
// its last change).
struct RandomRun {
    std::uint32_t seed = 0;
    std::vector<std::vector<std::string>> batches;  // units of SQL; "!" first: the unit fails after it
};

RandomRun random_run(std::uint32_t seed, std::int64_t first_customer, std::int64_t last_customer) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    RandomRun run{seed, {}};
    std::set<std::int64_t> removed;
    int made = 0;
    for (int b = 0; b < 4; ++b) {
        std::vector<std::string> units;
        std::set<std::int64_t> changed;
        bool old_part_renamed = false;
        for (int u = 0; u < 12; ++u) {
            const std::int64_t old = first_customer + pick(static_cast<int>(last_customer - first_customer + 1));
            const bool free_old = !changed.contains(old) && !removed.contains(old);
            const std::string id = std::to_string(old);
            const std::string name = "'Made " + std::to_string(seed) + "-" + std::to_string(++made) + "'";
            switch (pick(11)) {
            case 0:
            case 1: units.push_back("INSERT INTO customers (company_name, email, phone) VALUES (" + name + ", 'm@x.c', " +
                                    std::to_string(pick(1000)) + ")"); break;
            case 2: units.push_back("INSERT INTO products (sku, name, unit_price, quantity_on_hand) VALUES (" + name + ", " +
                                    name + ", " + std::to_string(pick(500)) + ".25, 3)"); break;
            case 3:  // a row the run made, changed (in this batch or a later one)
                units.push_back("UPDATE customers SET phone = '" + std::to_string(pick(1000)) +
                                "' WHERE id = (SELECT max(id) FROM customers) AND id > " + std::to_string(last_customer)); break;
            case 4:
                if (!free_old) continue;
                changed.insert(old);
                units.push_back("UPDATE customers SET email = 'new" + std::to_string(pick(1000)) + "@x.c', notes = " +
                                (pick(2) ? "NULL" : "'noted'") + " WHERE id = " + id); break;
            case 5:  // only left-out columns or kept figures: no change of the record
                units.push_back(pick(2) ? "UPDATE customers SET updated_at = datetime('now', '+1 day') WHERE id = " + id
                                        : "UPDATE products SET quantity_on_hand = quantity_on_hand + 1 WHERE sku = 'OLD-1'"); break;
            case 6:
                if (!free_old || pick(2)) continue;
                removed.insert(old);
                units.push_back("DELETE FROM customers WHERE id = " + id); break;
            case 7: units.push_back("!INSERT INTO customers (company_name) VALUES ('Refused')"); break;
            case 9:  // a field set to what it holds: no change of the record
                units.push_back("UPDATE customers SET phone = phone, updated_at = updated_at WHERE id = " + id); break;
            case 10:  // a kept figure and a field in one statement
                if (old_part_renamed) continue;
                old_part_renamed = true;
                units.push_back("UPDATE products SET quantity_on_hand = quantity_on_hand + 2, name = " + name +
                                " WHERE sku = 'OLD-1'"); break;
            default: units.push_back("INSERT INTO locations (name) VALUES (" + name + ")"); break;
            }
        }
        run.batches.push_back(std::move(units));
    }
    return run;
}

void play(db::Database& db, const RandomRun& run, db::BatchStep* step) {
    db::WriteBatch batch(db, std::chrono::hours(1), false);
    batch.set_step(step);
    for (const auto& units : run.batches) {
        for (const auto& unit : units) {
            const bool refused = unit.starts_with("!");
            auto done = batch.unit([&]() -> Status {
                if (auto r = batch_audit_sql(batch, refused ? unit.substr(1) : unit); !r) return r;
                if (refused) return fail(AppError::validation("refused"));
                return {};
            });
            EXPECT_EQ(bool(done), !refused) << run.seed << ": " << unit;
        }
        EXPECT_TRUE(batch.commit()) << run.seed;
    }
}

class BatchAuditTest : public ::testing::Test {
protected:
    test::MappedImportCompany co;

    std::int64_t audit_rows(const std::string& where = "1") {
        return co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE " + where);
    }
};

// On random runs the rows logged before each commit are those the per-row
// triggers log, value for value.
TEST(BatchAuditRuns, RandomRunsLogWhatThePerRowTriggersLog) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        test::CompanyDb by_row, by_batch;
        const std::string books =
            "INSERT INTO customers (company_name, email, phone) VALUES ('Old 1', 'o@x.c', '1'), ('Old 2', NULL, '2'), "
            "('Old 3', 'p@x.c', NULL), ('Old 4', 'q@x.c', '4'), ('Old 5', 'r@x.c', '5');"
            "INSERT INTO products (sku, name, unit_price, quantity_on_hand) VALUES ('OLD-1', 'Old part', 2.5, 10);";
        by_row.exec(books);
        by_batch.exec(books);
        const std::int64_t row_mark = last_audit_row(by_row.db()), batch_mark = last_audit_row(by_batch.db());
        const std::int64_t last = largest_row_id(by_row.db(), "customers");
        const RandomRun run = random_run(seed, last - 4, last);
        {
            BulkAudit audit(by_row.db(), kSourceCsvImport, kWatched);
            ASSERT_TRUE(audit.ok());
            play(by_row.db(), run, nullptr);
        }
        {
            BatchAudit audit(by_batch.db(), kSourceCsvImport, kWatchedAndNot);
            ASSERT_TRUE(audit.ok());
            play(by_batch.db(), run, &audit);
        }
        const Rows expected = batch_audit_rows(by_row.db(), row_mark);
        EXPECT_FALSE(expected.empty()) << seed;
        EXPECT_EQ(batch_audit_rows(by_batch.db(), batch_mark), expected) << "seed " << seed;
    }
}

// Made and removed in one batch, made and changed in the next, changed and
// removed: the rows a record's history leaves, under the run's source; and
// writes outside the run or to other tables leave none.
TEST_F(BatchAuditTest, ARecordsHistoryAcrossBatchesIsLoggedOnce) {
    co.exec("INSERT INTO customers (company_name, email) VALUES ('Kept', 'k@x.c')");
    const std::int64_t kept = largest_row_id(co.db(), "customers");
    const std::int64_t mark = last_audit_row(co.db());
    std::int64_t brief = 0, later = 0;
    {
        BatchAudit audit(co.db(), kSourceIifImport, std::span<const std::string_view>(kWatched));
        ASSERT_TRUE(audit.ok());
        db::WriteBatch batch(co.db(), std::chrono::hours(1), false);
        batch.set_step(&audit);
        auto sql = [&](const std::string& s) { return batch.unit([&] { return batch_audit_sql(batch, s); }); };
        ASSERT_TRUE(sql("INSERT INTO customers (company_name) VALUES ('Brief')"));
        brief = largest_row_id(co.db(), "customers");
        ASSERT_TRUE(sql("DELETE FROM customers WHERE id = " + std::to_string(brief)));
        ASSERT_TRUE(sql("INSERT INTO customers (company_name, phone) VALUES ('Later', '1')"));
        later = largest_row_id(co.db(), "customers");
        ASSERT_TRUE(sql("UPDATE customers SET email = 'changed@x.c' WHERE id = " + std::to_string(kept)));
        ASSERT_TRUE(batch.commit());
        ASSERT_TRUE(sql("UPDATE customers SET phone = '2' WHERE id = " + std::to_string(later)));
        ASSERT_TRUE(sql("UPDATE customers SET company_name = 'Kept twice' WHERE id = " + std::to_string(kept)));
        ASSERT_TRUE(sql("DELETE FROM customers WHERE id = " + std::to_string(kept)));
        // Another thread's write waits for the batch and is not the run's.
        std::thread other([&] { co.exec("INSERT INTO customers (company_name) VALUES ('Other thread')"); });
        ASSERT_TRUE(batch.commit());
        other.join();
    }
    const std::string later_then = read_row_snapshot(co.db(), "customers", later).value_or("");
    co.exec("UPDATE customers SET phone = '3' WHERE id = " + std::to_string(later));
    auto g = db::lock_connection(co.db());
    auto rows = g->query_all(
        "SELECT record_id || ' ' || action || ' ' || COALESCE(old_values, '-') || ' ' || COALESCE(new_values, '-') || "
        "' ' || user_id FROM audit_log WHERE id > ?1 ORDER BY id",
        [](db::Stmt& st) { return st.get_text(0); }, mark);
    ASSERT_TRUE(rows);
    const std::string k = std::to_string(kept), b = std::to_string(brief), l = std::to_string(later);
    struct Row {
        std::string starts, holds;  // the row's start, and a text it holds
    };
    const Row expected[] = {
        {b + " INSERT - {", "\"company_name\":\"Brief\""},
        {b + " DELETE {", "\"company_name\":\"Brief\""},
        {k + " UPDATE {\"email\":\"k@x.c\"} {\"email\":\"changed@x.c\"} IIF import", ""},
        // The record as it stood when the run ended, not after the later change.
        {l + " INSERT - " + later_then + " IIF import", "\"phone\":\"2\""},
        {k + " UPDATE {\"company_name\":\"Kept\"} {\"company_name\":\"Kept twice\"} IIF import", ""},
        {k + " DELETE {", "\"company_name\":\"Kept twice\""},
    };
    ASSERT_EQ(rows->size(), std::size(expected));
    for (std::size_t i = 0; i < rows->size(); ++i) {
        EXPECT_TRUE((*rows)[i].starts_with(expected[i].starts)) << i << ": " << (*rows)[i];
        EXPECT_NE((*rows)[i].find(expected[i].holds), std::string::npos) << i << ": " << (*rows)[i];
        EXPECT_TRUE((*rows)[i].ends_with(" IIF import")) << i << ": " << (*rows)[i];
    }
    EXPECT_NE((*rows)[5].find("\"email\":\"changed@x.c\""), std::string::npos) << (*rows)[5];
}

// A unit rolled back to its savepoint and a lost batch leave no audit row; the
// lost batch's units run again, each committed alone, are logged once.
TEST_F(BatchAuditTest, RolledBackAndLostBatchesLeaveNothingAndAReplayLogsOnce) {
    co.exec("CREATE TEMP TRIGGER batch_audit_gone BEFORE INSERT ON customers WHEN NEW.company_name = 'gone' "
            "BEGIN SELECT RAISE(ROLLBACK, 'gone'); END;");
    const std::int64_t mark = last_audit_row(co.db());
    {
        BatchAudit audit(co.db(), kSourceCsvImport, std::span<const std::string_view>(kWatched));
        db::WriteBatch batch(co.db(), std::chrono::hours(1), true);
        batch.set_step(&audit);
        auto add = [&](const std::string& name) {
            return batch.unit([&] {
                return batch_audit_sql(batch, "INSERT INTO customers (company_name) VALUES ('" + name + "')");
            });
        };
        EXPECT_TRUE(add("first"));
        EXPECT_FALSE(batch.unit([&]() -> Status {
            (void)batch_audit_sql(batch, "INSERT INTO customers (company_name) VALUES ('undone')");
            return fail(AppError::validation("refused"));
        }));
        EXPECT_TRUE(add("replayed"));
        EXPECT_FALSE(add("gone"));
        ASSERT_TRUE(batch.lost());
        batch.commit_each(true);
        for (const char* name : {"first", "replayed"}) {
            EXPECT_TRUE(add(name));
            EXPECT_TRUE(batch.commit());
        }
        batch.commit_each(false);
        // The open batch is committed, with its audit rows, when the run ends.
        EXPECT_TRUE(add("last"));
    }
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM customers WHERE company_name IN ('undone', 'gone')"), 0);
    for (const char* name : {"first", "replayed", "last"}) {
        const std::int64_t id = co.scalar_int(std::string("SELECT id FROM customers WHERE company_name = '") + name + "'");
        EXPECT_EQ(audit_rows("table_name = 'customers' AND record_id = " + std::to_string(id) +
                             " AND action = 'INSERT' AND user_id = 'CSV import' AND id > " + std::to_string(mark)),
                  1)
            << name;
    }
    EXPECT_EQ(audit_rows("id > " + std::to_string(mark)), 3);
}

// Each kind of import leaves each record it made in the trail once, with its
// values and its source, named as the trail names it.
TEST_F(BatchAuditTest, EachKindOfImportLeavesEachRecordItMadeOnce) {
    co.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    models::GroupedImportSpec spec;
    spec.group_by = "Order";
    spec.kind = models::GroupedDocumentKind::Invoice;
    spec.header_fields = {{"document_number", {"Order"}, " ", false},
                          {"document_date", {"Date"}, " ", false},
                          {"customer_name", {"Customer"}, " ", false}};
    spec.line_fields = {{"description", {"Item"}, " ", false}, {"quantity", {"Qty"}, " ", false},
                        {"unit_price", {"Price"}, " ", false}};
    spec.create_missing_customers = true;
    const auto grouped = [&](const std::string& rows) {
        auto r = imports::import_grouped_documents(co.db(), "Order,Date,Customer,Item,Qty,Price\n" + rows, spec);
        return r && r->imported == 1 && r->failed == 0;
    };
    struct Kind {
        std::string name;
        std::function<bool()> run;
        std::string source;
        std::string table, field, value;  // a record made, by a field of its logged values
    };
    const std::vector<Kind> kinds = {
        {"IIF", [&] {
             const std::string text =
                 "!ACCNT\tNAME\tACCNTTYPE\nACCNT\tWork Income\tINC\nACCNT\tSavings Account\tBANK\n"
                 "!CUST\tNAME\nCUST\tIif Customer\n!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
                 "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n!ENDTRNS\n"
                 "TRNS\tINVOICE\t1/2/2024\tAccounts Receivable\tIif Customer\t10\tIIF-1\tFirst\n"
                 "SPL\tINVOICE\t1/2/2024\tWork Income\t\t-10\tWork\nENDTRNS\n"
                 // A block that fails leaves nothing, its new customer and item included.
                 "TRNS\tINVOICE\t1/2/2024\tAccounts Receivable\tNever Made\t10.006\tIIF-2\tOff\n"
                 "SPL\tINVOICE\t1/2/2024\tWork Income\t\t-10\tWork\nENDTRNS\n"
                 "TRNS\tGENERAL JOURNAL\t1/3/2024\tChecking Account\t\t25\t\tMoved\n"
                 "SPL\tGENERAL JOURNAL\t1/3/2024\tSavings Account\t\t-25\tMoved\nENDTRNS\n";
             auto r = imports::import_iif_text(co.db(), text, {{}, true, true, true, true});
             EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
             return r && r->imported == 2 && r->errors.size() == 1 &&
                    co.scalar_int("SELECT COUNT(*) FROM customers WHERE company_name = 'Never Made'") == 0;
         }, "IIF import", "customers", "company_name", "Iif Customer"},
        {"mapped customers", [&] {
             auto r = co.import("customers", {"company_name", "email"}, "Mapped Ltd,m@x.c\nSecond Ltd,s@x.c\n");
             return r && r->imported == 2;
         }, "CSV import", "customers", "company_name", "Second Ltd"},
        {"mapped invoices", [&] {
             auto r = co.import("invoices", {"invoice_number", "customer_name", "invoice_date", "item_description",
                                             "quantity", "unit_price"},
                                "MAP-1,Acme,2024-01-15,Mug,2,5\n");
             return r && r->imported == 1;
         }, "CSV import", "invoices", "invoice_number", "MAP-1"},
        {"grouped invoices", [&] { return grouped("G-1,3/7/2024,Grouped Co,Mug,2,5\n"); }, "CSV import", "invoices",
         "invoice_number", "G-1"},
        {"command-line import", [&] {
             const ImportSource source(kSourceCommandLineImport);
             return grouped("C-1,3/7/2024,Cli Co,Mug,1,5\n");
         }, "Command-line import", "customers", "company_name", "Cli Co"},
    };
    for (const auto& k : kinds) {
        const std::int64_t mark = last_audit_row(co.db());
        std::vector<std::int64_t> largest;
        for (const auto table : kImportedRecordTables) largest.push_back(largest_row_id(co.db(), table));
        ASSERT_TRUE(k.run()) << k.name;
        // Every record made has exactly one row, under the source, and nothing else is logged.
        std::int64_t made_in_all = 0;
        for (std::size_t i = 0; i < std::size(kImportedRecordTables); ++i) {
            const std::string table(kImportedRecordTables[i]);
            const std::string own = table == "journal_entries" ? " AND source_id IS NULL" : "";  // not a posting
            const std::int64_t made =
                co.scalar_int("SELECT COUNT(*) FROM " + table + " WHERE id > " + std::to_string(largest[i]) + own);
            made_in_all += made;
            EXPECT_EQ(audit_rows("table_name = '" + table + "' AND action = 'INSERT' AND user_id = '" + k.source +
                                 "' AND id > " + std::to_string(mark)),
                      made)
                << k.name << ": " << table;
        }
        EXPECT_GT(made_in_all, 0) << k.name;
        EXPECT_EQ(audit_rows("id > " + std::to_string(mark)), made_in_all) << k.name;
        const std::int64_t id = co.scalar_int("SELECT MAX(id) FROM " + k.table + " WHERE " + k.field + " = '" + k.value + "'");
        const std::string values = co.scalar_text("SELECT new_values FROM audit_log WHERE table_name = '" + k.table +
                                                  "' AND record_id = " + std::to_string(id) + " AND id > " +
                                                  std::to_string(mark));
        EXPECT_EQ(json::parse(values).value_or(json::Value()),
                  json::parse(read_row_snapshot(co.db(), k.table, id).value_or("")).value_or(json::Value()))
            << k.name;
        audit::AuditLogEntry entry{0, k.table, id, "INSERT", std::nullopt, values, k.source, ""};
        const auto named = audit::describe_audit_entries(co.db(), {entry});
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].source, k.source) << k.name;
        EXPECT_EQ(named[0].user_id, std::nullopt) << k.name;
    }
}

// A LAN user's import is logged under the user and the source, and its rows
// are noted as the command's own, so the host does not log them again.
TEST_F(BatchAuditTest, ALanUsersImportIsLoggedUnderTheUserAndNotedAsTheCommands) {
    const AuditScope scope("ann");
    ASSERT_TRUE(co.import("customers", {"company_name"}, "Lan Ltd\n"));
    const std::int64_t id = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Lan Ltd'");
    EXPECT_EQ(co.scalar_text("SELECT group_concat(user_id) FROM audit_log WHERE table_name = 'customers' AND "
                             "record_id = " + std::to_string(id)),
              "ann \xC2\xB7 CSV import");
    EXPECT_TRUE(audit_row_touched("customers", id));
}

// A journal entry is logged as a record of its own only when it has no source
// (or is an accountant's entry naming itself as it goes); a document's
// posting is not, even when its id happens to equal the document's. Both the
// per-row triggers and the batch step follow the one rule.
TEST_F(BatchAuditTest, ADocumentsPostingIsNotLoggedApartWhateverItsId) {
    const std::int64_t base = largest_row_id(co.db(), "journal_entries") + 100;
    auto entry = [&](std::int64_t id, const std::string& type, const std::string& source) {
        return "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, source_id) VALUES (" +
               std::to_string(id) + ", 'JE-T" + std::to_string(id) + "', '2026-03-01', " + type + ", " + source + ")";
    };
    for (const bool by_batch : {false, true}) {
        const std::int64_t first = base + (by_batch ? 10 : 0);
        const std::string own = std::to_string(first), self_posting = std::to_string(first + 1),
                          posting = std::to_string(first + 2), accountant = std::to_string(first + 3);
        const std::string units[] = {
            entry(first, "NULL", "NULL"),                     // a manual entry
            entry(first + 1, "'invoice'", self_posting),      // invoice N posted as entry N
            entry(first + 2, "'bill'", "7"),                  // a bill's posting
            entry(first + 3, "'accountant'", "NULL"),         // an accountant's entry ...
            "UPDATE journal_entries SET source_id = id WHERE id = " + accountant,  // ... named as it is removed
            "DELETE FROM journal_entries WHERE id = " + accountant,
        };
        const std::int64_t mark = last_audit_row(co.db());
        constexpr std::string_view kEntries[] = {"journal_entries"};
        if (by_batch) {
            BatchAudit audit(co.db(), kSourceIifImport, std::span<const std::string_view>(kEntries));
            ASSERT_TRUE(audit.ok());
            db::WriteBatch batch(co.db(), std::chrono::hours(1), false);
            batch.set_step(&audit);
            for (const auto& unit : units) {
                ASSERT_TRUE(batch.unit([&] { return batch_audit_sql(batch, unit); })) << unit;
            }
            ASSERT_TRUE(batch.commit());
        } else {
            BulkAudit audit(co.db(), kSourceIifImport, std::span<const std::string_view>(kEntries));
            ASSERT_TRUE(audit.ok());
            for (const auto& unit : units) co.exec(unit);
        }
        auto g = db::lock_connection(co.db());
        auto rows = g->query_all(
            "SELECT record_id || ' ' || action FROM audit_log WHERE id > ?1 AND table_name = 'journal_entries' "
            "ORDER BY record_id, id",
            [](db::Stmt& st) { return st.get_text(0); }, mark);
        ASSERT_TRUE(rows);
        const std::vector<std::string> expected = {own + " INSERT", accountant + " INSERT", accountant + " DELETE"};
        EXPECT_EQ(*rows, expected) << (by_batch ? "batch step" : "per-row triggers");
    }
}

}  // namespace
}  // namespace qv::ledger
