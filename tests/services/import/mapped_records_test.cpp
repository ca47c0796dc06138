// The column-mapped import of list files (customers, vendors, products,
// services, accounts) on a real company file: the frame's counting and line
// numbers, the duplicate checks, the values read, and a file that fails
// leaving nothing of itself.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "db/connection.hpp"
#include "db/speed_indexes.hpp"
#include "services/import/mapped_values.hpp"
#include "support/mapped_import_company.hpp"

namespace qv::imports {
namespace {

const std::vector<std::string> kMappedCustomerFields{"company_name", "first_name", "last_name", "email",
                                                      "payment_terms"};

class MappedRecordsTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so no test sees another's rows. Cases looped
    // within one test do share this company: their rows must not clash, or must be deleted between
    // cases.
    test::MappedImportCompany company;
};

// The kind is compared exactly, capitals included. The "accounts" case has an empty text too and
// is still refused for its kind, which pins the order: kind first, then text.
TEST_F(MappedRecordsTest, UnknownKindsAndEmptyTextsAreRefusedBeforeReading) {
    const struct {
        const char* kind;
        const char* content;
        const char* refusal;
    } cases[] = {
        {"Customers", "company_name\nAcme\n", "Validation error: Unsupported import type: Customers"},
        {"accounts", "", "Validation error: Unsupported import type: accounts"},
        {"customers", "", "Validation error: File is empty"},
    };
    for (const auto& c : cases) {
        auto r = import_mapped_rows(company.db(), c.kind, c.content, test::mapped_columns({"company_name"}));
        ASSERT_FALSE(r) << c.kind;
        EXPECT_EQ(format_app_error(r.error()), c.refusal);
    }
    // A header with no rows below it is a success with nothing counted, unlike the empty text
    // above, which is refused.
    const auto header_only = company.imported("vendors", {"company_name"}, "");
    EXPECT_EQ(header_only.entity_type, "vendors");
    // Summed so that one comparison with zero covers the three counts and the error list.
    EXPECT_EQ(header_only.total_rows + header_only.imported + header_only.skipped + header_only.errors.size(), 0u);
    EXPECT_EQ(company.count("customers"), 0);
}

// The header row is found below lines of account details (the first line
// naming every mapped column where it was mapped); rows keep their file lines.
TEST_F(MappedRecordsTest, HeaderBelowLinesOfDetails) {
    const std::string text = "Exported from Shop\nPeriod,2024\ncompany_name,email\nNorth,n@x.test\nNorth,n@x.test\n";
    auto r = imports::import_mapped_rows(company.db(), "customers", text, test::mapped_columns({"company_name", "email"}));
    ASSERT_TRUE(r) << format_app_error(r.error());
    // Counted from below the header, so the two lines of details and the header itself are not
    // rows. The second North repeats the first and is skipped, leaving one imported.
    EXPECT_EQ(r->total_rows, 2u);
    EXPECT_EQ(r->imported, 1u);
    EXPECT_EQ(company.count("customers"), 1);
    // Had the first line been taken as the header, "Period" and "company_name" would have become
    // customers.
    EXPECT_EQ(company.scalar_int("SELECT COUNT(*) FROM customers WHERE company_name IN ('Period', 'company_name')"), 0);
}

TEST_F(MappedRecordsTest, CountsBlankDuplicateAndNewRowsWithTheirFileLines) {
    company.exec("INSERT INTO customers (company_name, email) VALUES ('Acme Inc.', 'billing@bolt.test')");
    const auto r = company.imported("customers", kMappedCustomerFields,
                                    "North,,,,\n"
                                    ",,,,\n"  // line 3: blank, no error
                                    "ACME inc.,,,,\n"
                                    "South,,,,\n"
                                    ",Ann,Lee,BILLING@Bolt.test,\n"
                                    "East,,,,\n"
                                    "West,,,,\n"
                                    "Centre,,,,\n"
                                    "Upper,,,,\n"
                                    "Lower,,,,\n");
    EXPECT_EQ(r.total_rows, 10u);
    EXPECT_EQ(r.imported, 7u);
    // The blank line and the two duplicates. Imported and skipped add up to the total, 7 + 3 = 10,
    // while the blank line adds no entry to the errors.
    EXPECT_EQ(r.skipped, 3u);
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].row, 4u);
    EXPECT_EQ(r.errors[0].message, "Validation error: Duplicate: customer 'ACME inc.' already exists");
    EXPECT_EQ(r.errors[1].row, 6u);
    // The row has no company name, so the message names the person by first name.
    EXPECT_EQ(r.errors[1].message, "Validation error: Duplicate: customer 'Ann' already exists");
    // The seven imported and the one that was there before.
    EXPECT_EQ(company.count("customers"), 8);
}

