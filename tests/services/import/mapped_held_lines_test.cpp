// An invoice file's new lines held for one write at the end of the run
// against the same file written line by line with each document: the same
// rows, ids, row versions, sequence, collected tax and derived sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/held_new_rows.hpp"
#include "support/derived_tables_check.hpp"
#include "support/mapped_import_company.hpp"

namespace qv::imports {
namespace {

const std::vector<std::string> kHeldLinesFields{"invoice_number", "customer_name", "invoice_date", "due_date",
                                                "item_description", "quantity", "unit_price", "amount",
                                                "tax_amount", "status"};

// Every row of `table` in id order, its times and drawn entry numbers left out.
std::string held_lines_rows(test::MappedImportCompany& co, const std::string& table) {
    const std::string columns = co.scalar_text(
        "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM pragma_table_info('" + table +
        "') WHERE name NOT IN ('created_at', 'updated_at', 'entry_number')");
    return co.scalar_text("SELECT group_concat(r, char(10)) FROM (SELECT " + columns + " AS r FROM " + table +
                          " ORDER BY rowid)");
}

std::string held_lines_books(test::MappedImportCompany& co) {
    std::string out;
    for (const char* t : {"invoices", "invoice_line_items", "journal_entries", "journal_entry_lines",
                          "sales_tax_collected", "accounts", "sqlite_sequence"})
        out += std::string(t) + ":\n" + held_lines_rows(co, t) + "\n";
    auto g = db::lock_connection(co.db());
    return out + test::derived_tables_text(g.conn());
}

void held_lines_setup(test::MappedImportCompany& co) {
    co.exec("UPDATE tax_rates SET is_active = 0;"
            "INSERT INTO tax_rates (name, rate, is_active) VALUES ('Ten', 10, 1);"
            "INSERT INTO customers (company_name, tax_exempt, tax_rate_id) "
            "VALUES ('Acme', 0, (SELECT id FROM tax_rates WHERE name = 'Ten'));"
            "INSERT INTO customers (company_name, tax_exempt) VALUES ('Free Co', 1);"
            // Ids already used and given up: the held ids start past them.
            "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) "
            "VALUES ('OLD', 1, '2024-01-01', '2024-01-01');"
            "INSERT INTO invoice_line_items (invoice_id, description) VALUES (last_insert_rowid(), 'old');"
            "DELETE FROM invoices WHERE invoice_number = 'OLD'");
}

}  // namespace

TEST(MappedHeldLines, HeldLinesLandAsLinesWrittenWithTheirDocuments) {
    // Taxed by the file with a rate chain to stamp, untaxed on a rate, untaxed
    // and exempt, a draft that posts nothing, several lines and a void; enough
    // invoices for many statements of held lines, written more than once.
    std::string rows;
    for (int i = 0; i < 1400; ++i) {
        const std::string n = "H-" + std::to_string(i);
        const char* party = i % 3 == 2 ? "Free Co" : "Acme";
        const char* status = i % 17 == 0 ? "Draft" : (i % 23 == 0 ? "Void" : "Sent");
        const std::string tax = i % 2 == 0 ? "1.25" : "";
        rows += n + "," + party + ",2024-03-0" + std::to_string(1 + i % 9) + ",,Mug," + std::to_string(1 + i % 4) +
                ",2.5,," + tax + "," + status + "\n";
        if (i % 4 == 0) rows += n + "," + party + ",2024-03-01,,Lid,1,,7.75,," + status + "\n";
    }
    test::MappedImportCompany held;
    held_lines_setup(held);
    const auto h = held.imported("invoices", kHeldLinesFields, rows);

    test::MappedImportCompany plain;
    held_lines_setup(plain);
    models::ImportResult p;
    {
        // Another company's rows take this thread's place (a second scope
        // registers nothing), so this run writes each line with its document.
        test::MappedImportCompany other;
        db::HeldNewRows elsewhere;
        const db::HeldNewRowsScope taken(other.db(), elsewhere);
        p = plain.imported("invoices", kHeldLinesFields, rows);
        EXPECT_TRUE(elsewhere.entry_lines.empty());
    }
    EXPECT_EQ(h.imported, 1400u);
    EXPECT_EQ(p.imported, 1400u);
    EXPECT_GT(held.count("invoice_line_items WHERE row_version = 1 AND tax_rate_id IS NOT NULL"), 50);
    EXPECT_EQ(held_lines_books(held), held_lines_books(plain));
    EXPECT_EQ(held.scalar_text("PRAGMA integrity_check"), "ok");
    test::expect_derived_tables_fresh(held.db(), "after the held run");
}

}  // namespace qv::imports
