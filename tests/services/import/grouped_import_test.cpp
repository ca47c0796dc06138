// The grouped import on a real company file: runs that create each document
// once, customers' tax rates, parties and products found or created, purchase
// orders, a document that fails leaving nothing of itself behind, and a run
// after its preview storing what a run alone stores.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/import/grouped_import.hpp"
#include "support/ledger_company.hpp"

namespace qv::imports {
namespace {

// Ties one document field to a single column. The second member of the mapping is a list of
// columns, so the column name gets braces of its own.
models::FieldMapping grouped_import_map(std::string field, std::string column) {
    return models::FieldMapping{std::move(field), {std::move(column)}, " ", false};
}

// Order,Date,Customer,Code,Rate,Exempt,Item,SKU,Qty,Price,Disc
models::GroupedImportSpec grouped_import_spec(models::GroupedDocumentKind kind = models::GroupedDocumentKind::Invoice) {
    models::GroupedImportSpec spec;
    spec.group_by = "Order";
    spec.kind = kind;
    // A purchase order takes its party and its item code under other field names: the Customer
    // column feeds vendor_name and the SKU column vendor_item_number. The other fields are mapped
    // alike for the three kinds, so one sheet layout serves all the tests here.
    const bool po = kind == models::GroupedDocumentKind::PurchaseOrder;
    spec.header_fields = {grouped_import_map("document_number", "Order"),
                          grouped_import_map("document_date", "Date"),
                          grouped_import_map(po ? "vendor_name" : "customer_name", "Customer"),
                          grouped_import_map("party_number", "Code"),
                          grouped_import_map("tax_rate", "Rate"),
                          grouped_import_map("tax_exempt", "Exempt"),
                          grouped_import_map("shipping_city", "City"),
                          grouped_import_map("shipping_postal_code", "Zip")};
    spec.line_fields = {grouped_import_map("description", "Item"),
                        grouped_import_map(po ? "vendor_item_number" : "product_sku", "SKU"),
                        grouped_import_map("quantity", "Qty"), grouped_import_map("unit_price", "Price"),
                        grouped_import_map("discount_percent", "Disc")};
    // Both switches are on by default, so a test may name parties and SKUs the company lacks. A
    // test of refused creation turns its switch off on its own copy of the spec.
    spec.create_missing_customers = true;
    spec.create_missing_products = true;
    return spec;
}

constexpr const char* kGroupedImportHeader = "Order,Date,Customer,Code,Rate,Exempt,City,Zip,Item,SKU,Qty,Price,Disc\n";

// Each test gets a company of its own, since gtest builds the fixture anew for every test. SetUp
// switches off the tax rates the company starts with, so the only active rates are those a test
// adds through rate(), and a sale in a test that adds none has no rate to fall back on.
class GroupedImportTest : public ::testing::Test {
protected:
    test::LedgerCompany company;

    void SetUp() override { company.exec("UPDATE tax_rates SET is_active = 0"); }

    // Adds an active rate and gives back its id, read as the highest id in the table, so it relies
    // on the new row having the highest one. The percent is stored as the number itself: 8.25
    // means 8.25%, not 0.0825.
    std::int64_t rate(const std::string& name, double percent) {
        company.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('" + name + "', " +
                     std::to_string(percent) + ", 1)");
        return company.scalar_int("SELECT MAX(id) FROM tax_rates");
    }
    std::int64_t count(const std::string& sql) { return company.scalar_int(sql); }

    // Puts the header before the rows and runs the import. A refused run is recorded as a failure
    // and answered with an empty outcome, so the test goes on to its other checks instead of
    // reading a result that isn't there. Tests that expect the whole file to be refused call the
    // import directly.
    models::GroupedImportOutcome run(const std::string& rows, const models::GroupedImportSpec& spec) {
        auto r = import_grouped_documents(company.db(), kGroupedImportHeader + rows, spec);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : models::GroupedImportOutcome{};
    }
};

TEST_F(GroupedImportTest, SecondRunOfTheSameFileCreatesNothing) {
    const std::string rows =
        "1001,3/7/2024,Acme,,,Yes,,,Mug,M-1,2,5,\n"
        "1002,3/7/2024,Bolt,,,Yes,,,Cup,C-1,1,3,\n"
        "1001,3/7/2024,Acme,,,Yes,,,Lid,,1,1,\n"
        "1003,,Cogs,,,Yes,,,Pot,,1,1,\n";
    const auto first = run(rows, grouped_import_spec());
    EXPECT_EQ(first.imported, 2u);
    EXPECT_EQ(first.failed, 1u);
    EXPECT_EQ(first.errors, std::vector<std::string>{"1003 (line 5): no date"});
    // The reference that marks a document as imported is the group column's name, a colon and the
    // key, as in "Order:1001". The second run's skips rest on it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE external_ref IN ('Order:1001', 'Order:1002')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_line_items li JOIN invoices i ON i.id = li.invoice_id "
                    "WHERE i.external_ref = 'Order:1001'"),
              2);

    const auto second = run(rows, grouped_import_spec());
    EXPECT_EQ(second.imported, 0u);
    EXPECT_EQ(second.skipped, 2u);
    EXPECT_EQ(second.skipped_keys, (std::vector<std::string>{"1001", "1002"}));
    EXPECT_EQ(second.failed, 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 2);
    // Cogs is in the file and missing customers may be created, yet the count stays at two: a
    // document refused for its date leaves no customer either.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE company_name IN ('Acme', 'Bolt', 'Cogs')"), 2);