TEST_F(MappedRecordsTest, LinesAfterABlankLineKeepTheirFileNumbers) {
    auto r = import_mapped_rows(company.db(), "customers", "\xEF\xBB\xBF" "company_name,phone\r\nAcme,\r\n,\r\n,555-0100\r\n",
                                test::mapped_columns({"company_name", "phone"}));
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()),
              "Validation error: Line 4: Customer name is required. Nothing was imported.");
    EXPECT_EQ(company.count("customers"), 0);
    // A row whose only values sit in unmapped columns is no blank row: it
    // reaches the customer's checks.
    auto unmapped = import_mapped_rows(company.db(), "customers", "Name,Other\nAcme,x\n,y\n",
                                       test::mapped_columns({"company_name"}));
    // "y" sits in a column with no mapping. The row counts as filled because of it, so it is
    // refused for its missing name and not skipped as blank.
    ASSERT_FALSE(unmapped);
    EXPECT_EQ(format_app_error(unmapped.error()),
              "Validation error: Line 3: Customer name is required. Nothing was imported.");
}

TEST_F(MappedRecordsTest, TheSameNewPartyTwiceIsADuplicateOfItsFirstRow) {
    const auto r = company.imported("vendors", {"company_name", "email"},
                                    "Paper Co,orders@paper.test\n"
                                    "Ink Co,orders@PAPER.test\n"
                                    "paper co,\n");
    EXPECT_EQ(r.imported, 1u);
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].row, 3u);
    EXPECT_EQ(r.errors[0].message, "Validation error: Duplicate: vendor 'Ink Co' already exists");
    EXPECT_EQ(r.errors[1].row, 4u);
    EXPECT_EQ(company.count("vendors"), 1);
}

TEST_F(MappedRecordsTest, ColumnsAreTakenByPositionOnly) {
    // Header of five columns: index 5 gives nothing even where a line has six
    // fields; two mappings to email: the later wins when its cell is not empty;
    // the source_header texts are never looked at.
    std::vector<models::ColumnMapping> m{{0, "wrong", "company_name"}, {1, "nonsense", "email"},
                                         {2, "x", "email"},            {5, "y", "phone"},
                                         {4, "z", "notes"}};
    // No line names the mapped columns here, and the first line is still taken as the header: both
    // rows below it are imported.
    auto r = import_mapped_rows(company.db(), "customers",
                                "a,b,c,d,e\n"
                                "One,one@x.test,later@x.test,,n1,555-0100\n"
                                "Two,two@x.test,,,,555-0101\n",
                                m);
    ASSERT_TRUE(r) << format_app_error(r.error());
    EXPECT_EQ(r->imported, 2u);
    EXPECT_EQ(company.scalar_text("SELECT email FROM customers WHERE company_name = 'One'"), "later@x.test");
    // Two's third cell is empty, so the later mapping leaves the value of the earlier one in
    // place.
    EXPECT_EQ(company.scalar_text("SELECT email FROM customers WHERE company_name = 'Two'"), "two@x.test");
    // Both rows carry a sixth field, but the header's width of five decides what can be mapped.
    EXPECT_EQ(company.count("customers WHERE phone IS NOT NULL"), 0);
    EXPECT_EQ(company.scalar_text("SELECT notes FROM customers WHERE company_name = 'One'"), "n1");
}

