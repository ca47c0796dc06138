// The customer row readers, the customer list query and the customer store
// operations, against a migrated company file.
#include "repositories/sales/customer_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/customer.hpp"
#include "services/sales/customers.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// Exercises customer naming, listing, loading, lookup, storing and deletion. The naming test is a
// plain function check. The others share a fixture that writes rows as raw SQL, so they can hold
// blanks, nulls and odd flags, and then read them back through the sales functions. Results carry
// either a value or an error, and the tests check which kind of error comes back as well as the
// values.
TEST(CustomerDisplayName, ComposesFromCompanyThenFirstAndLast) {
    using O = std::optional<std::string>;
    // An empty company counts as absent, but blanks do not. First and last are joined by a space
    // whenever both are present, even if one is empty, so "" and "Quill" give " Quill".
    struct Case {
        O company, first, last;
        const char* expected;
    } const cases[] = {
        {"Acme", "Mara", "Quill", "Acme"},
        {"   ", "Mara", "Quill", "   "},  // a company name of blanks is used unchanged
        {"", "Mara", std::nullopt, "Mara"},
        {std::nullopt, "Mara", "Quill", "Mara Quill"},
        {std::nullopt, std::nullopt, "Quill", "Quill"},
        {std::nullopt, "", "Quill", " Quill"},
        {std::nullopt, " Mara ", "Quill", " Mara  Quill"},  // untrimmed
        {"", std::nullopt, std::nullopt, "Unknown"},
        {std::nullopt, std::nullopt, std::nullopt, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compose_customer_display_name(c.company, c.first, c.last), c.expected)
            << c.company.value_or("<none>") << "/" << c.first.value_or("<none>") << "/" << c.last.value_or("<none>");
}

class CustomerRowsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the exact list sizes below count only the
    // customers that test added.
    test::CompanyDb company;

    // Both arguments are pasted into the statement as they stand, so text values bring their own
    // SQL quotes. Columns left out take the table's defaults.
    std::int64_t add(const std::string& columns, const std::string& values) {
        company.exec("INSERT INTO customers (" + columns + ") VALUES (" + values + ")");
        // SQLite keeps the last row id per connection, so this must be read before anything else
        // inserts through it.
        auto g = db::lock_connection(company.db());
        return g->last_insert_rowid();
    }
    void invoice(std::int64_t customer, const std::string& status, double balance) {
        // Static, so the numbers run on across tests in the process and no two invoices share one.
        static int n = 0;
        company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, balance_due) "
                     "VALUES ('T-" + std::to_string(++n) + "', " + std::to_string(customer) +
                     ", '2026-01-01', '2026-01-31', '" + status + "', " + std::to_string(balance) + ")");
    }
    // A failed query is reported and answered with an empty list. ASSERT_TRUE can't be used here,
    // because it returns without a value.
    std::vector<models::CustomerListRow> list(const models::CustomerFilter& f) {
        auto rows = sales::query_customer_list(company.db(), f);
        EXPECT_TRUE(rows) << (rows ? "" : format_app_error(rows.error()));
        return rows ? *rows : std::vector<models::CustomerListRow>{};
    }
    // Joins the names in list order, so one string comparison checks both which customers are
    // listed and their order.
    std::string names(const models::CustomerFilter& f) {
        std::string out;
        for (const auto& r : list(f)) out += (out.empty() ? "" : "|") + r.display_name;
        return out;
    }
};