    // The preview lists the documents that the next run would skip and those it would try. Index 0
    // is order 1001, stored by the first run; index 2 is order 1003, which failed and so is not
    // marked.
    auto preview = preview_grouped_documents(company.db(), kGroupedImportHeader + rows, grouped_import_spec());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->documents[0].already_imported);
    EXPECT_FALSE(preview->documents[2].already_imported);
}

// A run leaves the planner's statistics of the tables it asked (the next run
// and the lists plan with them), and a run inside a caller's transaction
// writes none (it must not join that transaction with an ANALYZE).
TEST_F(GroupedImportTest, ARunLeavesStatisticsOfTheTablesItAsked) {
    // Forty one-line orders, 2000 to 2039, spread over seven customers and five SKUs, so the later
    // orders look up names that the earlier ones made.
    std::string rows;
    for (int n = 0; n < 40; ++n)
        rows += std::to_string(2000 + n) + ",3/7/2024,Firm " + std::to_string(n % 7) + ",,,Yes,,,Mug,M-" +
                std::to_string(n % 5) + ",1,5,\n";
    const auto stats = [&](const char* table) {
        return count(std::string("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = '") + table + "'");
    };
    // Emptying the table first makes any row found later the work of a run in this test.
    company.exec("DELETE FROM sqlite_stat1");
    company.exec("BEGIN");
    auto inside = import_grouped_documents(company.db(), kGroupedImportHeader + rows, grouped_import_spec());
    // The rollback also takes back the forty invoices written inside the transaction. That is why
    // the next run imports all forty instead of skipping them.
    company.exec("ROLLBACK");
    ASSERT_TRUE(inside) << inside.error().message();
    EXPECT_EQ(stats("invoices"), 0);
    const auto first = run(rows, grouped_import_spec());
    EXPECT_EQ(first.imported, 40u);
    EXPECT_GT(stats("invoices"), 0);
    EXPECT_GT(stats("customers"), 0);
    const auto second = run(rows, grouped_import_spec());
    EXPECT_EQ(second.skipped, 40u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 40);
}

// Three customers, three outcomes: a rate of their own, a rate overruled by the exempt mark, and a
// new customer with nothing to go by. T1 is 3 x 19.99 = 59.97, less 10% = 53.97, and 8.25% of that
// is 4.45, so the tax is taken after the discount.
TEST_F(GroupedImportTest, SalesTakeTheCustomersTaxRate) {
    const std::int64_t state_rate = rate("State", 8.25);
    company.exec("INSERT INTO customers (company_name, tax_rate_id) VALUES ('Taxed', " + std::to_string(state_rate) +
                 ");INSERT INTO customers (company_name, tax_rate_id, tax_exempt) VALUES ('Church', " +
                 std::to_string(state_rate) + ", 1)");
    const auto out = run(
        "T1,3/7/2024,Taxed,,,,,,Mug,,3,19.99,10\n"
        "T2,3/7/2024,Church,,,,,,Mug,,3,19.99,10\n"
        "T3,3/7/2024,Newco,,,,,,Mug,,1,10,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 3u);
    EXPECT_EQ(company.scalar_text("SELECT li.tax_amount FROM invoice_line_items li JOIN invoices i "
                                  "ON i.id = li.invoice_id WHERE i.invoice_number = 'T1'"),
              "4.45");
    // Church has a rate and is exempt. The exempt mark wins, and the line keeps no rate id at all,
    // not just a zero amount.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_line_items li JOIN invoices i ON i.id = li.invoice_id "
                    "WHERE i.invoice_number = 'T2' AND li.tax_rate_id IS NULL AND li.tax_amount = 0"),
              1);
    // State is active but is not marked as the default, so it is not applied to Newco. The order
    // is still imported, and the warning is what tells the user that it went untaxed. T1 and T2
    // give no warning.
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0],
              "T3: created the customer \"Newco\" with no tax rate, so this order is untaxed. Open the customer, "
              "choose their tax rate (or mark them tax-exempt), then check the order.");
}