TEST_F(MappedRecordsTest, PaymentTermsAreWholeDaysOrNone) {
    // Terms that aren't wholly a number are dropped and the row is kept, in contrast to prices and
    // quantities, where an unreadable value refuses the file. A sign is accepted, so "+30" is
    // stored as 30 and "-5" stays negative.
    company.imported("customers", kMappedCustomerFields,
                     "T1,,,,Net 30\n"
                     "T2,,,,30\n"
                     "T3,,,,+30\n"
                     "T4,,,,-5\n");
    const struct {
        const char* name;
        // As scalar_text gives it; "<null>" stands for a NULL in the column.
        const char* terms;
    } cases[] = {{"T1", "<null>"}, {"T2", "30"}, {"T3", "30"}, {"T4", "-5"}};
    for (const auto& c : cases)
        EXPECT_EQ(company.scalar_text(std::string("SELECT payment_terms FROM customers WHERE company_name = '") +
                                      c.name + "'"),
                  c.terms)
            << c.name;
}

TEST_F(MappedRecordsTest, EachKindReadsOnlyItsOwnAddressFields) {
    // Vendors take address_line1 and city. The billing fields are mapped and filled here but are
    // not a vendor's, and the vendor's own address_line1 is left empty, so no address is stored.
    company.imported("vendors", {"company_name", "billing_address_line1", "billing_city", "address_line1"},
                     "Paper Co,1 Main St,Springfield,\n");
    EXPECT_EQ(company.scalar_text("SELECT COALESCE(address_line1, '') || COALESCE(city, '') FROM vendors"), "");
    company.imported("customers", {"company_name", "address_line1", "city", "billing_city"}, "Acme,1 Main St,X,Y\n");
    // The other way round for customers: address_line1 and city are ignored while billing_city is
    // read. The "-" shows that the billing line stayed NULL.
    EXPECT_EQ(company.scalar_text("SELECT COALESCE(billing_address_line1, '-') || billing_city FROM customers"), "-Y");
    // A field the file doesn't map is stored as NULL, not as an empty text.
    EXPECT_EQ(company.scalar_text("SELECT first_name IS NULL AND shipping_same_as_billing = 1 FROM customers"), "1");
}

TEST_F(MappedRecordsTest, ARowMissingItsRequiredFieldsRefusesTheFile) {
    const struct {
        const char* kind;
        std::vector<std::string> fields;
        const char* rows;
        const char* refusal;
    } cases[] = {
        {"vendors", {"company_name", "contact_name"}, "Paper Co,\n,Jo Smith\n",
         "Validation error: Line 3: Vendor name is required. Nothing was imported."},
        {"customers", {"company_name", "phone"}, "Acme,\n,555-0100\n",
         "Validation error: Line 3: Customer name is required. Nothing was imported."},
        {"products", {"name", "sku"}, ",A-1\n", "Validation error: Line 2: Product name is required. Nothing was imported."},
        {"services", {"name", "code"}, ",C\n", "Validation error: Line 2: Service name is required. Nothing was imported."},
        {"chart_of_accounts", {"account_number", "name"}, "6190,\n",
         "Validation error: Line 2: Account name and number are required. Nothing was imported."},
    };
    for (const auto& c : cases) EXPECT_EQ(company.refused(c.kind, c.fields, c.rows), c.refusal) << c.kind;
    // The good rows "Paper Co" and "Acme" must be gone too. Accounts are left out of the sum
    // because a new company already has some, 1000 among them.
    EXPECT_EQ(company.count("vendors") + company.count("customers") + company.count("products") +
                  company.count("services"),
              0);
}

