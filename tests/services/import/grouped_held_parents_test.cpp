// A grouped invoice run holding its new invoices and entries (with their
// lines) for the batch's end, against the same file written row by row with
// each document: the same outcome and messages, rows, ids, row versions,
// sequence, collected tax and derived sets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/held_new_rows.hpp"
#include "db/paused_sets.hpp"
#include "db/write_batch.hpp"
#include "models/sales/invoice.hpp"
#include "services/import/grouped_import.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/derived_tables_check.hpp"
#include "support/ledger_company.hpp"

namespace qv::imports {
namespace {

// Order,Num,Date,Customer,Item,Qty,Price: the number apart from the group key,
// so two orders may ask for one number and an order may give none.
models::GroupedImportSpec held_parents_spec() {
    const auto map = [](const char* field, const char* column) {
        return models::FieldMapping{field, {column}, " ", false};
    };
    models::GroupedImportSpec spec;
    spec.group_by = "Order";
    spec.kind = models::GroupedDocumentKind::Invoice;
    spec.header_fields = {map("document_number", "Num"), map("document_date", "Date"),
                          map("customer_name", "Customer")};
    spec.line_fields = {map("description", "Item"), map("quantity", "Qty"), map("unit_price", "Price")};
    spec.create_missing_customers = true;
    spec.create_missing_products = true;
    return spec;
}

// Every row of `table` in id order, its times (the columns named *_at) and
// drawn entry numbers left out; an account's row_version too, which rises
// once per batch's flush and so follows the batches' timing.
std::string held_parents_rows(test::LedgerCompany& co, const std::string& table) {
    const std::string columns = co.scalar_text(
        "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM pragma_table_info('" + table +
        "') WHERE name NOT LIKE '%\\_at' ESCAPE '\\' AND name != 'entry_number'" +
        (table == "accounts" ? " AND name != 'row_version'" : ""));
    return co.scalar_text("SELECT group_concat(r, char(10)) FROM (SELECT " + columns + " AS r FROM " + table +
                          " ORDER BY rowid)");
}

std::string held_parents_books(test::LedgerCompany& co) {
    std::string out;
    for (const char* t : {"invoices", "invoice_line_items", "journal_entries", "journal_entry_lines",
                          "sales_tax_collected", "customers", "accounts", "sqlite_sequence"})
        out += std::string(t) + ":\n" + held_parents_rows(co, t) + "\n";
    out += "entry numbers distinct: " +
           co.scalar_text(
               "SELECT COUNT(DISTINCT entry_number) = COUNT(*) FROM "
               "journal_entries") +
           "\n";
    auto g = db::lock_connection(co.db());
    return out + test::derived_tables_text(g.conn());
}

std::string held_parents_outcome(const models::GroupedImportOutcome& o) {
    std::string out = std::to_string(o.imported) + "/" + std::to_string(o.skipped) + "/" + std::to_string(o.failed);
    for (const auto& e : o.errors) out += "\n" + e;
    for (const auto& w : o.warnings) out += "\n" + w;
    for (const auto id : o.created_ids) out += " " + std::to_string(id);
    return out;
}

// What the company's tables have held before: nothing (fresh), invoices and
// entries only, or every table of the run.
enum class HeldParentsPast { Fresh, ParentsOnly, All };

// A document that fails loses its batch, which is written again unit by unit
// with nothing held, and the run holds nothing from then on.
struct HeldParentsCase {
    const char* name;
    HeldParentsPast past;
    bool numbers_clash;    // an order takes an earlier order's number, a later one a
                           // number the books hold
    bool bad_row;          // a row midway fails its document
    std::uint64_t failed;  // documents failed
};

void held_parents_setup(test::LedgerCompany& co, HeldParentsPast past) {
    co.exec(
        "UPDATE tax_rates SET is_active = 0;"
        "INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('State', 10);"
        "INSERT INTO tax_rates (name, rate, is_active, jurisdiction_id) "
        "VALUES ('Ten', 10, 1, (SELECT MAX(id) FROM tax_jurisdictions));"
        "INSERT INTO customers (company_name, tax_exempt, tax_rate_id) "
        "VALUES ('Acme', 0, (SELECT id FROM tax_rates WHERE name = 'Ten'));"
        "INSERT INTO customers (company_name, tax_exempt) VALUES ('Free Co', 1)");
    if (past == HeldParentsPast::Fresh) return;
    // Ids used and given up, and a number taken: the held ids start past them.
    co.exec(
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, "
        "due_date) "
        "VALUES ('TAKEN', 1, '2024-01-01', '2024-01-01');"
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, "
        "due_date) "
        "VALUES ('OLD', 1, '2024-01-01', '2024-01-01');"
        "INSERT INTO journal_entries (entry_number, entry_date) VALUES "
        "('OLD-1', '2024-01-01');");
    if (past == HeldParentsPast::All)
        co.exec(
            "INSERT INTO invoice_line_items (invoice_id, description) "
            "VALUES ((SELECT id FROM invoices WHERE invoice_number = 'OLD'), "
            "'old');"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, "
            "debit_amount, credit_amount) "
            "VALUES ((SELECT id FROM journal_entries WHERE entry_number = "
            "'OLD-1'), 1, 0, 0);");
    co.exec(
        "DELETE FROM invoices WHERE invoice_number = 'OLD';"
        "DELETE FROM journal_entries WHERE entry_number = 'OLD-1'");
}

std::string held_parents_file(const HeldParentsCase& c) {
    std::string rows = "Order,Num,Date,Customer,Item,Qty,Price\n";
    for (int i = 0; i < 600; ++i) {
        const std::string order = "O-" + std::to_string(i);
        // Numbers: its own, one an earlier order of the file took, one the
        // books hold, or none (the next number is made).
        std::string num = "N-" + std::to_string(i);
        if (c.numbers_clash && i == 250) num = "N-243";
        if (c.numbers_clash && i == 400) num = "TAKEN";
        if (i % 151 == 30) num = "";
        const char* party = i % 3 == 0 ? "Acme" : (i % 3 == 1 ? "Free Co" : "New Co");
        const std::string qty = c.bad_row && i == 300 ? "0" : std::to_string(1 + i % 4);
        rows += order + "," + num + ",2024-03-0" + std::to_string(1 + i % 9) + "," + party + ",Mug," + qty + ",2.5\n";
        if (i % 4 == 0) rows += order + "," + num + ",2024-03-01," + party + ",Lid,1,7.75\n";
    }
    return rows;
}

}  // namespace

TEST(GroupedHeldParents, HeldInvoicesAndEntriesLandAsRowsWrittenWithTheirDocuments) {
    const HeldParentsCase cases[] = {
        {"fresh tables", HeldParentsPast::Fresh, false, false, 0},
        {"no line ever", HeldParentsPast::ParentsOnly, false, false, 0},
        {"ids given up, numbers taken", HeldParentsPast::All, true, false, 2},
        {"ids given up, a bad row midway", HeldParentsPast::All, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = held_parents_file(c);
        test::LedgerCompany held;
        held_parents_setup(held, c.past);
        auto h = import_grouped_documents(held.db(), file, held_parents_spec());
        ASSERT_TRUE(h) << h.error().message();

        test::LedgerCompany plain;
        held_parents_setup(plain, c.past);
        models::GroupedImportOutcome p;
        {
            // Another company's rows take this thread's place (a second scope
            // registers nothing), so this run writes each row with its document.
            test::LedgerCompany other;
            db::HeldNewRows elsewhere;
            const db::HeldNewRowsScope taken(other.db(), elsewhere);
            auto r = import_grouped_documents(plain.db(), file, held_parents_spec());
            ASSERT_TRUE(r) << r.error().message();
            p = *r;
            EXPECT_TRUE(elsewhere.entries.empty());
        }
        EXPECT_EQ(held_parents_outcome(*h), held_parents_outcome(p));
        EXPECT_EQ(h->failed, c.failed);
        EXPECT_EQ(h->imported, 600u - c.failed);
        EXPECT_GT(held.scalar_int("SELECT COUNT(*) FROM sales_tax_collected"), 100);
        EXPECT_EQ(held_parents_books(held), held_parents_books(plain));
        EXPECT_EQ(held.scalar_text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(held.scalar_int("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
        test::expect_derived_tables_fresh(held.db(), "after the held run");
    }
}

// Inside a paused transaction with a holder that takes parent rows, new
// invoices and their entries wait in it (the tables unchanged) while their
// numbers and keys already count, and land whole at the flush.
TEST(GroupedHeldParents, SavedInvoicesWaitInTheHolderUntilTheFlush) {
    // A table's first line ever is written at once, its parents first: with
    // no line ever, the first invoice and entry go in with it.
    const std::pair<HeldParentsPast, std::size_t> pasts[] = {{HeldParentsPast::All, 3},
                                                             {HeldParentsPast::ParentsOnly, 2}};
    for (const auto& [past, held] : pasts) {
        SCOPED_TRACE(held);
        test::LedgerCompany co;
        held_parents_setup(co, past);
        const std::int64_t invoices_before = co.scalar_int("SELECT COUNT(*) FROM invoices");
        const std::int64_t entries_before = co.scalar_int("SELECT COUNT(*) FROM journal_entries");
        db::HeldNewRows rows;
        rows.parents = true;
        const db::HeldNewRowsScope scope(co.db(), rows);
        auto g = db::lock_connection(co.db());
        auto& c = g.conn();
        ASSERT_TRUE(c.exec_batch("BEGIN IMMEDIATE"));
        db::PausedDerivedSets paused = db::pause_derived_sets(c, false);
        db::accept_held_new_rows(c, true);
        std::vector<std::int64_t> ids;
        for (int i = 0; i < 3; ++i) {
            models::Invoice inv;
            inv.invoice_number = "W-" + std::to_string(i);
            inv.customer_id = 1;
            inv.invoice_date = "2024-03-01";
            inv.due_date = "2024-03-31";
            inv.status = models::InvoiceStatus::Sent;
            models::InvoiceLineItem line;
            line.description = "Mug";
            line.quantity = 2;
            line.unit_price = 2.5;
            inv.line_items = {line};
            auto saved = sales::save_new_imported_invoice(co.db(), inv, "Order:W-" + std::to_string(i));
            ASSERT_TRUE(saved) << saved.error().message();
            ids.push_back(saved->id.value_or(0));
        }
        const auto written = static_cast<std::int64_t>(3 - held);
        EXPECT_EQ(rows.invoices.size(), held);
        EXPECT_EQ(rows.entries.size(), held);
        EXPECT_EQ(rows.invoice_lines.size(), held);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), invoices_before + written);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries_before + written);
        EXPECT_TRUE(db::held_invoice_key(c, "Order:W-1"));
        auto clash = sales::ensure_invoice_number_unique(co.db(), "W-2", std::nullopt);
        ASSERT_FALSE(clash);
        EXPECT_EQ(clash.error().message(),
                  "Invoice number W-2 is already used by another invoice. Invoice "
                  "numbers must be unique.");
        ASSERT_TRUE(db::flush_held_new_rows(c));
        EXPECT_TRUE(rows.invoices.empty());
        EXPECT_FALSE(db::held_invoice_key(c, "Order:W-1"));
        ASSERT_TRUE(db::resume_derived_sets(c, paused));
        db::accept_held_new_rows(c, false);
        ASSERT_TRUE(c.exec_batch("COMMIT"));
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices i JOIN journal_entries je "
                                "ON je.id = i.journal_entry_id "
                                "AND je.source_id = i.id JOIN invoice_line_items li ON "
                                "li.invoice_id = i.id "
                                "WHERE i.id IN (" +
                                std::to_string(ids[0]) + ", " + std::to_string(ids[1]) + ", " + std::to_string(ids[2]) +
                                ") AND i.external_ref = 'Order:' || i.invoice_number"),
                  3);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
        test::expect_derived_tables_fresh(co.db(), "after the held invoices");
    }
}