// Without a rate of the customer's, the active default taxes every line, a
// new customer's too (so no warning); a tax-exempt customer stays untaxed.
TEST_F(GroupedImportTest, SalesWithoutACustomerRateTakeTheDefault) {
    // rate() makes the rate active but not the default, so the update below sets that mark. D1
    // then comes to 2 x 85 = 170, plus 5.5% = 9.35, in all 179.35. Church is exempt and stays at
    // 170.
    const std::int64_t bakery = rate("Bakery", 5.5);
    company.exec("UPDATE tax_rates SET is_default = 1 WHERE id = " + std::to_string(bakery) +
                 ";INSERT INTO customers (company_name, tax_exempt) VALUES ('Church', 1)");
    const auto out = run(
        "D1,12/7/2026,Walk-in,,,,,,Cake,,2,85,\n"
        "D2,12/7/2026,Church,,,,,,Cake,,2,85,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 2u);
    EXPECT_TRUE(out.warnings.empty());
    EXPECT_EQ(company.scalar_text("SELECT i.total || ' ' || li.tax_amount || ' ' || li.tax_rate_id FROM invoices i "
                                  "JOIN invoice_line_items li ON li.invoice_id = i.id WHERE i.invoice_number = 'D1'"),
              "179.35 9.35 " + std::to_string(bakery));
    EXPECT_EQ(company.scalar_text("SELECT i.total FROM invoices i WHERE i.invoice_number = 'D2'"), "170.0");
}

// The Rate cell of a new customer may hold a number or a rate's name. A number is matched by
// value, so "8.25%" and "8.2500" both find State, and a name is matched without regard to case. No
// match, or two rates with the same percentage, fails the order with advice instead of picking
// one.
TEST_F(GroupedImportTest, NewCustomersRateFromTheFile) {
    const std::int64_t state_rate = rate("State", 8.25);
    // Two rates of the same percentage, so that a bare 7 can't tell them apart.
    rate("County A", 7);
    rate("County B", 7);
    struct Case {
        const char* rate;
        const char* exempt;
        std::string expected;  // the new customer's tax_rate_id, or the error
    };
    // The last two rows repeat cells that were refused above, now with the exempt mark set. An
    // exempt customer needs no rate, so the cell is not held against the order and the customer is
    // stored with none. Both "X" and "true" count as yes.
    const std::vector<Case> cases = {
        {"8.25%", "", std::to_string(state_rate)},
        {"8.2500", "", std::to_string(state_rate)},
        {"state", "", std::to_string(state_rate)},
        {"8,25", "",
         "error: X (line 2): Validation error: The file's tax rate is \"8,25\", but no Tax Rate is named that or "
         "charges that percentage. Add it under Settings \xE2\x86\x92 Sales Tax (a rate pointing at its "
         "jurisdiction), then import again."},
        {"7", "",
         "error: X (line 2): Validation error: The file's tax rate is 7, and more than one Tax Rate charges that: "
         "\"County A\", \"County B\". The number cannot say which place this customer is in. Create the customer "
         "first with the right rate (Customers \xE2\x86\x92 New), or put the rate's name in the file instead of "
         "the number, then import again."},
        {"7", "X", "none"},
        {"8,25", "true", "none"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Every case uses a new name, because the file's rate matters here for a customer being
        // created. The order number stays X throughout, so the error texts can be written out in
        // the table.
        const std::string name = "Party" + std::to_string(++n);
        // The rate is put in quotes because "8,25" holds a comma and would otherwise split into
        // two cells and shift the rest of the row.
        const auto out = run(std::string("X,1/2/2024,") + name + ",,\"" + c.rate + "\"," + c.exempt + ",,,Mug,,1,1,\n",
                             grouped_import_spec());
        std::string got;
        if (out.imported == 1) {
            got = company.scalar_text("SELECT IFNULL(tax_rate_id, 'none') FROM customers WHERE company_name = '" +
                                      name + "'");
            // Frees order X for the next case. Without clearing the reference the next run would
            // skip X as already imported, and its number would still be in use by this invoice;
            // 'old' plus the id keeps the stored numbers distinct.
            company.exec("UPDATE invoices SET external_ref = NULL");
            company.exec("UPDATE invoices SET invoice_number = 'old' || id");
        } else {
            got = "error: " + (out.errors.empty() ? std::string("?") : out.errors[0]);
            // An order refused for its rate must not leave the customer it was about to create.
            EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE company_name = '" + name + "'"), 0) << c.rate;
        }
        EXPECT_EQ(got, c.expected) << c.rate << " exempt " << c.exempt;
    }
}

// S1 is found by its number, c-77 against C-77, although its name is another, so the number goes
// before the name. S2 is found by first and last name together. S3 differs from S2 only in case
// and becomes a new customer: numbers ignore case here, and these names do not.
TEST_F(GroupedImportTest, PartiesAndProductsFoundOrCreated) {
    company.exec("INSERT INTO customers (company_name, customer_number) VALUES ('Old Name', 'C-77');"
                 "INSERT INTO customers (first_name, last_name) VALUES ('Ann', 'Lee')");
    const auto out = run(
        "S1,1/2/2024,Whatever,c-77,,Yes,Austin,78701,Mug,,1,1,\n"
        "S2,1/2/2024,Ann Lee,,,Yes,,,Cup,,1,1,\n"
        "S3,1/2/2024,ann lee,,,Yes,,,Cup,,1,1,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 3u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 3);  // only "ann lee" was new
    // Without a state the city and postal code are joined by a space alone. An order with neither
    // stores NULL rather than an empty text, which S2 shows below.
    EXPECT_EQ(company.scalar_text("SELECT ship_to FROM invoices WHERE invoice_number = 'S1'"), "Austin 78701");
    EXPECT_EQ(company.scalar_text("SELECT IFNULL(ship_to, 'none') FROM invoices WHERE invoice_number = 'S2'"),
              "none");

    auto spec = grouped_import_spec();
    // With creation off, an unknown name fails its own order only. S5 names a customer on file and
    // goes in after the refusal of S4.
    spec.create_missing_customers = false;
    const auto refused = run("S4,1/2/2024,Nobody,,,Yes,,,Cup,,1,1,\nS5,1/2/2024,Ann Lee,,,Yes,,,Cup,,1,1,\n", spec);
    EXPECT_EQ(refused.imported, 1u);
    EXPECT_EQ(refused.errors, std::vector<std::string>{"S4 (line 2): Validation error: No customer named \"Nobody\". "
                                                       "Tick \"create missing customers\" to add them during import."});
}

// The same sheet is run as sales orders, then as invoices, then as sales orders again. Both kinds
// would store the reference "Order:SO-9", so the check for an earlier import has to look within
// the kind being imported. The last run shows that the invoice did not disturb the sales order's
// own reference.
TEST_F(GroupedImportTest, SalesOrdersStampedAndTaxed) {
    const std::int64_t state_rate = rate("State", 8.25);
    company.exec("INSERT INTO customers (company_name, tax_rate_id) VALUES ('Taxed', " + std::to_string(state_rate) + ")");
    auto spec = grouped_import_spec(models::GroupedDocumentKind::SalesOrder);
    const std::string rows = "SO-9,1/2/2024,Taxed,,,,Austin,,Mug,,3,19.99,10\n";
    EXPECT_EQ(run(rows, spec).imported, 1u);
    EXPECT_EQ(company.scalar_text("SELECT so.order_number || '|' || so.status || '|' || so.ship_to || '|' || "
                                  "li.tax_amount FROM sales_orders so JOIN sales_order_line_items li ON "
                                  "li.sales_order_id = so.id WHERE so.external_ref = 'Order:SO-9'"),
              "SO-9|open|Austin|4.45");
    // An invoice run of the same file is another kind: not already imported.
    EXPECT_EQ(run(rows, grouped_import_spec()).imported, 1u);
    EXPECT_EQ(run(rows, spec).skipped, 1u);
}

// An active rate exists, and still no tax is put on the purchase. The order comes to 4 x 2.5 = 10,
// less 10% = 9, plus the Gadget's 1, in all 10.
TEST_F(GroupedImportTest, PurchaseOrdersCarryTheVendorsItemsUntaxed) {
    rate("State", 8.25);
    const auto out = run(
        "P1,1/2/2024,Supplier,V-9,,,,,Widget,W-100,4,2.5,10\n"
        "P1,1/2/2024,Supplier,V-9,,,,,Gadget,,1,1,\n",
        grouped_import_spec(models::GroupedDocumentKind::PurchaseOrder));
    ASSERT_EQ(out.imported, 1u) << (out.errors.empty() ? "" : out.errors[0]);
    EXPECT_EQ(company.scalar_text("SELECT vendor_number || '|' || company_name FROM vendors WHERE company_name = "
                                  "'Supplier'"),
              "V-9|Supplier");
    // The product made from a purchase line takes the file's price as its cost, before the line's
    // discount: 2.5 and not 2.25. Its selling price stays 0, since the file says nothing of one,
    // and it is linked to the vendor made by the same order.
    EXPECT_EQ(company.scalar_text("SELECT p.sku || '|' || p.cost_price || '|' || p.unit_price || '|' || "
                                  "(p.vendor_id = v.id) FROM products p, vendors v WHERE p.sku = 'W-100' AND "
                                  "v.company_name = 'Supplier'"),
              "W-100|2.5|0.0|1");
    EXPECT_EQ(company.scalar_text("SELECT subtotal || '|' || tax_amount || '|' || total FROM purchase_orders WHERE "
                                  "external_ref = 'Order:P1'"),
              "10.0|0.0|10.0");
}

// RAISE(ABORT) undoes the statement that failed but leaves the transaction open with the work
// before it. The customer Fresh and the product GOOD-1 are already written by then, so the import
// itself has to take them back. F2 comes after the failure and must still go in.
TEST_F(GroupedImportTest, FailedDocumentLeavesNothingOfItselfBehind) {
    // A TEMP trigger belongs to this connection and is not written to the company file, so it goes
    // when the connection closes.
    company.exec("CREATE TEMP TRIGGER grouped_import_refuse BEFORE INSERT ON products WHEN NEW.sku = 'BAD' "
                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    const std::int64_t customers = count("SELECT COUNT(*) FROM customers");
    const auto out = run(
        "F1,1/2/2024,Fresh,,,Yes,,,Good,GOOD-1,1,1,\n"
        "F1,1/2/2024,Fresh,,,Yes,,,Bad,BAD,1,1,\n"
        "F2,1/2/2024,Other,,,Yes,,,Fine,FINE-1,1,1,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 1u);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_TRUE(out.errors[0].starts_with("F1 (line 2): Database error")) << out.errors[0];
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), customers + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE company_name = 'Fresh'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sku IN ('GOOD-1', 'BAD')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE invoice_number = 'F1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE external_ref = 'Order:F2'"), 1);
}

// Unlike an ABORT, which leaves earlier work in place, this failure takes G0 to G2 with it, so
// undoing one document is not enough. The six orders use separate customers and SKUs, so whatever
// the failed one leaves behind can be seen by name.
TEST_F(GroupedImportTest, ADocumentThatEndsTheWholeTransactionCostsOnlyItself) {
    // The trigger's ROLLBACK ends every open transaction, not just the
    // document's: the documents written before it in the same run are
    // written again and stay, the one document is failed and leaves nothing.
    company.exec("CREATE TEMP TRIGGER grouped_import_gone BEFORE INSERT ON invoices WHEN NEW.invoice_number = 'G3' "
                 "BEGIN SELECT RAISE(ROLLBACK, 'injected rollback'); END;");
    const std::int64_t customers = count("SELECT COUNT(*) FROM customers");
    std::string rows;
    for (int i = 0; i < 6; ++i)
        rows += "G" + std::to_string(i) + ",1/2/2024,Cust" + std::to_string(i) + ",,,Yes,,,Mug,M-" +
                std::to_string(i) + ",2,1.5,\n";
    const auto out = run(rows, grouped_import_spec());
    EXPECT_EQ(out.imported, 5u);
    EXPECT_EQ(out.failed, 1u);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_TRUE(out.errors[0].starts_with("G3 (line 5): Database error")) << out.errors[0];
    ASSERT_EQ(out.created_ids.size(), 5u);
    // The ids reported must be those of the rows that stand at the end, not of rows lost in the
    // rollback. Each one is looked up with its total, 2 x 1.5 = 3, and with its journal entry,
    // which shows that the posting was written again too.
    for (const auto id : out.created_ids)
        EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE total = 3 AND journal_entry_id IS NOT NULL AND id = " +
                        std::to_string(id)),
                  1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE external_ref LIKE 'Order:G%'"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE invoice_number = 'G3'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), customers + 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE company_name = 'Cust3'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sku = 'M-3'"), 0);
    // The trigger is still in place, so G3 fails once more, while the other five are recognised by
    // their references.
    const auto again = run(rows, grouped_import_spec());
    EXPECT_EQ(again.skipped, 5u);
    EXPECT_EQ(again.failed, 1u);
}

// A name or SKU created by one document of a run serves its later documents:
// one party and one product made, every document pointing at them; a party
// number that differs in case only still finds the party.
TEST_F(GroupedImportTest, NamesCreatedEarlierInARunServeItsLaterDocuments) {
    struct Case {
        models::GroupedDocumentKind kind;
        const char* documents;
        const char* parties;
        const char* party_column;
    };
    // The last two columns say where each kind keeps its party: purchase orders point at vendors,
    // the other two at customers.
    const Case cases[] = {{models::GroupedDocumentKind::Invoice, "invoices", "customers", "customer_id"},
                          {models::GroupedDocumentKind::SalesOrder, "sales_orders", "customers", "customer_id"},
                          {models::GroupedDocumentKind::PurchaseOrder, "purchase_orders", "vendors", "vendor_id"}};
    for (const Case& c : cases) {
        // The table's name goes into every key, name and SKU. The three kinds share one company,
        // and invoices and sales orders share the customers table, so without it a later kind
        // would find what an earlier one had created.
        const std::string tag = c.documents, name = "Newco " + tag, sku = "NEW-" + tag;
        // The second order gives the name without a number and the third another name with the
        // number in lower case. Both must land on the party made by the first, so "Someone else"
        // is not created.
        const auto out = run(tag + "1,1/2/2024," + name + ",K-" + tag + ",,Yes,,,Mug," + sku + ",1,2,\n" + tag +
                                 "2,1/2/2024," + name + ",,,Yes,,,Mug," + sku + ",2,2,\n" + tag +
                                 "3,1/2/2024,Someone else,k-" + tag + ",,Yes,,,Cup," + sku + ",1,3,\n",
                             grouped_import_spec(c.kind));
        EXPECT_EQ(out.imported, 3u) << tag;
        EXPECT_TRUE(out.errors.empty()) << tag;
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + c.parties + " WHERE company_name IN ('" + name +
                        "', 'Someone else')"),
                  1)
            << tag;
        EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sku = '" + sku + "'"), 1) << tag;
        // The underscore in LIKE stands for one character, so the pattern takes in the keys ending
        // in 1, 2 and 3.
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + c.documents + " d JOIN " + c.parties +
                        " p ON p.id = d." + c.party_column + " WHERE p.company_name = '" + name +
                        "' AND d.external_ref LIKE 'Order:" + tag + "_'"),
                  3)
            << tag;
    }
}