TEST_F(MappedRecordsTest, ProductsTrackStockOnlyWhenTheFileGivesIt) {
    // The SKU differs from the file's in capitals alone and the name differs altogether, so the
    // duplicate below can come just from the SKU.
    company.exec("INSERT INTO products (name, sku, unit_price, cost_price) VALUES ('Old Widget', 'ab-1', 1, 1)");
    const std::vector<std::string> fields{"name", "sku", "unit_price", "quantity_on_hand", "reorder_point"};
    const auto r = company.imported("products", fields,
                                    "New Widget,AB-1,,,\n"
                                    "Bolt,,\"$1,299.00\",,\n"
                                    "Nut,,2.5,12,3\n");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].message, "Validation error: Duplicate: product 'New Widget' already exists");
    // Bolt gives neither quantity nor reorder point: stock isn't tracked, the quantity is 0 and
    // the unit falls back to "each". The price loses its currency sign and thousands comma.
    EXPECT_EQ(company.scalar_text("SELECT unit_price || '/' || track_inventory || '/' || quantity_on_hand || '/' || "
                                  "unit_of_measure FROM products WHERE name = 'Bolt'"),
              "1299.0/0/0.0/each");
    // Nut gives both 12 and 3, which turns tracking on.
    EXPECT_EQ(company.scalar_text("SELECT track_inventory || '/' || quantity_on_hand || '/' || reorder_point FROM "
                                  "products WHERE name = 'Nut'"),
              "1/12.0/3.0");
}

TEST_F(MappedRecordsTest, AGivenValueThatCannotBeReadRefusesTheFile) {
    const struct {
        const char* kind;
        std::vector<std::string> fields;
        const char* rows;
        const char* refusal;
    } cases[] = {
        {"products", {"name", "quantity_on_hand"}, "Nut,12\nBolt,\"1,200\"\n",
         "Validation error: Line 3: the Quantity on hand \"1,200\" can't be read as a number. Nothing was imported."},
        {"products", {"name", "reorder_point"}, "Nut,5 units\n",
         "Validation error: Line 2: the Reorder point \"5 units\" can't be read as a number. Nothing was imported."},
        {"products", {"name", "unit_price"}, "Nut,abc\n",
         "Validation error: Line 2: the Sales price \"abc\" can't be read as a number. Nothing was imported."},
        {"services", {"name", "default_price"}, "Design,call us\n",
         "Validation error: Line 2: the Default price \"call us\" can't be read as a number. Nothing was imported."},
        {"chart_of_accounts", {"account_number", "name", "opening_balance", "opening_balance_date"},
         "6180,Rent,100,12/31/2024\n",
         "Validation error: Line 2: the Balance date \"12/31/2024\" isn't a date in YYYY-MM-DD form. Nothing was "
         "imported."},
    };
    // A quantity with a thousands comma is refused although a price may have one: "1,200" on hand
    // can't be read, while "$1,299.00" as a price can. The message quotes the cell as it reads
    // once its CSV quotes are off.
    for (const auto& c : cases) EXPECT_EQ(company.refused(c.kind, c.fields, c.rows), c.refusal) << c.rows;
    // Nut with 12 on hand was readable and still isn't kept.
    EXPECT_EQ(company.count("products") + company.count("services"), 0);
    EXPECT_EQ(company.account("6180"), 0);
}

