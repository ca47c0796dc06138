// An IIF run's new journal, invoice and bill lines held for one write at its
// batch's end, against the same blocks written line by line with each
// document: the same rows, ids, sequence and derived sets.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "services/import/iif_import.hpp"
#include "support/company_db.hpp"
#include "support/derived_tables_check.hpp"

namespace qv::imports {
namespace {

std::string iif_held_scalar(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto r = g->query_row(sql, [](db::Stmt& st) { return st.is_null(0) ? std::string() : st.get_text(0); });
    EXPECT_TRUE(r) << sql;
    return r ? *r : std::string();
}

// Every row of `table` in id order, its times and drawn entry numbers left out.
std::string iif_held_rows(db::Database& db, const std::string& table) {
    const std::string columns = iif_held_scalar(
        db, "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM pragma_table_info('" + table +
                "') WHERE name NOT IN ('created_at', 'updated_at', 'entry_number')");
    return iif_held_scalar(db, "SELECT group_concat(r, char(10)) FROM (SELECT " + columns + " AS r FROM " + table +
                                   " ORDER BY rowid)");
}

std::string iif_held_books(db::Database& db) {
    std::string out;
    for (const char* t : {"invoices", "invoice_line_items", "bills", "bill_line_items", "journal_entries",
                          "journal_entry_lines", "customer_credits", "sales_tax_collected", "stock_adjustments",
                          "sqlite_sequence"})
        out += std::string(t) + ":\n" + iif_held_rows(db, t) + "\n";
    auto g = db::lock_connection(db);
    return out + test::derived_tables_text(g.conn());
}

// Invoices of an item line, a plain line and a tax row; bills of two lines
// (one of a product, one of a class); checks with a class; credit memos;
// enough of them for many statements of held rows.
std::string iif_held_blocks(int blocks) {
    std::string t;
    for (int b = 0; b < blocks; ++b) {
        const std::string d = std::to_string(1 + b % 12) + "/" + std::to_string(1 + b % 28) + "/2024";
        const std::string doc = std::to_string(500000 + b);
        const std::string customer = "Held Customer " + std::to_string(b % 7);
        const std::string vendor = "Held Vendor " + std::to_string(b % 5);
        switch (b % 4) {
            case 0:
                t += "TRNS\tINVOICE\t" + d + "\tAccounts Receivable\t" + customer + "\t162\t" + doc + "\n";
                t += "SPL\tINVOICE\t" + d + "\tSales Revenue\t\t-100\tWidgets\t2\t50\tWidget\tY\t\tEast\n";
                t += "SPL\tINVOICE\t" + d + "\tSales Revenue\t\t-50\tLabour\t1\t50\t\tY\n";
                t += "SPL\tINVOICE\t" + d + "\tSales Tax Payable\t\t-12\t\t\t8%\t\t\tAUTOSTAX\n";
                break;
            case 1:
                t += "TRNS\tBILL\t" + d + "\tAccounts Payable\t" + vendor + "\t-95.5\t" + doc + "\n";
                t += "SPL\tBILL\t" + d + "\tShop Supplies\t\t75.5\tParts\t\t\t\t\t\tEast\n";
                t += "SPL\tBILL\t" + d + "\tShop Supplies\t\t20\tMore widgets\t4\t5\tWidget\n";
                break;
            case 2:
                t += "TRNS\tCHECK\t" + d + "\tChecking Account\t\t-40\t" + doc + "\tTools\n";
                t += "SPL\tCHECK\t" + d + "\tShop Supplies\t\t40\t\t\t\t\t\t\tEast\n";
                break;
            default:
                t += "TRNS\tCREDIT MEMO\t" + d + "\tAccounts Receivable\t" + customer + "\t-25\t" + doc + "\n";
                t += "SPL\tCREDIT MEMO\t" + d + "\tSales Revenue\t\t25\n";
        }
        t += "ENDTRNS\n";
    }
    return t;
}

std::string iif_held_file(const std::string& first_blocks, const std::string& blocks) {
    std::string t =
        "!ACCNT\tNAME\tACCNTTYPE\n"
        "ACCNT\tShop Supplies\tEXP\n"
        "!CUST\tNAME\n"
        "!VEND\tNAME\n"
        "!INVITEM\tNAME\tINVITEMTYPE\tDESC\tPRICE\tACCNT\n"
        "INVITEM\tWidget\tPART\tWidget\t50\tSales Revenue\n";
    for (int c = 0; c < 7; ++c) t += "CUST\tHeld Customer " + std::to_string(c) + "\n";
    for (int v = 0; v < 5; ++v) t += "VEND\tHeld Vendor " + std::to_string(v) + "\n";
    t += "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
         "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\tQNTY\tPRICE\tINVITEM\tTAXABLE\tEXTRA\tCLASS\n"
         "!ENDTRNS\n";
    return t + first_blocks + blocks;
}

models::IifImportOptions iif_held_options() {
    models::IifImportOptions o;
    o.create_missing_accounts = true;
    o.create_missing_customers = true;
    o.create_missing_vendors = true;
    o.create_missing_items = true;
    return o;
}

void iif_held_setup(test::CompanyDb& co) {
    co.exec("INSERT INTO classes (name) VALUES ('East');"
            "INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8, 1);"
            // Ids already used and given up: the held ids start past them.
            "INSERT INTO journal_entries (entry_number, entry_date, description) VALUES ('OLD', '2024-01-01', 'old');"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, debit_amount, credit_amount) "
            "VALUES (last_insert_rowid(), (SELECT MIN(id) FROM accounts), 'old', 0, 0);"
            "DELETE FROM journal_entry_lines; DELETE FROM journal_entries;");
}

}  // namespace

TEST(IifHeldLines, HeldLinesLandAsLinesWrittenWithTheirDocuments) {
    const std::string blocks = iif_held_blocks(1200);
    // A first block that is a problem loses its batch, and every unit after
    // it has a savepoint of its own, so nothing is held: each line goes in
    // with its document.
    const std::string problem = "TRNS\tGENERAL JOURNAL\t1/2/2024\tShop Supplies\t\t10\t\tUnbalanced\nENDTRNS\n";
    test::CompanyDb held, one_by_one;
    iif_held_setup(held);
    iif_held_setup(one_by_one);
    auto a = import_iif_text(held.db(), iif_held_file("", blocks), iif_held_options());
    ASSERT_TRUE(a) << format_app_error(a.error());
    auto b = import_iif_text(one_by_one.db(), iif_held_file(problem, blocks), iif_held_options());
    ASSERT_TRUE(b) << format_app_error(b.error());
    EXPECT_EQ(a->imported, 1200u);
    EXPECT_EQ(b->imported, 1200u);
    EXPECT_TRUE(a->errors.empty()) << a->errors.front();
    ASSERT_EQ(b->errors.size(), 1u);
    EXPECT_NE(b->errors.front().find("don't balance"), std::string::npos) << b->errors.front();
    EXPECT_EQ(iif_held_scalar(held.db(), "SELECT COUNT(*) FROM bill_line_items WHERE product_id IS NOT NULL"), "300");
    EXPECT_EQ(iif_held_scalar(held.db(), "SELECT COUNT(*) FROM bill_line_items WHERE class_id IS NOT NULL"), "300");
    EXPECT_EQ(iif_held_books(held.db()), iif_held_books(one_by_one.db()));
    EXPECT_EQ(iif_held_scalar(held.db(), "PRAGMA integrity_check"), "ok");
    test::expect_derived_tables_fresh(held.db(), "held");
}

}  // namespace qv::imports
