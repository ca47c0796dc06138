// The column-mapped import of invoice, estimate and bill files on a real
// company file: grouping rows into documents, the line rules, dates and
// statuses, duplicates, where bill lines post, and files that fail leaving
// no document, no journal entry and no counter moved.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/estimate.hpp"
#include "services/sales/estimates.hpp"
#include "support/due_day_indexes_made.hpp"
#include "support/mapped_import_company.hpp"

namespace qv::imports {
namespace {

const std::vector<std::string> kMappedInvoiceFields{"invoice_number", "customer_name", "invoice_date", "due_date",
                                                     "item_description", "quantity", "unit_price", "amount",
                                                     "tax_amount", "status"};
// Nine columns, so a full bill row has eight commas. There is no tax column here, unlike the
// invoice list.
const std::vector<std::string> kMappedBillFields{"bill_number", "vendor_name", "bill_date", "due_date",
                                                  "item_description", "quantity", "unit_price", "amount", "status"};

// GoogleTest builds a new fixture object for each test, so documents and counters from one test
// don't reach the next.
class MappedDocumentsTest : public ::testing::Test {
protected:
    test::MappedImportCompany company;
    std::int64_t office_supplies = 0;

    void SetUp() override {
        office_supplies = company.account("6400");
        // Acme is known by its company name and Ann Lee only by first and last name, which covers
        // both ways of finding a customer. Ann Lee goes in second and is expected as customer 2
        // below, so the order matters. Paper Co has a default expense account and Ink Co has none;
        // the posting tests rely on that difference.
        company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                     "INSERT INTO customers (first_name, last_name) VALUES ('Ann', 'Lee');"
                     "INSERT INTO vendors (vendor_number, company_name, default_expense_account_id, is_active) "
                     "VALUES ('V-0001', 'Paper Co', " + std::to_string(office_supplies) + ", 1);"
                     "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-0002', 'Ink Co', 1)");
    }
    std::string text(const std::string& sql) { return company.scalar_text(sql); }
    std::int64_t next_invoice_number() {
        return company.scalar_int("SELECT next_invoice_number FROM company_settings WHERE id = 1");
    }
};

TEST_F(MappedDocumentsTest, RowsOfOneNumberFormOneInvoiceInTheOrderOfTheirFirstRow) {
    // The blank line and the row whose only text sits in an eleventh cell belong to no document.
    // The two INV-1 rows form one invoice although INV-2 stands between them.
    const auto r = company.imported("invoices", kMappedInvoiceFields,
                                    "INV-1,Acme,2024-01-15,,Mug,2,5,,,\n"
                                    "\n"
                                    "INV-2,Ann Lee,2024-01-16,2099-01-20,Cup,3,,30,1.5,Sent to client\n"
                                    ",,,,,,,,,,past the header\n"
                                    "INV-1,Acme,2024-01-15,,Lid,1,1,,,\n");
    // Counts documents, not lines: the three rows that hold data make two invoices.
    EXPECT_EQ(r.total_rows, 2u);
    EXPECT_EQ(r.imported, 2u);
    EXPECT_TRUE(r.errors.empty());
    // The lower id shows that INV-1 was created first, as its first row comes first.
    EXPECT_LT(company.scalar_int("SELECT id FROM invoices WHERE invoice_number = 'INV-1'"),
              company.scalar_int("SELECT id FROM invoices WHERE invoice_number = 'INV-2'"));
    EXPECT_EQ(text("SELECT group_concat(li.description || ' ' || li.line_order, ', ') FROM invoice_line_items li "
                   "JOIN invoices i ON i.id = li.invoice_id WHERE i.invoice_number = 'INV-1' ORDER BY li.line_order"),
              "Mug 1, Lid 2");
    // A blank due date falls 30 days after the invoice date: January 15 plus 30 days is February
    // 14. That day is past, so the status reads overdue. The total is 2 x 5 plus 1 x 1.
    EXPECT_EQ(text("SELECT due_date || ' ' || status || ' ' || total FROM invoices WHERE invoice_number = 'INV-1'"),
              "2024-02-14 overdue 11.0");
    // Quantity 3 and amount 30: unit price 10, the line's tax on top.
    EXPECT_EQ(text("SELECT i.due_date || ' ' || i.status || ' ' || li.unit_price || ' ' || li.line_total || ' ' || "
                   "i.customer_id FROM invoices i JOIN invoice_line_items li ON li.invoice_id = i.id "
                   "WHERE i.invoice_number = 'INV-2'"),
              "2099-01-20 sent 10.0 31.5 2");
    // Both are on the books: an invoice without a status word comes in sent, not as a draft.
    EXPECT_EQ(company.count("journal_entries WHERE source_type = 'invoice'"), 2);
    // The debits of each invoice's own entry add up to its total, tax included: 31.5 for INV-2,
    // not 30.
    EXPECT_EQ(text("SELECT group_concat(i.invoice_number || ' ' || (SELECT SUM(l.debit_amount) FROM journal_entry_lines l "
                   "WHERE l.journal_entry_id = i.journal_entry_id), ', ') FROM invoices i ORDER BY i.id"),
              "INV-1 11.0, INV-2 31.5");
}

// Untaxed lines take each invoice's own customer's rate, however the
// customers alternate down the file: one exempt, two on rates of their own.
TEST_F(MappedDocumentsTest, UntaxedLinesTakeTheRateOfEachInvoicesOwnCustomer) {
    // Switching off the existing rates leaves these two as the only active ones, so the figures
    // below can't come from a default rate. Acme takes 10 percent, Ann Lee 5, and Free Co is
    // exempt.
    company.exec("UPDATE tax_rates SET is_active = 0;"
                 "INSERT INTO tax_rates (name, rate, is_active) VALUES ('Ten', 10, 1);"
                 "INSERT INTO tax_rates (name, rate, is_active) VALUES ('Five', 5, 1);"
                 "UPDATE customers SET tax_exempt = 0, tax_rate_id = (SELECT id FROM tax_rates WHERE name = 'Ten') "
                 "WHERE company_name = 'Acme';"
                 "UPDATE customers SET tax_exempt = 0, tax_rate_id = (SELECT id FROM tax_rates WHERE name = 'Five') "
                 "WHERE last_name = 'Lee';"
                 "INSERT INTO customers (company_name, tax_exempt) VALUES ('Free Co', 1)");
    // The tax cell is blank in every row, which is what brings in the customer's rate. Three
    // customers in turn, twice over, would expose a rate carried over from the invoice before.
    const auto r = company.imported("invoices", kMappedInvoiceFields,
                                    "INV-1,Acme,2024-01-15,,Mug,1,100,,,\n"
                                    "INV-2,Ann Lee,2024-01-15,,Mug,1,100,,,\n"
                                    "INV-3,Free Co,2024-01-15,,Mug,1,100,,,\n"
                                    "INV-4,Acme,2024-01-16,,Mug,2,100,,,\n"
                                    "INV-5,Ann Lee,2024-01-16,,Mug,2,100,,,\n"
                                    "INV-6,Free Co,2024-01-16,,Mug,2,100,,,\n");
    EXPECT_EQ(r.imported, 6u);
    EXPECT_TRUE(r.errors.empty());
    // The subselect puts the rows in id order before they are joined into one text. INV-4 shows
    // the sum: 2 x 100 at 10 percent is 20 of tax and 220 in total.
    EXPECT_EQ(text("SELECT group_concat(invoice_number || ' ' || tax_amount || ' ' || total, ', ') FROM "
                   "(SELECT * FROM invoices ORDER BY id)"),
              "INV-1 10.0 110.0, INV-2 5.0 105.0, INV-3 0.0 100.0, INV-4 20.0 220.0, INV-5 10.0 210.0, "
              "INV-6 0.0 200.0");
}

TEST_F(MappedDocumentsTest, UnnumberedDocumentsAreKeyedByPartyAndDateAndNumberedOnCreation) {
    const auto before = next_invoice_number();
    // The first and third rows share customer and date and so become one invoice with two lines;
    // the second row has another date and stands alone.
    const auto invoices = company.imported("invoices", kMappedInvoiceFields,
                                           ",Acme,2024-03-01,,Mug,1,5,,,\n"
                                           ",Acme,2024-03-02,,Mug,1,5,,,\n"
                                           ",Acme,2024-03-01,,Cup,1,5,,,\n");
    EXPECT_EQ(invoices.total_rows, 2u);
    EXPECT_EQ(invoices.imported, 2u);
    // The counter moves once for each invoice created, not once for each of the three rows.
    EXPECT_EQ(next_invoice_number(), before + 2);
    EXPECT_EQ(company.count("invoice_line_items"), 3);

    // The first bill's total comes from quantity and unit price, 2 x 7.50. The second has no unit
    // price and takes its amount of 40.
    const auto bills = company.imported("bills", kMappedBillFields,
                                        ",Paper Co,2024-03-01,,Paper,2,7.50,,\n"
                                        ",Paper Co,2024-03-02,,Toner,1,,40,\n");
    EXPECT_EQ(bills.imported, 2u);
    EXPECT_EQ(text("SELECT group_concat(bill_number || ' ' || total, ', ') FROM bills ORDER BY id"),
              "BILL-0001 15.0, BILL-0002 40.0");
}

TEST_F(MappedDocumentsTest, StatusWordsSetTheStatusAndAPaidDocumentIsRefused) {
    const struct {
        const char* kind;
        const char* status;
        const char* stored;  // empty: the file is refused
    } cases[] = {
        {"invoices", "Unpaid", "sent"},           {"invoices", "Sent to client", "sent"},
        {"invoices", "VOID", "void"},             {"invoices", "Paid in Full", ""},
        {"invoices", "Draft", "draft"},           {"invoices", "", "sent"},
        {"bills", "Unpaid", "unpaid"},            {"bills", "PAID", ""},
        {"estimates", "Accepted by customer", "accepted"}, {"estimates", "Rejected", "rejected"},
        {"estimates", "paid", "draft"},
    };
    int n = 0;
    // Words match in any case and inside a longer phrase, as in "Sent to client". Unpaid contains
    // the word paid but isn't taken for it. Only invoices and bills are refused as paid; an
    // estimate with that word is stored as a draft.
    for (const auto& c : cases) {
        const std::string kind = c.kind;
        // A fresh number for each case keeps a later one from being skipped as a duplicate of an
        // earlier one.
        const std::string number = "S-" + std::to_string(++n);
        const bool bill = kind == "bills";
        const std::string party = bill ? "Paper Co" : "Acme";
        // No date column is mapped, so these documents also show that a file without dates can be
        // imported.
        const std::vector<std::string> fields{kind == "invoices" ? "invoice_number" : bill ? "bill_number" : "estimate_number",
                                              bill ? "vendor_name" : "customer_name", "quantity", "unit_price", "status"};
        const std::string rows = number + "," + party + ",1,10," + c.status + "\n";
        const std::string table = kind.substr(0, kind.size() - 1) + "s";
        // Dropping the last letter gives the singular for the column name: invoices becomes
        // invoice_number.
        const std::string number_column = kind.substr(0, kind.size() - 1) + "_number";
        if (*c.stored) {
            company.imported(kind, fields, rows);
            EXPECT_EQ(text("SELECT status FROM " + table + " WHERE " + number_column + " = '" + number + "'"), c.stored)
                << c.status;
        } else {
            const std::string noun = bill ? "Bill" : "Invoice";
            EXPECT_EQ(company.refused(kind, fields, rows),
                      "Validation error: Line 2: " + noun + " '" + number +
                          "' is marked paid; a paid document needs its payment, which this file doesn't hold. Import "
                          "it as unpaid and record the payment on it. Nothing was imported.");
            EXPECT_EQ(company.count(table + " WHERE " + number_column + " = '" + number + "'"), 0);
        }
    }
}

TEST_F(MappedDocumentsTest, PartiesMustExistUnderTheirExactNames) {
    // Names match by exact case, so "ann lee" isn't Ann Lee. Bill B-1 is refused for its first
    // row's blank vendor, although its second row names one. The third case maps invoice fields in
    // a bill import: number, vendor and date all stay empty, and the document is named by its bare
    // key, an empty party and an empty date around a bar.
    const struct {
        const char* kind;
        std::vector<std::string> fields;
        const char* rows;
        const char* refusal;
    } cases[] = {
        {"invoices", kMappedInvoiceFields, "INV-9,ann lee,2024-01-15,,Mug,1,5,,,\n",
         "Validation error: Line 2: Invoice 'INV-9': customer 'ann lee' not found (import customers first). Nothing "
         "was imported."},
        {"bills", kMappedBillFields, "B-1,,2024-01-15,,Paper,1,5,,\nB-1,Paper Co,2024-01-15,,Toner,1,5,,\n",
         "Validation error: Line 2: Bill 'B-1': vendor name is required. Nothing was imported."},
        {"bills", {"invoice_number", "customer_name", "invoice_date", "item_description"}, "INV-1,Acme,2024-01-15,Mug\n",
         "Validation error: Line 2: Bill '|': vendor name is required. Nothing was imported."},
        {"estimates", {"estimate_number", "customer_name"}, "E-1,Zed\n",
         "Validation error: Line 2: Estimate 'E-1': customer 'Zed' not found (import customers first). Nothing was "
         "imported."},
        {"bills", kMappedBillFields, "B-2,Ink Co,2024-01-15,,Paper,1,5,,\n",
         "Validation error: Line 2: Bill 'B-2': vendor 'Ink Co' has no default expense account, so its lines have "
         "nowhere to post. Set one on the vendor, then import again. Nothing was imported."},
    };
    // Without an account in this role, a bill for Ink Co has no account to fall back on. Otherwise
    // that case would be imported, as the posting test further down shows.
    company.exec("UPDATE accounts SET system_role = NULL WHERE system_role = 'cost_of_goods_sold'");
    for (const auto& c : cases) EXPECT_EQ(company.refused(c.kind, c.fields, c.rows), c.refusal) << c.rows;
    EXPECT_EQ(company.count("invoices") + company.count("bills") + company.count("estimates"), 0);
    // The same number goes in once the name is spelled exactly, so the refused run left nothing
    // behind that would make INV-9 a duplicate.
    company.imported("invoices", kMappedInvoiceFields, "INV-9,Ann Lee,2024-01-15,,Mug,1,5,,,\n");
    EXPECT_EQ(company.count("invoices"), 1);
}

// A name that is one customer's company name and another's full name takes
// the lower id of the two, whichever field it is; a person with no last name
// has no full name to be found by.
TEST_F(MappedDocumentsTest, ANameSharedByTwoCustomersTakesTheLowerIdWhicheverFieldHoldsIt) {
    // Ids from 10 up place these after the fixture's customers. Ann Lee is then a person with the
    // lower id and a company at 10, while Cy Ng is a company at 11 and a person at 12, so each
    // kind of name wins once.
    company.exec("INSERT INTO customers (id, company_name) VALUES (10, 'Ann Lee');"
                 "INSERT INTO customers (id, company_name) VALUES (11, 'Cy Ng');"
                 "INSERT INTO customers (id, first_name, last_name) VALUES (12, 'Cy', 'Ng');"
                 "INSERT INTO customers (id, first_name) VALUES (13, 'Bo')");
    const std::int64_t ann = company.scalar_int("SELECT MIN(id) FROM customers WHERE last_name = 'Lee'");
    const std::int64_t acme = company.scalar_int("SELECT MIN(id) FROM customers WHERE company_name = 'Acme'");
    // The case rests on the person having the lower id; if the fixture ever broke that, the test
    // would stop here.
    ASSERT_LT(ann, 10);
    // Cy Ng stands on two invoices in a row, so a repeated lookup of a shared name must give the
    // same customer as the first.
    const struct {
        const char* number;
        const char* name;
        std::int64_t customer;
    } cases[] = {{"INV-A", "Ann Lee", ann}, {"INV-C", "Cy Ng", 11}, {"INV-D", "Cy Ng", 11}, {"INV-E", "Acme", acme}};
    std::string rows;
    for (const auto& c : cases) rows += std::string(c.number) + "," + c.name + ",2024-01-15,,Mug,1,5,,,\n";
    const auto r = company.imported("invoices", kMappedInvoiceFields, rows);
    EXPECT_EQ(r.imported, 4u);
    for (const auto& c : cases)
        EXPECT_EQ(company.scalar_int("SELECT customer_id FROM invoices WHERE invoice_number = '" + std::string(c.number) +
                                     "'"),
                  c.customer)
            << c.number;
    // Bo has a first name only, and that alone doesn't make a full name to match.
    EXPECT_EQ(company.refused("invoices", kMappedInvoiceFields, "INV-F,Bo,2024-01-15,,Mug,1,5,,,\n"),
              "Validation error: Line 2: Invoice 'INV-F': customer 'Bo' not found (import customers first). Nothing "
              "was imported.");
}

TEST_F(MappedDocumentsTest, BillLinesPostToTheVendorsExpenseAccountElseCostOfGoodsSold) {
    company.imported("bills", kMappedBillFields,
                     "B-1,Paper Co,2024-02-01,,Paper,2,7.50,,\n"
                     "B-2,Ink Co,2024-02-01,,Ink,1,20,,\n");
    // Paper Co's 2 x 7.50 lands on its own default account. Ink Co's 20 goes to account 5000, the
    // fallback for a vendor without one.
    EXPECT_EQ(company.line_sum(office_supplies), 15.0);
    EXPECT_EQ(company.line_sum(company.account("5000")), 20.0);
    EXPECT_EQ(company.line_sum(company.account("3000")), 0.0);
    // Bills get the same 30 days as invoices: February 1 plus 30 days is March 2, as 2024 is a
    // leap year.
    EXPECT_EQ(text("SELECT due_date FROM bills WHERE bill_number = 'B-1'"), "2024-03-02");
}

TEST_F(MappedDocumentsTest, DatesMustBeRealDaysAndDueDatesStayInRange) {
    const struct {
        const char* rows;
        const char* refusal;
    } cases[] = {
        {"INV-1,Acme,01/15/2024,,Mug,1,5,,,\n",
         "Validation error: Line 2: the Invoice date \"01/15/2024\" isn't a date in YYYY-MM-DD form. Nothing was "
         "imported."},
        {"INV-1,Acme,2024-01-15,2024-02-30,Mug,1,5,,,\n",
         "Validation error: Line 2: the Due date \"2024-02-30\" isn't a date in YYYY-MM-DD form. Nothing was "
         "imported."},
        {"INV-1,Acme,2024-01-15,,Mug,1,5,,,\nINV-1,Acme,,,Cup,\"1,000\",5,,,\n",
         "Validation error: Line 3: the Quantity \"1,000\" can't be read as a number. Nothing was imported."},
        // Lines that map to nothing (blank, empty cells, a cell past the
        // header's width) are counted, not read.
        {"\n,,,,,,,,,\n,,,,,,,,,,past the header\nINV-1,Acme,2024-01-15,,Mug,1,5,,,\n\nINV-1,Acme,,,Cup,x,5,,,\n",
         "Validation error: Line 7: the Quantity \"x\" can't be read as a number. Nothing was imported."},
    };
    for (const auto& c : cases) EXPECT_EQ(company.refused("invoices", kMappedInvoiceFields, c.rows), c.refusal);
    EXPECT_EQ(company.count("invoices"), 0);
    // Thirty days on would fall in the year 10000, which a four-digit year can't hold, so the due
    // date stays at the bill date.
    company.imported("bills", kMappedBillFields, "B-9,Paper Co,9999-12-15,,Paper,1,5,,\n");
    EXPECT_EQ(text("SELECT due_date FROM bills WHERE bill_number = 'B-9'"), "9999-12-15");
}

TEST_F(MappedDocumentsTest, AReimportSkipsEveryNumberedDocumentAndCreatesNothing) {
    const std::string rows = "INV-1,Acme,2024-01-15,,Mug,1,5,,,\nINV-2,Acme,2024-01-15,,Cup,1,5,,,\n";
    company.imported("invoices", kMappedInvoiceFields, rows);
    const auto entries = company.count("journal_entries");
    const auto again = company.imported("invoices", kMappedInvoiceFields, rows);
    // The total still counts both documents, although each one is skipped.
    EXPECT_EQ(again.total_rows, 2u);
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.skipped, 2u);
    // A skipped duplicate is listed among the errors while the run itself succeeds, so a caller
    // can't take a non-empty list for a failed import.
    ASSERT_EQ(again.errors.size(), 2u);
    // Row 0 ties the message to no line of the file; the document's number in the text identifies
    // it.
    EXPECT_EQ(again.errors[0].row, 0u);
    EXPECT_EQ(again.errors[0].message, "Duplicate: invoice 'INV-1' already exists");
    EXPECT_EQ(company.count("invoices"), 2);
    EXPECT_EQ(company.count("journal_entries"), entries);
}