// Each money column's decimal mark is decided over the whole file: a cell
// that reads two ways ("1,200") takes the mark its column shows elsewhere; a
// column that shows none refuses the file naming the line and both readings;
// one that shows both refuses it naming a cell of each. A text column (the
// SKU here) decides nothing.
TEST_F(MappedRecordsTest, MoneyColumnsAreReadByTheDecimalMarkTheFileShows) {
    // The SKU is mapped beside the two prices so that the first case can put 1.25 and "8,78" in
    // it. If those cells had a say, that file would show both marks and be refused.
    const std::vector<std::string> fields{"name", "sku", "unit_price", "cost_price"};
    const struct {
        const char* what;
        const char* rows;
        // Prices are written as SQLite prints its reals. "1,200" becomes 1200.0 where the column
        // shows a point elsewhere and 1.2 where it shows a comma; an empty cost is stored as 0.0.
        const char* stored;   // name price cost, by id; empty when refused
        const char* refusal;  // empty when imported
    } cases[] = {
        {"the column decides a point", "Nut,1.25,\"1,200\",\nBolt,\"8,78\",\"1,200.50\",\nCap,,3.75,\n",
         "Nut 1200.0 0.0, Bolt 1200.5 0.0, Cap 3.75 0.0", ""},
        {"the column decides a comma", "Nut,,\"1,200\",\nBolt,,\"8,78\",\nCap,,\"1.234,56\",\n",
         "Nut 1.2 0.0, Bolt 8.78 0.0, Cap 1234.56 0.0", ""},
        {"each column decides apart", "Nut,,\"1,200\",\"1,200\"\nBolt,,3.75,\"8,78\"\n",
         "Nut 1200.0 1.2, Bolt 3.75 8.78", ""},
        {"nothing decides", "Nut,,100,\nBolt,,\"1,200\",\n", "",
         "Validation error: Line 3: the Sales price \"1,200\" could be 1200 (a comma between thousands) or 1.2 (a "
         "decimal comma), and no other amount in its column shows which mark the file uses; write it with its "
         "decimals (1,234.00 or 1.234,00). Nothing was imported."},
        {"the column shows both marks", "Nut,,\"1,200.50\",\nBolt,,5,\nCap,,\"8,78\",\n", "",
         "Validation error: Line 2: the Sales price column writes its amounts with both decimal marks: \"1,200.50\" "
         "on line 2 has a decimal point and \"8,78\" on line 4 a decimal comma; write every amount of the column "
         "with the same decimal mark. Nothing was imported."},
    };
    for (const auto& c : cases) {
        // An empty refusal text marks the cases that import; the two kinds of case check different
        // things, so just one of the two expected texts is filled.
        if (*c.refusal) {
            EXPECT_EQ(company.refused("products", fields, c.rows), c.refusal) << c.what;
        } else {
            company.imported("products", fields, c.rows);
            // The inner select fixes the order in which group_concat meets the rows; without it
            // the joined text would depend on how SQLite chose to read the table.
            EXPECT_EQ(company.scalar_text("SELECT group_concat(name || ' ' || unit_price || ' ' || cost_price, ', ') "
                                          "FROM (SELECT * FROM products ORDER BY id)"),
                      c.stored)
                << c.what;
        }
        // The cases reuse the names Nut, Bolt and Cap. Left in place, they would be duplicates in
        // the next case and would appear in its stored text.
        company.exec("DELETE FROM products");
    }
}

TEST_F(MappedRecordsTest, ServicesWithoutACodeGetOne) {
    company.imported("services", {"name", "code", "default_price"}, "Design,,80\nAudit,AUD,$120.50\n");
    // Just the prefix is checked for a code the import makes up; the rest of it is not pinned.
    EXPECT_EQ(company.scalar_text("SELECT code LIKE 'SVC-%' FROM services WHERE name = 'Design'"), "1");
    // A code given in the file is kept as it is.
    EXPECT_EQ(company.scalar_text("SELECT code || ' ' || default_price FROM services WHERE name = 'Audit'"),
              "AUD 120.5");
}

TEST_F(MappedRecordsTest, AccountsGetTheirTypeAndOpeningBalance) {
    const std::vector<std::string> fields{"account_number", "name", "account_type", "opening_balance",
                                          "opening_balance_date"};
    const auto r = company.imported("chart_of_accounts", fields,
                                    "1070,Second Checking,Bank,-250,\n"
                                    "1060,Petty Box,Cash,0.004,\n"
                                    "6190,Rent,Rent Expense,\"$1,200.00\",2025-06-30\n"
                                    "1000,Again,Bank,5,\n");
    // The fourth row repeats account 1000, which a new company already has, so it is reported and
    // skipped while the other three go in.
    EXPECT_EQ(r.imported, 3u);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].message, "Validation error: Duplicate: account number '1000' already exists");
    EXPECT_EQ(company.scalar_text("SELECT account_type_id FROM accounts WHERE account_number = '1070'"), "1");
    EXPECT_EQ(company.scalar_text("SELECT account_type_id FROM accounts WHERE account_number = '6190'"), "15");
    // Gives the date and the debit less credit of the account's own line, leaving out the rest of
    // its entry. A credit comes out negative.
    const auto opening = [&](const std::string& number) {
        return company.scalar_text(
            "SELECT je.entry_date || ' ' || (l.debit_amount - l.credit_amount) FROM journal_entries je JOIN "
            "journal_entry_lines l ON l.journal_entry_id = je.id WHERE je.source_type = 'opening_balance' AND "
            "l.account_id = " + std::to_string(company.account(number)));
    };
    // No date was given, so the entry falls on the last year end; the expected text calls the same
    // function and doesn't go stale when the year turns.
    EXPECT_EQ(opening("1070"), last_year_end() + " -250.0");
    // 0.004 is less than half a cent: the account is created but no opening entry is posted for
    // it.
    EXPECT_EQ(opening("1060"), "<no row>");
    EXPECT_EQ(opening("6190"), "2025-06-30 1200.0");
}

