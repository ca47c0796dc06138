// Services on a real company file: generated codes, exact look-up by code,
// updates and the refusal to delete a service that lines name.
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "models/items/service.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "services/items/service_items.hpp"
#include "support/company_file.hpp"

namespace qv::items {
namespace {

// Leaving the code out stores no value, while an empty or blank text is passed on as typed; the
// tests below rely on telling these three apart.
models::Service service_named(std::string name, std::optional<std::string> code = std::nullopt) {
    models::Service s;
    s.name = std::move(name);
    s.code = std::move(code);
    return s;
}

// Reads the service back by id instead of relying on what the insert returned. A null code shows
// as "<null>" and a failed load as its error text, so either one turns up in the failed
// comparison.
std::string code_of(test::CompanyFile& f, std::int64_t id) {
    auto s = load_service(f.database(), id);
    return s ? s->code.value_or("<null>") : format_app_error(s.error());
}

TEST(ServiceChecks, NameAndPrice) {
    // Two spaces count as an empty name. The check returns a message only when it objects, so
    // value_or("") turns a pass into an empty text that can't match.
    models::Service s = service_named("  ");
    EXPECT_EQ(validate_service(s).value_or(""), "Validation error: Service name cannot be empty");
    s.name = "Design";
    s.default_price = -1;
    EXPECT_EQ(validate_service(s).value_or(""), "Validation error: Default price cannot be negative");
    // Zero is the lowest price that passes, and with it the check has nothing left to object to.
    s.default_price = 0;
    EXPECT_FALSE(validate_service(s));
}

TEST(ServiceStore, GeneratedCodesStepOverTakenOnes) {
    test::CompanyFile file;
    auto first = insert_service(file.database(), service_named("First"));
    ASSERT_TRUE(first) << format_app_error(first.error());
    EXPECT_EQ(code_of(file, *first), "SVC-0001");
    // These eight inserts take ids 2 to 9 after the first service's 1, which is why the look-up
    // below can name id 9 outright.
    for (int i = 2; i <= 9; ++i) ASSERT_TRUE(insert_service(file.database(), service_named("S", std::string(""))));
    EXPECT_EQ(code_of(file, 9), "SVC-0009");  // the empty text also gets a code

    // Frees SVC-0009 by removing the highest row, which shows that the number comes from the ids
    // still in the table and not from the last id handed out.
    ASSERT_TRUE(delete_service_row(file.database(), 9));
    auto again = insert_service(file.database(), service_named("Again"));
    EXPECT_EQ(code_of(file, *again), "SVC-0009");  // highest id 8, plus one; the row itself gets id 10

    // Ids 1..10 with a typed SVC-0011 in the way: the next generated code is
    // the first free one after it.
    auto typed = insert_service(file.database(), service_named("Typed", std::string("SVC-0011")));
    ASSERT_TRUE(typed);
    auto next = insert_service(file.database(), service_named("Next"));
    ASSERT_TRUE(next) << format_app_error(next.error());
    EXPECT_EQ(code_of(file, *next), "SVC-0012");

    // One space is kept as the code; only a missing or empty code asks for a generated one.
    auto blank = insert_service(file.database(), service_named("Blank", std::string(" ")));
    EXPECT_EQ(code_of(file, *blank), " ");
    // A typed code that is taken is not moved on to a free one: the insert fails and the
    // database's own message comes through.
    auto dup = insert_service(file.database(), service_named("Dup", std::string("SVC-0011")));
    ASSERT_FALSE(dup);
    EXPECT_EQ(format_app_error(dup.error()), "Database error: UNIQUE constraint failed: services.code");
}

TEST(ServiceStore, LookUpUpdateAndDelete) {
    test::CompanyFile file;
    auto id = insert_service(file.database(), service_named("Design", std::string("DES")));
    ASSERT_TRUE(id);
    auto found = load_service_by_code(file.database(), "DES");
    // The outer result says whether the query ran, the inner optional whether a row matched, so
    // both are tested before the name is read.
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->name, "Design");
    // A miss is a success holding nothing. Neither another case nor a trailing space finds DES.
    EXPECT_FALSE(*load_service_by_code(file.database(), "des"));
    EXPECT_FALSE(*load_service_by_code(file.database(), "DES "));

    models::Service changed = service_named("Design work");  // no code: clears it
    changed.id = *id;
    // Unlike an insert, an update without a code generates none: the stored record comes back with
    // its code empty.
    auto stored = update_service_record(file.database(), changed);
    ASSERT_TRUE(stored) << format_app_error(stored.error());
    EXPECT_FALSE(stored->code);
    EXPECT_EQ(stored->name, "Design work");

    auto missing = load_service(file.database(), 77);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Service 77 not found");

    file.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
              "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date) "
              "VALUES (1, 'INV-1', 1, '2026-01-01', '2026-01-31');"
              "INSERT INTO invoice_line_items (invoice_id, service_id, description) VALUES (1, " +
              std::to_string(*id) + ", 'x')");
    auto refused = delete_service_record(file.database(), *id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: This service is in use by invoices, so it can't be deleted. Deactivate it instead.");
    // Unknown: nothing deleted, no audit row, not found.
    EXPECT_EQ(format_app_error(delete_service_record(file.database(), 4242).error()), "Not found: Service 4242 not found");
}

TEST(ServiceStore, ListPagesAndBindsSearchBeforeTheFlag) {
    test::CompanyFile file;
    // Inserted out of name order, so the order expected below can't come from the ids.
    for (const char* n : {"Item 10", "Item 2", "Audit"}) ASSERT_TRUE(insert_service(file.database(), service_named(n)));
    file.exec("UPDATE services SET is_active = 0 WHERE name = 'Audit'");
    models::ServiceFilter f;
    f.search = "item";
    f.is_active = true;
    auto rows = list_service_summaries(file.database(), f);
    ASSERT_TRUE(rows) << format_app_error(rows.error());
    ASSERT_EQ(rows->size(), 2u);
    // Numbers inside names sort by value: plain text order would put "Item 10" first, because '1'
    // comes before '2'.
    EXPECT_EQ(rows->front().name, "Item 2");
    models::ServiceFilter page;
    // Pages count from 1. With no flag set the inactive Audit is listed too, so page one holds
    // Audit and Item 2, and Item 10 is left for page two.
    page.page = 2;
    page.per_page = 2;
    auto second = list_service_summaries(file.database(), page);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ(second->front().name, "Item 10");
}

}  // namespace
}  // namespace qv::items