// A document that fails after creating its party and product takes back
// what the run learned of them: a later document of the same names creates
// them again instead of pointing at the rolled-back rows' ids, which a
// document in between may have been given for rows of other names.
// Each customer's rate is read once a run and serves its later orders; what a
// failed order's new customer was answered goes with it, so the next new
// customer, given the rolled-back id, is taxed by its own rate.
TEST_F(GroupedImportTest, EachOrderIsTaxedByItsOwnCustomersRate) {
    const std::int64_t state_rate = rate("State", 8.25);
    company.exec("INSERT INTO customers (company_name, tax_rate_id) VALUES ('Taxed', " + std::to_string(state_rate) +
                 ");INSERT INTO customers (company_name, tax_rate_id, tax_exempt) VALUES ('Church', " +
                 std::to_string(state_rate) + ", 1)");
    // The id that the failed order's customer gets and gives back. The test needs the next new
    // customer to receive the same one, which is checked after the run.
    const std::int64_t next_id = count("SELECT MAX(id) FROM customers") + 1;
    company.exec("CREATE TEMP TRIGGER grouped_import_refuse_r1 BEFORE INSERT ON invoices WHEN NEW.invoice_number = "
                 "'R1' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    const auto out = run(
        "R1,1/2/2024,Fresh,,,Yes,,,Mug,,1,100,\n"
        "L1,1/2/2024,Later,,State,,,,Mug,,1,100,\n"
        "T1,1/2/2024,Taxed,,,,,,Mug,,1,100,\n"
        "C1,1/2/2024,Church,,,,,,Mug,,1,100,\n"
        "T2,1/2/2024,Taxed,,,,,,Mug,,2,100,\n"
        "C2,1/2/2024,Church,,,,,,Mug,,2,100,\n"
        "L2,1/2/2024,Later,,,,,,Mug,,2,100,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 6u);
    ASSERT_EQ(out.errors.size(), 1u);
    // Shows that the id was in fact used again. Otherwise the amounts below would come out right
    // even if the answer read for Fresh had been kept.
    EXPECT_EQ(count("SELECT id FROM customers WHERE company_name = 'Later'"), next_id);
    // Fresh was exempt. Had that answer stayed under the id, L1 would show 0 instead of 8.25. L2
    // leaves the Rate cell empty and is taxed by the rate stored on the customer: 8.25% of 200 =
    // 16.5.
    EXPECT_EQ(company.scalar_text("SELECT group_concat(invoice_number || ':' || tax_amount, ' ') FROM "
                                  "(SELECT * FROM invoices ORDER BY invoice_number)"),
              "C1:0.0 C2:0.0 L1:8.25 L2:16.5 T1:8.25 T2:16.5");
}

// F1 fails when its invoice is inserted, after its customer and product exist. M1 then creates
// rows that may take over those ids. If the run still held the ids it had noted for Fresh and
// FRESH-1, F2 would point at Middle and MID-1, so the checks read the names through the joins and
// do not compare ids.
TEST_F(GroupedImportTest, AFailedDocumentLeavesNoLearnedNameBehind) {
    company.exec("CREATE TEMP TRIGGER grouped_import_refuse_f1 BEFORE INSERT ON invoices WHEN NEW.invoice_number = "
                 "'F1' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    const auto out = run(
        "F1,1/2/2024,Fresh,,,Yes,,,Good,FRESH-1,1,1,\n"
        "M1,1/2/2024,Middle,,,Yes,,,Mid,MID-1,1,1,\n"
        "F2,1/2/2024,Fresh,,,Yes,,,Good,FRESH-1,1,1,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 2u);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_TRUE(out.errors[0].starts_with("F1 (line 2): Database error")) << out.errors[0];
    EXPECT_EQ(company.scalar_text("SELECT c.company_name FROM invoices i JOIN customers c ON c.id = i.customer_id "
                                  "WHERE i.invoice_number = 'F2'"),
              "Fresh");
    EXPECT_EQ(company.scalar_text("SELECT p.sku FROM invoice_line_items li JOIN invoices i ON i.id = li.invoice_id "
                                  "JOIN products p ON p.id = li.product_id WHERE i.invoice_number = 'F2'"),
              "FRESH-1");
    EXPECT_EQ(company.scalar_text("SELECT c.company_name FROM invoices i JOIN customers c ON c.id = i.customer_id "
                                  "WHERE i.invoice_number = 'M1'"),
              "Middle");
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE company_name = 'Fresh'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sku = 'FRESH-1'"), 1);
}

// A document that fails after its new product was read for the posting
// (income account, stock) leaves nothing of that reading behind: the next
// product, given the rolled-back id, posts to its own income account, and the
// failed document's SKU is created again with its own.
TEST_F(GroupedImportTest, AFailedDocumentLeavesNoProductReadingBehind) {
    const std::int64_t services = company.account("4100");
    // The first trigger gives SVC-1 its own income account as soon as the product is created,
    // since the sheet has no column for one. The second stops S1 at its invoice, when the product
    // is already there.
    company.exec("CREATE TEMP TRIGGER grouped_import_services AFTER INSERT ON products WHEN NEW.sku = 'SVC-1' "
                 "BEGIN UPDATE products SET income_account_id = " + std::to_string(services) +
                 " WHERE id = NEW.id; END;"
                 "CREATE TEMP TRIGGER grouped_import_refuse_s1 BEFORE INSERT ON invoices WHEN NEW.invoice_number = "
                 "'S1' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    // The products table takes its ids from SQLite's sequence table, so the next id is read there
    // and not from the highest id in use. A rollback sets the sequence back as well, which is how
    // MUG-1 comes to get the id that SVC-1 had.
    const std::int64_t next_id = count("SELECT seq FROM sqlite_sequence WHERE name = 'products'") + 1;
    const auto out = run(
        "S1,1/2/2024,Acme,,,Yes,,,Setup,SVC-1,1,10,\n"
        "G1,1/2/2024,Acme,,,Yes,,,Mug,MUG-1,1,10,\n"
        "S2,1/2/2024,Acme,,,Yes,,,Setup,SVC-1,1,10,\n",
        grouped_import_spec());
    EXPECT_EQ(out.imported, 2u);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_TRUE(out.errors[0].starts_with("S1 (line 2): Database error")) << out.errors[0];
    EXPECT_EQ(count("SELECT id FROM products WHERE sku = 'MUG-1'"), next_id);
    // The account credited by an invoice's entry. The orders are exempt and have one line each, so
    // there is no credit for sales tax and the query has one account to find.
    const auto credited = [&](const std::string& number) {
        return company.scalar_text(
            "SELECT a.account_number FROM invoices i JOIN journal_entry_lines l ON l.journal_entry_id = "
            "i.journal_entry_id JOIN accounts a ON a.id = l.account_id WHERE l.credit_amount > 0 AND "
            "i.invoice_number = '" + number + "'");
    };
    // G1's product has the id that SVC-1 held before. If the account read for that id were kept,
    // this sale would go to 4100.
    EXPECT_EQ(credited("G1"), "4000");
    EXPECT_EQ(credited("S2"), "4100");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sku = 'SVC-1' AND income_account_id = " +
                    std::to_string(services)),
              1);
}

// Four runs of one file over two connections: threads 0 and 2 share the company's own, 1 and 3 the
// second. This covers runs that wait for each other inside one Database as well as runs that meet
// only at the file.
TEST_F(GroupedImportTest, RunsStartedTogetherCreateEachDocumentOnce) {
    std::string rows;
    for (int i = 0; i < 20; ++i)
        rows += "R" + std::to_string(i) + ",1/2/2024,Cust" + std::to_string(i % 3) + ",,,Yes,,,Mug,M-1,1,1,\n";
    const std::string text = kGroupedImportHeader + rows;
    const auto path = *company.db().unlocked_connection().filename();
    auto second = db::open_company_database(path);
    ASSERT_TRUE(second);
    // Sized before the threads start, so each thread writes to its own element and needs no lock.
    // A run that fails leaves its element at zero, and the sums below then fall short.
    std::vector<models::GroupedImportOutcome> outcomes(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            db::Database& db = t % 2 ? **second : company.db();
            auto r = import_grouped_documents(db, text, grouped_import_spec());
            if (r) outcomes[static_cast<std::size_t>(t)] = *r;
        });
    }
    for (auto& th : threads) th.join();
    std::uint64_t imported = 0, skipped = 0, failed = 0;
    for (const auto& o : outcomes) {
        imported += o.imported;
        skipped += o.skipped;
        failed += o.failed;
    }
    // Which run writes which order is left to chance, so only the sums are fixed: 4 runs x 20
    // orders = 80 results, 20 of them imported and 60 skipped.
    EXPECT_EQ(imported, 20u);
    EXPECT_EQ(skipped, 60u);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 20);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE company_name LIKE 'Cust%'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE sku = 'M-1'"), 1);
}