TEST_F(MappedRecordsTest, AnOpeningBalanceInTheClosedPeriodRefusesTheFileAndLeavesNoAccount) {
    // The second row's balance date, 2025-06-30, lies inside the closed period. The first row has
    // no balance and would pass alone.
    company.close_through("2025-12-31");
    const std::string refusal =
        company.refused("chart_of_accounts", {"account_number", "name", "opening_balance", "opening_balance_date"},
                        "6160,Phone,,\n6170,Rent,500,2025-06-30\n");
    EXPECT_TRUE(refusal.starts_with("Validation error: Line 3: The books are closed through Dec 31, 2025, so "))
        << refusal;
    // The start and the end are checked and the wording between them is left free.
    EXPECT_TRUE(refusal.ends_with(". Nothing was imported.")) << refusal;
    // Phone was acceptable, so its absence shows that the accounts made before the refusal are
    // undone with it.
    EXPECT_EQ(company.account("6160"), 0);
    EXPECT_EQ(company.account("6170"), 0);
}

TEST_F(MappedRecordsTest, AFailingCreationLeavesNothingOfTheFile) {
    // The trigger lets three customers be inserted before the fourth fails, so there is something
    // to undo. A row refused by the import's own checks might never reach an insert.
    company.exec(
        "CREATE TRIGGER test_refuse_customer BEFORE INSERT ON customers WHEN NEW.company_name = 'Four' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const std::string refusal =
        company.refused("customers", {"company_name"}, "One\nTwo\nThree\nFour\nFive\n");
    EXPECT_TRUE(refusal.starts_with("Validation error: Line 5: Database error: ")) << refusal;
    EXPECT_EQ(company.count("customers"), 0);
    // The audit rows of the first three customers must go with them, or the log would tell of
    // customers that don't exist.
    EXPECT_EQ(company.count("audit_log WHERE table_name = 'customers'"), 0);
}

// The statements of the connection that drop an index, while traced.
int records_held_drops = 0;
// SQLite wants a plain C function here, so the count is kept at file level. For a statement event
// the third argument is the prepared statement. The match is on the exact start of its text, so a
// drop written in lower case or after a space would not be counted.
int records_held_trace(unsigned, void*, void* stmt, void*) {
    // sqlite3_sql may give null, hence the test before the text is looked at.
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && std::string_view(sql).starts_with("DROP INDEX")) ++records_held_drops;
    return 0;
}
// Counts into records_held_drops while `on`.
void trace_held_drops(test::MappedImportCompany& company, bool on) {
    // Locked just while the trace is set; the guard ends with this function, before the run under
    // test needs the connection.
    auto g = db::lock_connection(company.db());
    // A zero mask and a null callback switch tracing off.
    sqlite3_trace_v2(g->raw(), on ? SQLITE_TRACE_STMT : 0, on ? &records_held_trace : nullptr, nullptr);
}
// Every index's and trigger's text, in name order: a held index built
// again as the schema wrote it leaves this as it was.
constexpr const char* kHeldSchemaSql =
    "SELECT group_concat(name || ' ' || sql, char(10)) FROM (SELECT name, sql FROM sqlite_schema WHERE type IN "
    "('index', 'trigger') AND sql IS NOT NULL ORDER BY name)";