TEST_F(MappedDocumentsTest, AFailingDocumentLeavesNoDocumentEntryOrCounterBehind) {
    // The trigger makes the database refuse one particular line, so the failure comes in the
    // middle of writing and not from checks on the file.
    company.exec(
        "CREATE TRIGGER test_refuse_line BEFORE INSERT ON invoice_line_items WHEN NEW.description = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const auto before = next_invoice_number();
    const auto entries = company.count("journal_entries");
    const std::string refusal = company.refused("invoices", kMappedInvoiceFields,
                                                ",Acme,2024-04-01,,Mug,1,5,,,Sent\n"
                                                ",Acme,2024-04-02,,Mug,1,5,,,Sent\n"
                                                ",Acme,2024-04-03,,Mug,1,5,,,Sent\n"
                                                ",Acme,2024-04-04,,Refused,1,5,,,Sent\n"
                                                ",Acme,2024-04-05,,Mug,1,5,,,Sent\n");
    // Only the start is compared, since what follows is the database error's own text. An
    // unnumbered document is named by its key, customer and date.
    EXPECT_TRUE(refusal.starts_with("Validation error: Line 5: Invoice 'Acme|2024-04-04': Database error: "))
        << refusal;
    EXPECT_EQ(company.count("invoices"), 0);
    EXPECT_EQ(company.count("journal_entries"), entries);
    EXPECT_EQ(next_invoice_number(), before);

    // An amount of 30 doesn't rescue a zero quantity: the line is refused before anything is
    // stored.
    EXPECT_EQ(company.refused("invoices", kMappedInvoiceFields, "INV-1,Acme,2024-01-15,,Mug,0,,30,,\n"),
              "Validation error: Line 2: Invoice 'INV-1': Line item quantity must be positive. To credit an amount "
              "back, use a negative unit price. Nothing was imported.");
    EXPECT_EQ(company.count("invoices"), 0);
}

// The statements of the connection that drop an index, while traced.
int mapped_held_drops = 0;
// SQLite calls this when a statement starts and passes the prepared statement as the third
// argument. The text can be null, hence the check. Only statements that begin with exactly these
// words count, so an index dropped in another spelling would be missed.
int mapped_held_trace(unsigned, void*, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && std::string_view(sql).starts_with("DROP INDEX")) ++mapped_held_drops;
    return 0;
}