// Every column of the rows an invoice run writes, timestamps and the drawn
// entry numbers left out, as one text.
std::string grouped_import_books(test::LedgerCompany& c) {
    // In SQL a NULL joined with || makes the whole row's text NULL, and GROUP_CONCAT drops it
    // without notice. Columns that may be NULL are therefore wrapped in IFNULL; a new one needs
    // the same. The inner ORDER BY gives equal books equal text, and the outer IFNULL in the last
    // query covers a company with no tax collected.
    const char* sql[] = {
        "SELECT GROUP_CONCAT(r, '|') FROM (SELECT id || ',' || invoice_number || ',' || customer_id || ',' || "
        "status || ',' || total || ',' || balance_due || ',' || IFNULL(ship_to, '') || ',' || IFNULL(external_ref, "
        "'') || ',' || IFNULL(journal_entry_id, '') || ',' || row_version AS r FROM invoices ORDER BY id)",
        "SELECT GROUP_CONCAT(r, '|') FROM (SELECT id || ',' || invoice_id || ',' || IFNULL(product_id, '') || ',' || "
        "description || ',' || quantity || ',' || unit_price || ',' || tax_amount || ',' || IFNULL(tax_rate_id, '') "
        "|| ',' || line_total || ',' || row_version AS r FROM invoice_line_items ORDER BY id)",
        "SELECT GROUP_CONCAT(r, '|') FROM (SELECT e.id || ',' || e.source_id || ',' || l.account_id || ',' || "
        "l.debit_amount || ',' || l.credit_amount AS r FROM journal_entries e JOIN journal_entry_lines l ON "
        "l.journal_entry_id = e.id ORDER BY l.id)",
        "SELECT GROUP_CONCAT(r, '|') FROM (SELECT id || ',' || current_balance || ',' || row_version AS r FROM "
        "accounts ORDER BY id)",
        "SELECT GROUP_CONCAT(r, '|') FROM (SELECT id || ',' || IFNULL(company_name, '') || ',' || "
        "IFNULL(tax_rate_id, '') AS r FROM customers ORDER BY id)",
        "SELECT GROUP_CONCAT(r, '|') FROM (SELECT id || ',' || IFNULL(sku, '') || ',' || name AS r FROM products "
        "ORDER BY id)",
        "SELECT IFNULL(GROUP_CONCAT(r, '|'), '') FROM (SELECT invoice_id || ',' || taxable_amount || ',' || "
        "tax_amount AS r FROM sales_tax_collected ORDER BY id)",
    };
    std::string out;
    for (const char* q : sql) out += c.scalar_text(q) + "\n";
    return out;
}