// A batch told to write its held rows once a unit ends with enough of them
// writes them there, before its commit; when that write fails (another
// writer took a held id meanwhile), that unit fails with the reason and the
// batch is lost whole.
TEST(GroupedHeldParents, HeldRowsGoInAtTheEndOfTheUnitThatReachesTheCount) {
    for (const bool clash : {false, true}) {
        SCOPED_TRACE(clash ? "another writer between the units" : "alone");
        test::LedgerCompany co;
        held_parents_setup(co, HeldParentsPast::All);
        const std::int64_t invoices_before = co.scalar_int("SELECT COUNT(*) FROM invoices");
        const std::int64_t lines_before = co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines");
        db::HeldNewRows rows;
        rows.parents = true;
        const db::HeldNewRowsScope scope(co.db(), rows);
        db::WriteBatch batch(co.db(), std::chrono::hours(1), true);
        batch.park_triggers(true);
        batch.bare_units(true);
        // An untaxed invoice of one line holds five rows: itself, its line,
        // its entry and the entry's two lines.
        batch.flush_held_rows_at(8);
        const auto save = [&](int i) {
            return batch.unit([&]() -> Status {
                if (clash && i == 1) {
                    auto other = batch.conn().execute(
                        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) "
                        "VALUES ('ELSEWHERE', 2, '2024-03-01', '2024-03-01')");
                    if (!other) return fail(AppError::from_sqlite(other.error()));
                }
                models::Invoice inv;
                inv.invoice_number = "U-" + std::to_string(i);
                inv.customer_id = 2;
                inv.invoice_date = "2024-03-01";
                inv.due_date = "2024-03-31";
                inv.status = models::InvoiceStatus::Sent;
                models::InvoiceLineItem line;
                line.description = "Mug";
                line.quantity = 2;
                line.unit_price = 2.5;
                inv.line_items = {line};
                auto saved = sales::save_new_imported_invoice(co.db(), inv, "Order:U-" + std::to_string(i));
                if (!saved) return fail(saved.error());
                return {};
            });
        };
        const auto held_now = [&] {
            auto g = db::lock_connection(co.db());
            return db::held_new_row_count(g.conn());
        };
        ASSERT_TRUE(save(0));
        EXPECT_EQ(held_now(), 5u);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), invoices_before);
        const Status second = save(1);
        if (clash) {
            ASSERT_FALSE(second);
            EXPECT_NE(second.error().message().find("while new rows waited"), std::string::npos)
                << second.error().message();
            EXPECT_TRUE(batch.lost());
            EXPECT_EQ(held_now(), 0u);
            EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), invoices_before);
            EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), lines_before);
            continue;
        }
        ASSERT_TRUE(second) << second.error().message();
        // Written at the second unit's end, inside the open batch.
        EXPECT_EQ(held_now(), 0u);
        EXPECT_TRUE(batch.is_open());
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), invoices_before + 2);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), lines_before + 4);
        ASSERT_TRUE(save(2));
        EXPECT_EQ(held_now(), 5u);
        ASSERT_TRUE(batch.commit());
        EXPECT_EQ(held_now(), 0u);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices WHERE invoice_number GLOB 'U-*' AND "
                                "external_ref = 'Order:' || invoice_number"),
                  3);
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), lines_before + 6);
        EXPECT_EQ(co.scalar_text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
        test::expect_derived_tables_fresh(co.db(), "after the batch");
    }
}

}  // namespace qv::imports