// A run that writes at least as many documents as the tables hold rows holds
// their list indexes back until it has written them: every index is back as
// it was after it, and after a run refused on its last document.
TEST_F(MappedDocumentsTest, ListIndexesHeldByARunAreBackAfterItAndAfterARefusal) {
    company.exec(
        "CREATE TRIGGER test_refuse_held BEFORE INSERT ON invoice_line_items WHEN NEW.description = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    // Joins the names and definitions of indexes and triggers into one text. Sorting by name keeps
    // an index that was dropped and made again from changing the result by its new place. Indexes
    // SQLite makes by itself have no SQL and are left out.
    const char* schema_sql =
        "SELECT group_concat(name || ' ' || sql, char(10)) FROM (SELECT name, sql FROM sqlite_schema WHERE type IN "
        "('index', 'trigger') AND sql IS NOT NULL ORDER BY name)";
    // Taken after the test's own trigger is created, so that trigger is part of both sides of each
    // comparison.
    const std::string schema = text(schema_sql);
    // Tracing belongs to one connection, so it is set on the one the import uses. The lock lasts
    // only for this call, and a zero mask with a null callback turns tracing off again.
    const auto traced = [&](bool on) {
        auto g = db::lock_connection(company.db());
        sqlite3_trace_v2(g->raw(), on ? SQLITE_TRACE_STMT : 0, on ? &mapped_held_trace : nullptr, nullptr);
    };
    // The counter outlives a single run, so it is set to zero before each one.
    mapped_held_drops = 0;
    traced(true);
    (void)company.refused("invoices", kMappedInvoiceFields,
                          "H-1,Acme,2024-04-01,,Mug,1,5,,,Sent\n"
                          "H-2,Acme,2024-04-02,,Mug,1,5,,,Sent\n"
                          "H-3,Ann Lee,2024-04-04,,Refused,1,5,,,Sent\n");
    traced(false);
    // Without a drop the schema comparison below would pass without testing anything.
    EXPECT_GT(mapped_held_drops, 0);
    // The refusal comes on the last of three invoices, after the indexes were dropped, and they
    // must still all be back.
    EXPECT_EQ(text(schema_sql), schema);
    EXPECT_EQ(company.count("invoices"), 0);

    mapped_held_drops = 0;
    traced(true);
    // The refused run left the invoice table empty, so three invoices are again enough for the
    // indexes to be held back. The same numbers can be used again for the same reason.
    const auto r = company.imported("invoices", kMappedInvoiceFields,
                                    "H-1,Acme,2024-04-01,,Mug,1,5,,,Sent\n"
                                    "H-2,Acme,2024-04-02,2024-05-01,Mug,2,5,,,Sent\n"
                                    "H-3,Ann Lee,2024-04-04,,Cup,1,5,,,Sent\n");
    traced(false);
    EXPECT_EQ(r.imported, 3u);
    EXPECT_GT(mapped_held_drops, 0);
    // (The invoice list's indexes of one due day are made again by the
    // refresh after the run, off its path.)
    test::make_due_day_indexes(company.db());
    EXPECT_EQ(text(schema_sql), schema);
    // The schema text only shows that the indexes exist; this check also compares their entries
    // with the table's rows.
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    // The rebuilt indexes answer as the table does.
    EXPECT_EQ(company.scalar_int("SELECT COUNT(*) FROM invoices INDEXED BY qv_perf_invoices_standing_dated WHERE "
                                 "standing IS NOT NULL"),
              3);
    // INDEXED BY makes the query fail if it can't use that index, so the count of 3 must come from
    // the rebuilt index and not from a scan of the table.
    EXPECT_EQ(company.scalar_int("SELECT COUNT(*) FROM journal_entries INDEXED BY "
                                 "qv_perf_journal_entries_source_date WHERE source_type = 'invoice'"),
              3);
}

TEST_F(MappedDocumentsTest, EstimatesGetTheNextNumberAndNoExpiryUnlessGiven) {
    // The first row has neither number nor expiry; the second has both but no description and no
    // tax.
    company.imported("estimates", {"estimate_number", "customer_name", "estimate_date", "expiry_date", "description",
                                   "quantity", "unit_price", "tax_amount"},
                     ",Acme,2024-05-01,,Design,2,50,9\n"
                     "E-7,Acme,2024-05-02,2024-06-01,,1,10,\n");
    // Estimates get no default expiry, unlike the due dates of invoices and bills. The leading 1
    // says that a number was assigned, and 109 is 2 x 50 plus 9 of tax.
    EXPECT_EQ(text("SELECT (estimate_number <> '') || ' ' || COALESCE(expiry_date, 'none') || ' ' || total FROM "
                   "estimates WHERE estimate_date = '2024-05-01'"),
              "1 none 109.0");
    EXPECT_EQ(text("SELECT li.description FROM estimate_line_items li JOIN estimates e ON e.id = li.estimate_id "
                   "WHERE e.estimate_number = 'E-7'"),
              "Line item 1");
}

TEST(MappedEstimateTotals, LineDiscountTaxAndEstimateDiscount) {
    models::Estimate e;
    e.discount_percent = 5;
    models::EstimateLineItem line;
    line.quantity = 2;
    line.unit_price = 50;
    line.discount_percent = 10;
    line.tax_amount = 9;
    e.line_items.push_back(line);
    sales::recalc_estimate_totals(e);
    // 2 x 50 less 10 percent is 90, and the line total adds the line's tax of 9. The tax is taken
    // as given, not worked out again after the discount.
    EXPECT_DOUBLE_EQ(e.line_items[0].line_total, 99);
    EXPECT_DOUBLE_EQ(e.subtotal, 90);
    EXPECT_DOUBLE_EQ(e.tax_amount, 9);
    // The estimate's 5 percent applies to the subtotal of 90, before tax, and gives 4.5. The total
    // is then 90 + 9 - 4.5.
    EXPECT_DOUBLE_EQ(e.discount_amount, 4.5);
    EXPECT_DOUBLE_EQ(e.total, 94.5);
    models::Estimate empty;
    sales::recalc_estimate_totals(empty);
    EXPECT_EQ(empty.subtotal + empty.tax_amount + empty.discount_amount + empty.total, 0);
}

// Document lines take the same column decision as every CSV import: the
// amount column's "1,200" is read by the mark its other cells show, and a
// column showing none or both refuses the file with nothing imported.
TEST_F(MappedDocumentsTest, LineAmountsAreReadByTheDecimalMarkTheFileShows) {
    // In the first file "1,200.50" can only mean a comma between thousands, so "1,200" is 1200. In
    // the second "1.234,56" means a decimal comma, so the same text is 1.2, and INV-2 totals
    // 1234.56 plus a tax of 8.78. With no other amount, or with both marks in one column, the file
    // is refused.
    const struct {
        const char* what;
        const char* rows;
        const char* stored;  // invoice totals by number, or the refusal
    } cases[] = {
        {"the column decides a point", "INV-1,Acme,2024-01-15,,Mug,1,,\"1,200\",,\nINV-2,Acme,2024-01-15,,Cup,1,,"
                                       "\"1,200.50\",,\n",
         "INV-1 1200.0, INV-2 1200.5"},
        {"the column decides a comma", "INV-1,Acme,2024-01-15,,Mug,1,,\"1,200\",,\nINV-2,Acme,2024-01-15,,Cup,1,,"
                                       "\"1.234,56\",\"8,78\",\n",
         "INV-1 1.2, INV-2 1243.34"},
        {"nothing decides", "INV-1,Acme,2024-01-15,,Mug,1,,\"1,200\",,\n",
         "Validation error: Line 2: the Amount \"1,200\" could be 1200 (a comma between thousands) or 1.2 (a "
         "decimal comma), and no other amount in its column shows which mark the file uses; write it with its "
         "decimals (1,234.00 or 1.234,00). Nothing was imported."},
        {"the column shows both marks", "INV-1,Acme,2024-01-15,,Mug,1,,\"8,78\",,\nINV-2,Acme,2024-01-15,,Cup,1,,"
                                        "3.75,,\n",
         "Validation error: Line 2: the Amount column writes its amounts with both decimal marks: \"3.75\" on line "
         "3 has a decimal point and \"8,78\" on line 2 a decimal comma; write every amount of the column with the "
         "same decimal mark. Nothing was imported."},
    };
    for (const auto& c : cases) {
        // The cases reuse the same invoice numbers, so each one needs a company of its own; in a
        // shared one the second file's invoices would be skipped as duplicates.
        test::MappedImportCompany books;
        books.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        // Uses import, which hands back success or error, because the table holds cases of both
        // kinds.
        auto r = books.import("invoices", kMappedInvoiceFields, c.rows);
        // Stored totals and refusal text end up in one string, so a file that is wrongly accepted
        // or refused shows what came out instead.
        const std::string got =
            r ? books.scalar_text("SELECT group_concat(invoice_number || ' ' || total, ', ') FROM (SELECT * FROM "
                                  "invoices ORDER BY id)")
              : format_app_error(r.error());
        EXPECT_EQ(got, c.stored) << c.what;
        if (!r) {
            EXPECT_EQ(books.count("invoices") + books.count("invoice_line_items"), 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace qv::imports