// The run of a file just previewed uses the preview's reading of it; the
// books come out exactly as from a run alone, and a preview of any other
// text or mapping is not used.
TEST(GroupedImportMemo, ARunAfterItsPreviewStoresWhatARunAloneStores) {
    // P1 is split around P2, P2 creates a customer and P3 fails for its missing date, so the
    // comparison covers gathering, creation and errors together.
    const std::string text = std::string(kGroupedImportHeader) +
                             "P1,3/7/2024,Taxed,,,,Austin,78701,Mug,M-1,3,19.99,10\n"
                             "P2,3/7/2030,Newco,,,Yes,,,Cup,C-1,1,3,\n"
                             "P1,3/7/2024,Taxed,,,,,,Lid,,1,1,\n"
                             "P3,,Cogs,,,Yes,,,Pot,,1,1,\n";
    const auto spec = grouped_import_spec();
    auto other_spec = spec;
    // Same text, another grouping: a preview under this spec must not serve the run, which would
    // otherwise make one document per customer.
    other_spec.group_by = "Customer";
    // Previews before the run: none, the same file, other files or mappings.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, models::GroupedImportSpec>> previews;
    };
    // The run alone comes first because its books and outcome become the measure for the cases
    // after it.
    const std::vector<Case> cases = {
        {"a run alone", {}},
        {"after its preview", {{text, spec}}},
        {"after another file's preview", {{text + "P4,3/7/2024,Bolt,,,Yes,,,Pan,,1,1,\n", spec}}},
        {"after a preview by another column", {{text, other_spec}}},
        {"after its preview and another's", {{text, spec}, {text, other_spec}}},
    };
    std::string first_books, first_outcome;
    for (const auto& c : cases) {
        // A new company for each case, set up by the same steps, so ids and row versions start
        // equal and the stored text can be compared as a whole.
        test::LedgerCompany books;
        books.exec("UPDATE tax_rates SET is_active = 0");
        books.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8.25, 1)");
        books.exec("INSERT INTO customers (company_name, tax_rate_id) VALUES ('Taxed', "
                   "(SELECT MAX(id) FROM tax_rates))");
        for (const auto& [t, s] : c.previews) ASSERT_TRUE(preview_grouped_documents(books.db(), t, s)) << c.name;
        auto out = import_grouped_documents(books.db(), text, spec);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->imported, 2u) << c.name;
        EXPECT_EQ(out->failed, 1u) << c.name;
        const std::string stored = grouped_import_books(books), outcome = json::write(*out);
        if (first_books.empty()) {
            first_books = stored;
            first_outcome = outcome;
        }
        EXPECT_EQ(stored, first_books) << c.name;
        EXPECT_EQ(outcome, first_outcome) << c.name;
        // The same text and mapping once more, now with P1 and P2 on file. They must be skipped,
        // so what was read before they were stored can't decide this run.
        auto again = import_grouped_documents(books.db(), text, spec);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->skipped, 2u) << c.name << ": the second run reads the file itself";
    }
}