TEST_F(CustomerRowsTest, ListSortsByCompanyElseLastFirstAndSumsInvoicesOnTheBooks) {
    const auto acme = add("company_name", "'Acme'");
    add("first_name, last_name", "'Mara', 'Quill'");
    add("last_name", "'Quill'");
    // Lower case on purpose: in plain byte order "beta" would come after "Pyle", not between
    // "Acme" and "Pyle".
    add("company_name, is_active", "'beta', 0");
    add("company_name, first_name", "'', 'Zoe'");
    // Falls between the two ways of sorting Mara Quill: by the name shown she would come before
    // Pyle, by last name she comes after.
    add("company_name", "'Pyle'");
    // Were every invoice summed, Acme would owe 195.51; the sent and paid ones alone make 25.5 +
    // 0.01 = 25.51.
    invoice(acme, "draft", 100);
    invoice(acme, "sent", 25.5);
    invoice(acme, "paid", 0.01);  // paid by its status, a cent still owed
    invoice(acme, "void", 70);

    // "Quill" alone has no sort key and comes first; "Mara Quill" sorts under "Quill Mara"; NOCASE.
    EXPECT_EQ(names({}), "Quill|Zoe|Acme|beta|Pyle|Mara Quill");
    const auto rows = list({});
    // Stops the test here if rows are missing, since rows[2] (Acme) and rows[3] (beta, without
    // invoices) are read by position.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_DOUBLE_EQ(rows[2].balance_due, 25.51);  // the draft and the void are not on the books
    EXPECT_DOUBLE_EQ(rows[3].balance_due, 0.0);
    EXPECT_FALSE(rows[3].is_active);
    EXPECT_TRUE(rows[2].is_active);

    models::CustomerFilter retired;
    // The filter is optional: unset lists active and inactive customers alike, while false lists
    // the inactive ones alone.
    retired.is_active = false;
    EXPECT_EQ(names(retired), "beta");
    models::CustomerFilter search;
    search.search = "QUI";
    EXPECT_EQ(names(search), "Quill|Mara Quill");
    search.search = "";
    EXPECT_EQ(list(search).size(), 6u);
    // Taken literally this text is in no name; as a pattern it needs some character before a "c",
    // which only "Acme" has.
    search.search = "_c%";  // wildcards act as such
    EXPECT_EQ(names(search), "Acme");
}

TEST_F(CustomerRowsTest, ListPagesAreStableWhereNamesTie) {
    std::string batch = "BEGIN;";
    // The spellings alternate so that a case-sensitive sort would put every 'Same' first and break
    // the rising ids checked below.
    for (int i = 0; i < 160; ++i) batch += i % 2 ? "INSERT INTO customers (company_name) VALUES ('Same');"
                                                 : "INSERT INTO customers (company_name) VALUES ('same');";
    company.exec(batch + "COMMIT;");
    const auto all = list({});
    // With neither page nor size set, the list is whole: the default size of 50 applies only once
    // a page is given.
    ASSERT_EQ(all.size(), 160u);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].id, all[i].id) << "tie broken by id";

    // A page or size below 1 is raised to 1. Page 3 without a size starts at (3 - 1) * 50 = 100.
    // The last case's offset, about 4.6e18, overflows 32 bits but fits in 64.
    struct Case {
        std::optional<std::int32_t> page, per_page;
        std::size_t count, first;  // rows answered and the position in `all` of the first
    } const cases[] = {
        {std::nullopt, 0, 1, 0},  {std::nullopt, -4, 1, 0}, {3, std::nullopt, 50, 100},
        {0, 20, 20, 0},           {-2, 20, 20, 0},          {3, 20, 20, 40},
        {2147483647, 2147483647, 0, 0},  // far past the end, without wrapping
    };
    for (const Case& c : cases) {
        models::CustomerFilter f;
        f.page = c.page;
        f.per_page = c.per_page;
        const auto rows = list(f);
        ASSERT_EQ(rows.size(), c.count) << c.page.value_or(-99) << "/" << c.per_page.value_or(-99);
        // An empty page has no front row to read.
        if (c.count) {
            EXPECT_EQ(rows.front().id, all[c.first].id);
        }
    }
}

TEST_F(CustomerRowsTest, ListReaderFailsTheWholeListOnABadRow) {
    add("company_name", "'Fine'");
    const auto odd = add("company_name, is_active", "'Two', 2");
    {
        const auto rows = list({});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_FALSE(rows[1].is_active);  // only exactly 1 is active
    }
    // A blob where text belongs, then a null flag. Either one fails the query, so the sound row
    // 'Fine' isn't returned without its neighbour.
    for (const char* damage : {"email = X'00'", "is_active = NULL"}) {
        company.exec(std::string("UPDATE customers SET ") + damage + " WHERE id = " + std::to_string(odd));
        auto r = sales::query_customer_list(company.db(), {});
        ASSERT_FALSE(r) << damage;
        EXPECT_EQ(r.error().kind(), AppError::Kind::Database) << damage;
        // Undoes the damage, so that the next round tests its own alone.
        company.exec("UPDATE customers SET email = NULL, is_active = 2 WHERE id = " + std::to_string(odd));
    }
}

TEST_F(CustomerRowsTest, LoadTellsAMissingCustomerFromAnUnreadableOne) {
    const auto id = add("company_name, credit_limit, payment_terms", "'Acme', 500, 15");
    auto c = sales::load_customer(company.db(), id);
    ASSERT_TRUE(c) << format_app_error(c.error());
    EXPECT_EQ(c->credit_limit, 500.0);
    EXPECT_EQ(c->payment_terms, 15);
    EXPECT_TRUE(c->created_at.has_value());

    // Only one customer exists, so this id was never given out.
    auto missing = sales::load_customer(company.db(), id + 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Customer " + std::to_string(id + 100) + " not found");

    // The row is still there but can't be read, which must come back as a database error and not
    // as "not found".
    company.exec("UPDATE customers SET tax_exempt = NULL WHERE id = " + std::to_string(id));
    auto damaged = sales::load_customer(company.db(), id);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().kind(), AppError::Kind::Database) << format_app_error(damaged.error());
}