// A products file of more rows than the table holds drops the products' list
// indexes in its transaction and builds them again once it has committed:
// every index is back as the schema wrote it after the run, after a run
// refused on its last row (the drops rolled back with it), and, for a run cut
// off between its commit and the build, after the next open.
TEST_F(MappedRecordsTest, ProductIndexesHeldByARunAreBackAfterItAfterARefusalAndAtTheNextOpen) {
    // One row in the table against three in each file below keeps the file the larger of the two,
    // which is what makes a run drop the indexes.
    company.exec("INSERT INTO products (name, sku, unit_price, cost_price) VALUES ('Old Widget', 'OW-1', 1, 1)");
    company.exec(
        "CREATE TRIGGER test_refuse_product BEFORE INSERT ON products WHEN NEW.name = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    // Taken after the trigger is made, since the text covers triggers too; taken earlier, it would
    // differ from the later ones by that trigger.
    const std::string schema = company.scalar_text(kHeldSchemaSql);
    const auto traced = [&](bool on) { trace_held_drops(company, on); };
    const std::vector<std::string> fields{"name", "sku", "unit_price"};

    // Zeroed before each run, since the counter outlives runs and tests.
    records_held_drops = 0;
    traced(true);
    const std::string refusal = company.refused("products", fields, "Nut,N-1,2\nBolt,B-1,3\nRefused,R-1,4\n");
    traced(false);
    EXPECT_TRUE(refusal.starts_with("Validation error: Line 4: Database error: ")) << refusal;
    // Without this the schema comparison would also pass for a run that had dropped nothing.
    EXPECT_GT(records_held_drops, 0);
    EXPECT_EQ(company.scalar_text(kHeldSchemaSql), schema);
    EXPECT_EQ(company.count("products"), 1);

    records_held_drops = 0;
    traced(true);
    const auto r = company.imported("products", fields, "Nut,N-1,2\nBolt,b-1,3\nWasher,,4\n");
    traced(false);
    EXPECT_EQ(r.imported, 3u);
    EXPECT_GT(records_held_drops, 0);
    EXPECT_EQ(company.scalar_text(kHeldSchemaSql), schema);
    // integrity_check also compares the indexes with their table, so one built again with entries
    // missing would show here.
    EXPECT_EQ(company.scalar_text("PRAGMA integrity_check"), "ok");
    // The built indexes answer as the table does.
    EXPECT_EQ(company.scalar_int("SELECT COUNT(*) FROM products INDEXED BY qv_perf_products_name_key WHERE "
                                 "LOWER(TRIM(name)) IN ('nut', 'bolt', 'washer', 'old widget')"),
              4);
    // Washer has no SKU, which leaves OW-1, N-1 and b-1.
    EXPECT_EQ(company.scalar_int("SELECT COUNT(*) FROM products INDEXED BY qv_perf_products_sku_given WHERE "
                                 "LOWER(TRIM(COALESCE(sku, ''))) <> ''"),
              3);
    // The names come in the order the index is walked. By bytes, capitals sort before small
    // letters, so "OW-1" precedes "b-1"; an index that ignored case would give Bolt first.
    EXPECT_EQ(company.scalar_text("SELECT group_concat(name) FROM products INDEXED BY idx_products_sku WHERE sku "
                                  "IN ('B-1', 'b-1', 'OW-1') ORDER BY sku"),
              "Old Widget,Bolt");

    // Cut off after the commit: the next open makes what the run had dropped.
    company.exec("DROP INDEX qv_perf_products_name_key");
    company.exec("DROP INDEX qv_perf_products_sku_given");
    company.exec("DROP INDEX idx_products_sku");
    {
        auto g = db::lock_connection(company.db());
        // Called directly on the open connection in place of closing and opening the company file.
        db::create_speed_indexes(g.conn());
    }
    EXPECT_EQ(company.scalar_text(kHeldSchemaSql), schema);
}

// A customers file of more rows than the table holds holds the customers'
// list indexes likewise: every one of them is back as the schema wrote it
// after a run refused on its last row and after one that commits, and each
// finds by its own key every customer the table holds.
TEST_F(MappedRecordsTest, CustomerIndexesHeldByARunAreBackAfterItAndAfterARefusal) {
    // This customer has a company, a full name and an email, so it belongs in each index listed
    // below and adds one to each expected count.
    company.exec("INSERT INTO customers (company_name, first_name, last_name, email) VALUES ('Old Co', 'Ann', 'Old', "
                 "'ann@old.test')");
    company.exec(
        "CREATE TRIGGER test_refuse_customer BEFORE INSERT ON customers WHEN NEW.company_name = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const std::string schema = company.scalar_text(kHeldSchemaSql);
    const auto traced = [&](bool on) { trace_held_drops(company, on); };

    records_held_drops = 0;
    traced(true);
    const std::string refusal = company.refused("customers", kMappedCustomerFields,
                                                "North,Bo,Ng,bo@n.test,30\nSouth,,,s@s.test,\nRefused,,,r@r.test,\n");
    traced(false);
    EXPECT_TRUE(refusal.starts_with("Validation error: Line 4: Database error: ")) << refusal;
    EXPECT_GT(records_held_drops, 0);
    EXPECT_EQ(company.scalar_text(kHeldSchemaSql), schema);
    EXPECT_EQ(company.count("customers"), 1);

    records_held_drops = 0;
    traced(true);
    const auto r = company.imported("customers", kMappedCustomerFields,
                                    "North,Bo,Ng,bo@n.test,30\nSouth,,,s@s.test,\n,Cy,Day,,\n");
    traced(false);
    EXPECT_EQ(r.imported, 3u);
    EXPECT_GT(records_held_drops, 0);
    EXPECT_EQ(company.scalar_text(kHeldSchemaSql), schema);
    EXPECT_EQ(company.scalar_text("PRAGMA integrity_check"), "ok");
    // Each index, read alone in its own order, holds every customer it covers.
    const struct {
        const char* index;
        // Partial indexes need their own condition repeated in the query: SQLite uses such an
        // index just when the WHERE clause implies it. "1" is for the indexes that hold the whole
        // table.
        const char* covered;  // the customers the index holds
        int rows;
    } held[] = {
        {"idx_customers_email", "1", 4},
        {"idx_customers_company", "1", 4},
        {"idx_customers_active", "1", 4},
        {"qv_perf_customers_company_named", "LOWER(TRIM(COALESCE(company_name, ''))) <> ''", 3},
        {"qv_perf_customers_person_named",
         "LOWER(TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, ''))) <> ''", 3},
        {"qv_perf_customers_person_full_name", "first_name IS NOT NULL AND last_name IS NOT NULL", 3},
        {"qv_perf_customers_list_order", "1", 4},
        {"qv_perf_customers_listed_name", "1", 4},
        {"qv_perf_customers_active_listed", "1", 4},
    };
    // INDEXED BY makes the query fail if the index is missing or can't serve it, so the count
    // can't quietly come from the table. Of the four customers, the one named Cy Day has no
    // company and South has no person, hence 3 in the three conditional indexes.
    for (const auto& h : held)
        EXPECT_EQ(company.scalar_int(std::string("SELECT COUNT(*) FROM customers INDEXED BY ") + h.index +
                                     " WHERE " + h.covered),
                  h.rows)
            << h.index;
}

TEST_F(MappedRecordsTest, AFailingDuplicateQueryIsADatabaseError) {
    // With the table renamed, looking up existing services fails. That must come back as an error,
    // not be read as finding no duplicate.
    company.exec("ALTER TABLE services RENAME TO services_moved");
    auto r = company.import("services", {"name"}, "Design\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), AppError::Kind::Database);
    // Looks for the table's name alone, leaving the rest of SQLite's message free.
    EXPECT_NE(r.error().message().find("services"), std::string::npos) << r.error().message();
}

}  // namespace
}  // namespace qv::imports