// Each number column of an order file is decided over the whole file, as in
// every CSV import: a price that reads two ways ("1,200") takes the mark its
// column shows elsewhere; where nothing decides, its order fails naming the
// line and both readings; a column showing both marks refuses the file.
TEST(GroupedImportMarks, NumberColumnsAreReadByTheDecimalMarkTheFileShows) {
    // The expected text is each stored invoice's reference and total, then the errors in brackets,
    // or "refused: " and the message when the file is turned away. In "each column decides apart",
    // Qty shows a comma with "1,5" and Price a point with 3.75, so order 1 is 1.5 x 1200 = 1800.
    const struct {
        const char* what;
        const char* rows;  // Order,Date,Customer,...,Item,SKU,Qty,Price,Disc
        const char* expected;
    } cases[] = {
        {"the column decides a point",
         "1,3/7/2024,Acme,,,Yes,,,Mug,,1,\"1,200\",\n2,3/7/2024,Acme,,,Yes,,,Cup,,1,\"1,200.50\",\n"
         "3,3/7/2024,Acme,,,Yes,,,Lid,,1,3.75,\n",
         "Order:1 1200.0, Order:2 1200.5, Order:3 3.75 []"},
        {"the column decides a comma",
         "1,3/7/2024,Acme,,,Yes,,,Mug,,1,\"1,200\",\n2,3/7/2024,Acme,,,Yes,,,Cup,,1,\"8,78\",\n"
         "3,3/7/2024,Acme,,,Yes,,,Lid,,1,\"1.234,56\",\n",
         "Order:1 1.2, Order:2 8.78, Order:3 1234.56 []"},
        {"each column decides apart",
         "1,3/7/2024,Acme,,,Yes,,,Mug,,\"1,5\",\"1,200\",\n2,3/7/2024,Acme,,,Yes,,,Cup,,2,3.75,\n",
         "Order:1 1800.0, Order:2 7.5 []"},
        {"nothing decides",
         "1,3/7/2024,Acme,,,Yes,,,Mug,,1,\"1,200\",\n2,3/7/2024,Acme,,,Yes,,,Cup,,1,100,\n",
         "Order:2 100.0 [1 (line 2): line 2: the unit price \"1,200\" could be 1200 (a comma between thousands) or "
         "1.2 (a decimal comma), and no other amount in its column shows which mark the file uses; write it with its "
         "decimals (1,234.00 or 1.234,00)]"},
        {"the column shows both marks",
         "1,3/7/2024,Acme,,,Yes,,,Mug,,1,\"1,200.50\",\n2,3/7/2024,Acme,,,Yes,,,Cup,,1,5,\n"
         "3,3/7/2024,Acme,,,Yes,,,Lid,,1,\"8,78\",\n",
         "refused: In the file, the \"Price\" column writes its amounts with both decimal marks: \"1,200.50\" on "
         "line 2 has a decimal point and \"8,78\" on line 4 a decimal comma. Write every number of the column with "
         "the same decimal mark and upload it again. []"},
    };
    for (const auto& c : cases) {
        test::LedgerCompany books;
        books.exec("UPDATE tax_rates SET is_active = 0");
        auto out = import_grouped_documents(books.db(), kGroupedImportHeader + std::string(c.rows),
                                            grouped_import_spec());
        std::string got = out ? books.scalar_text("SELECT COALESCE(group_concat(external_ref || ' ' || total, ', '), "
                                                  "'') FROM (SELECT * FROM invoices ORDER BY id)")
                              : "refused: " + out.error().message();
        got += " [";
        // Errors of single orders exist only when the run was accepted. A refused file still gets
        // the empty brackets, so its expected text ends in " []".
        if (out)
            for (std::size_t i = 0; i < out->errors.size(); ++i) got += (i ? "; " : "") + out->errors[i];
        EXPECT_EQ(got + "]", c.expected) << c.what;
        if (!out) {
            EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM invoices"), 0) << c.what;
        }
    }
}

// With no shipping detail there is no block at all, not an empty one. Parts that are missing leave
// no empty line or stray comma: the comma after the city comes with the state, and a phone of one
// space counts as missing.
TEST(GroupedImportShipping, AddressBlockLines) {
    models::PartyDetails p;
    EXPECT_EQ(shipping_address_block(p), std::nullopt);
    p.shipping_city = "Austin";
    p.shipping_postal_code = "78701";
    EXPECT_EQ(shipping_address_block(p), "Austin 78701");
    p.shipping_state = "TX";
    p.shipping_company = "Acme";
    p.shipping_contact = "Ann";
    p.shipping_address_line1 = "1 Main St";
    p.shipping_phone = " ";
    EXPECT_EQ(shipping_address_block(p), "Acme\nAttn: Ann\n1 Main St\nAustin, TX 78701");
}

}  // namespace
}  // namespace qv::imports