TEST_F(CustomerRowsTest, NameLookupMatchesExactlyAndPassesFailuresOn) {
    const auto acme = add("company_name", "'Acme'");
    const auto mara = add("first_name, last_name", "'Mara', 'Quill'");
    // The name is compared whole and case-sensitively with the composed display name, unlike the
    // list's search: "Quill" alone doesn't find Mara Quill.
    struct Case {
        const char* name;
        std::optional<std::int64_t> expected;
    } const cases[] = {{"Acme", acme}, {"Mara Quill", mara}, {"acme", std::nullopt}, {" Acme", std::nullopt},
                       {"Quill", std::nullopt}};
    for (const Case& c : cases) {
        auto r = sales::find_customer_id_by_name(company.db(), c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(*r, c.expected) << c.name;
    }
    // Makes the query itself fail. It comes last because no lookup can succeed afterwards.
    company.exec("ALTER TABLE customers RENAME TO customers_moved");
    auto failed = sales::find_customer_id_by_name(company.db(), "Acme");
    ASSERT_FALSE(failed) << "a failing lookup is not 'no match'";
    EXPECT_EQ(failed.error().kind(), AppError::Kind::Database);
}

TEST_F(CustomerRowsTest, StoreTrimsNamesAndWritesEveryColumn) {
    models::Customer c;
    // The two bytes are one no-break space in UTF-8. The blank after \xA0 also ends the escape;
    // without it the "A" of Acme would be read as another hex digit.
    c.company_name = "\xC2\xA0 Acme \t";  // a no-break space counts as white space
    // Nothing is left after trimming, so it is stored as null and not as an empty string.
    c.first_name = "   ";
    c.last_name = " Quill";
    auto id = sales::insert_customer(company.db(), c);
    ASSERT_TRUE(id) << format_app_error(id.error());
    auto stored = sales::load_customer(company.db(), *id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->company_name, "Acme");
    EXPECT_EQ(stored->first_name, std::nullopt);
    EXPECT_EQ(stored->last_name, "Quill");
    EXPECT_EQ(stored->payment_terms, std::nullopt);    // not the column default 30
    EXPECT_EQ(stored->billing_country, std::nullopt);  // not the column default "US"
    EXPECT_FALSE(stored->shipping_same_as_billing);    // not the column default 1

    // A default customer carries no id, so the update is refused with a validation error.
    models::Customer no_id;
    auto refused = sales::update_customer_row(company.db(), no_id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()), "Validation error: Customer ID required");
}

TEST_F(CustomerRowsTest, DeleteCountsEveryTableThatKeepsHistory) {
    const std::pair<const char*, const char*> histories[] = {
        {"INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('I1', {}, 'd', 'd')",
         "invoices"},
        {"INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('E1', {}, 'd')", "estimates"},
        {"INSERT INTO sales_orders (order_number, customer_id, order_date) VALUES ('S1', {}, 'd')", "sales orders"},
    };
    for (const auto& [sql, kind] : histories) {
        // A new customer for each kind, so the refusal names that one kind of document alone.
        const auto id = add("company_name", "'Kept'");
        std::string s = sql;
        // Puts the new customer's id in place of the two characters "{}".
        s.replace(s.find("{}"), 2, std::to_string(id));
        company.exec(s);
        auto r = sales::delete_customer_if_unused(company.db(), id);
        ASSERT_FALSE(r) << sql;
        EXPECT_EQ(format_app_error(r.error()), std::string("Validation error: This customer is in use by ") + kind +
                                                   ", so it can't be deleted. Deactivate it instead.")
            << sql;
        // The refusal must leave the customer in place.
        EXPECT_TRUE(sales::load_customer(company.db(), id)) << sql;
    }
    auto g = db::lock_connection(company.db());
    // Each table of the history count exists and has its customer_id column.
    auto n = count_customer_history(g.conn(), 1);
    // Checks only that the statement runs, whatever it counts: a missing table or column would
    // make it fail.
    ASSERT_TRUE(n) << format_app_error(n.error());
}

}  // namespace
}  // namespace qv::repo
