// Loading one invoice or sales order from a real company file: the overdue
// rule against the local date, the header's by-name columns and fallbacks,
// the lines and their attributes text, and what a missing or unreadable row
// and a damaged file give.
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "support/company_file.hpp"
#include "util/dates.hpp"

namespace qv::repo {
namespace {

// The overdue rule reads the local clock, so the due days near the boundary are counted from today
// rather than written out: -1 gives yesterday, 5 a day still to come.
std::string loader_local_day(std::int64_t offset) {
    auto today = dates::parse_civil_date(dates::local_today());
    return dates::format_civil_date(*dates::add_days(*today, offset));
}

// Reads the first column of a one-row query as an integer; -1 stands for a query that gave no
// value.
std::int64_t loader_scalar(test::CompanyFile& file, const std::string& sql) {
    auto r = file.conn().query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
    return r ? *r : -1;
}

// Customers: 1 a company, 2 blanks for a company and the first name Ann,
// 3 no names at all.
void loader_customers(test::CompanyFile& file) {
    // The names are uneven on purpose: the padding around Acme Supply has to be trimmed off, and
    // the three spaces of customer 2 have to count as no company, so that the first name is used.
    file.exec(R"sql(
        INSERT INTO customers (id, company_name, first_name, last_name) VALUES
            (1, '  Acme Supply ', NULL, NULL), (2, '   ', 'Ann', NULL), (3, NULL, NULL, NULL);
    )sql");
}

TEST(InvoiceLoader, OverdueRuleComparesWithTheLocalDate) {
    test::CompanyFile file;
    loader_customers(file);
    const std::string yesterday = loader_local_day(-1), today = loader_local_day(0);
    struct OverdueCase {
        const char* status;
        std::string due;
        models::InvoiceStatus loaded;
        // How far the first load moves row_version: 1 where the load stores the overdue mark, 0
        // where it leaves the row as it was.
        int version_step;
    };
    // The boundary is strict: a sent invoice due yesterday is overdue, one due today is still
    // sent. Draft, paid and void keep their status however old the due day is.
    const OverdueCase cases[] = {
        {"sent", yesterday, models::InvoiceStatus::Overdue, 1},
        {"viewed", yesterday, models::InvoiceStatus::Overdue, 1},
        {"partial", "2001-01-01", models::InvoiceStatus::Overdue, 1},
        {"sent", today, models::InvoiceStatus::Sent, 0},
        {"draft", "2001-01-01", models::InvoiceStatus::Draft, 0},
        {"paid", "2001-01-01", models::InvoiceStatus::Paid, 0},
        {"void", "2001-01-01", models::InvoiceStatus::Void, 0},
        // A mark the clock was set back over reads as the list reads it; only
        // the list's refresh writes it back.
        {"overdue", loader_local_day(5), models::InvoiceStatus::Sent, 0},
    };
    std::int64_t id = 0;
    for (const OverdueCase& c : cases) {
        ++id;
        // Each row owes the full 100, paid and void ones included, so the status word and the due
        // day alone decide the outcome. The old updated_at makes a write by the loader visible.
        file.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, "
                  "balance_due, updated_at) VALUES (" + std::to_string(id) + ", 'INV-" + std::to_string(id) +
                  "', 1, '2001-01-01', '" + c.due + "', '" + c.status + "', 100, 100, '2001-01-01 00:00:00')");
        // Has to be read before the load, because loading can itself write to the row.
        const std::int64_t before = loader_scalar(file, "SELECT row_version FROM invoices WHERE id = " + std::to_string(id));
        auto first = load_invoice(file.database(), id);
        ASSERT_TRUE(first.has_value()) << format_app_error(first.error());
        EXPECT_EQ(first->status, c.loaded) << c.status << " due " << c.due;
        const std::string version_sql = "SELECT row_version FROM invoices WHERE id = " + std::to_string(id);
        EXPECT_EQ(loader_scalar(file, version_sql), before + c.version_step) << c.status << " due " << c.due;
        // Both sides are booleans: the returned invoice carries a new updated_at exactly where the
        // mark was stored, so a caller gets the stamp as it stands after the write.
        EXPECT_EQ(first->updated_at != "2001-01-01 00:00:00", c.version_step == 1) << c.status;
        // Loading again must not write again. A sent invoice due yesterday is by now stored as
        // overdue, and its version stays at before + 1 instead of going to before + 2.
        auto second = load_invoice(file.database(), id);
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(second->status, c.loaded);
        EXPECT_EQ(loader_scalar(file, version_sql), before + c.version_step) << "second load of " << c.status;
    }
}

TEST(InvoiceLoader, HeaderFallbacksNamesAndLines) {
    test::CompanyFile file;
    loader_customers(file);
    // Invoice 1 leaves the currency, rate and reminder count NULL to bring out the fallbacks,
    // while invoice 2 fills them with values unlike the defaults. The lines go in as 2, 1, 3, so
    // insertion order cannot pass for line_order.
    file.exec(R"sql(
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, total,
                              balance_due, currency_code, exchange_rate, reminder_count, late_fee_amount,
                              freight_amount, ship_via, bill_to, customer_po_number)
            VALUES (1, 'INV-1', 1, '2026-01-01', '2026-01-31', 'PAID', 90, 100, 100, NULL, NULL, NULL, NULL, 0,
                    'UPS', 'Acme, Main St', 'PO-7'),
                   (2, 'INV-2', 2, '2026-01-01', '2026-01-31', 'draft', 0, 0, 0, 'EUR', 1.1, 2, 5, 7, NULL, NULL, NULL),
                   (3, 'INV-3', 3, '2026-01-01', '2026-01-31', 'draft', 0, 0, 0, 'USD', 1, 0, 0, 0, NULL, NULL, NULL);
        INSERT INTO invoice_line_items (invoice_id, line_order, description, quantity, unit_price, line_total, attributes)
            VALUES (1, 2, 'second', 1, 10, 10, '[{"label":"Size","value":"L"}]'),
                   (1, 1, 'first', 3, 30, 90, NULL),
                   (1, 3, 'third', 1, 0, 0, 'not json');
    )sql");
    // Customer 999 does not exist, hence the unchecked insert; the invoice is there to show what a
    // header without its customer loads as.
    file.exec_unchecked(
        "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date) "
        "VALUES (4, 'INV-4', 999, '2026-01-01', '2026-01-31')");

    auto one = load_invoice(file.database(), 1);
    ASSERT_TRUE(one.has_value()) << format_app_error(one.error());
    EXPECT_EQ(one->status, models::InvoiceStatus::Draft);  // "PAID" is no status word
    EXPECT_EQ(one->currency_code, "USD");
    EXPECT_EQ(one->exchange_rate, 1.0);
    EXPECT_EQ(one->reminder_count, 0);
    EXPECT_EQ(one->freight_amount, 0.0);
    EXPECT_EQ(one->customer_name, "Acme Supply");
    EXPECT_EQ(one->ship_via, "UPS");
    EXPECT_EQ(one->bill_to, "Acme, Main St");
    EXPECT_EQ(one->customer_po_number, "PO-7");
    // The stored subtotal is returned, not a sum of the lines, which would be 90 + 10 + 0 = 100.
    EXPECT_EQ(one->subtotal, 90.0);
    ASSERT_EQ(one->line_items.size(), 3u);
    EXPECT_EQ(one->line_items[0].description, "first");
    EXPECT_EQ(one->line_items[0].quantity, 3.0);
    EXPECT_EQ(one->line_items[0].invoice_id, 1);
    ASSERT_EQ(one->line_items[1].attributes.size(), 1u);
    EXPECT_EQ(one->line_items[1].attributes[0].label, "Size");
    // Attributes text that is not JSON costs the line its attributes but does not fail the load.
    EXPECT_TRUE(one->line_items[2].attributes.empty());

    auto two = load_invoice(file.database(), 2);
    ASSERT_TRUE(two.has_value());
    // The reminder count, late fee and freight are 2, 5 and 7, all different, so a value read from
    // a neighbouring column would show.
    EXPECT_EQ(two->currency_code, "EUR");
    EXPECT_EQ(two->exchange_rate, 1.1);
    EXPECT_EQ(two->reminder_count, 2);
    EXPECT_EQ(two->late_fee_amount, 5.0);
    EXPECT_EQ(two->freight_amount, 7.0);
    EXPECT_EQ(two->customer_name, "Ann");
    EXPECT_TRUE(two->line_items.empty());

    auto nameless = load_invoice(file.database(), 3);
    ASSERT_TRUE(nameless.has_value());
    // With no usable name the field is left without a value, which is not the same as holding an
    // empty string.
    EXPECT_FALSE(nameless->customer_name.has_value());
    auto orphan = load_invoice(file.database(), 4);
    // A lost customer does not hide an invoice: it loads without a name. Sales orders differ, as
    // their own test below shows.
    ASSERT_TRUE(orphan.has_value()) << format_app_error(orphan.error());
    EXPECT_FALSE(orphan->customer_name.has_value());
}

TEST(InvoiceLoader, MissingUnreadableAndDamaged) {
    test::CompanyFile file;
    loader_customers(file);
    // A NULL subtotal has no fallback, unlike a NULL exchange rate, so this row exists but cannot
    // be read.
    file.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, subtotal) "
              "VALUES (1, 'INV-1', 1, '2026-01-01', '2026-01-31', NULL)");
    auto missing = load_invoice(file.database(), 77);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), AppError::Kind::NotFound);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Invoice 77 not found");
    // A row that cannot be read is a fault of the file, not a missing invoice.
    auto unreadable = load_invoice(file.database(), 1);
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().kind(), AppError::Kind::Database);

    auto damaged = file.damaged_copy();
    // This form takes the connection and the day to compare with, so it can be pointed at the
    // damaged copy and does not depend on the clock.
    auto broken = load_invoice_on(*damaged, 1, "2026-01-01");
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind(), AppError::Kind::DamagedFile);
    // rfind with position 0 tests for a prefix: the message must begin with the damaged-file text,
    // and more may follow it.
    EXPECT_EQ(format_app_error(broken.error()).rfind(kDamagedFileText, 0), 0u) << format_app_error(broken.error());
    auto broken_order = load_sales_order_on(*damaged, 1);
    ASSERT_FALSE(broken_order.has_value());
    EXPECT_EQ(broken_order.error().kind(), AppError::Kind::DamagedFile);
}

TEST(InvoiceLoader, SalesOrderWithLinesAndItsCustomerJoin) {
    test::CompanyFile file;
    loader_customers(file);
    // Order 1 has a status word that is not known and falls back to Open. Its attributes text has
    // outer blanks, the value before the label and an extra key, none of which may stop it from
    // being read.
    file.exec(R"sql(
        INSERT INTO sales_orders (id, order_number, customer_id, order_date, status, total, freight_amount, ship_to)
            VALUES (1, 'SO-1', 2, '2026-02-01', 'weird', 40, 3, 'Dock 4'),
                   (2, 'SO-2', 1, '2026-02-01', 'partially_invoiced', 0, 0, NULL);
        INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, quantity_invoiced,
                                            unit_price, line_total, attributes)
            VALUES (1, 1, 'Crate', 4, 1, 10, 40, '  [ {"value":"Blue","label":"Colour","note":1} ]  ');
    )sql");
    file.exec_unchecked("INSERT INTO sales_orders (id, order_number, customer_id, order_date) "
                        "VALUES (3, 'SO-3', 999, '2026-02-01')");
    auto one = load_sales_order(file.database(), 1);
    ASSERT_TRUE(one.has_value()) << format_app_error(one.error());
    EXPECT_EQ(one->status, models::SalesOrderStatus::Open);
    EXPECT_EQ(one->customer_name, "Ann");
    EXPECT_EQ(one->freight_amount, 3.0);
    EXPECT_EQ(one->ship_to, "Dock 4");
    ASSERT_EQ(one->line_items.size(), 1u);
    EXPECT_EQ(one->line_items[0].quantity_invoiced, 1.0);
    ASSERT_EQ(one->line_items[0].attributes.size(), 1u);
    EXPECT_EQ(one->line_items[0].attributes[0].value, "Blue");
    auto two = load_sales_order(file.database(), 2);
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->status, models::SalesOrderStatus::PartiallyInvoiced);
    // Order 9 was never added, but order 3 is in the table and lacks its customer. Both give the
    // same not-found error, since an order is found together with its customer.
    for (std::int64_t id : {3, 9}) {
        auto none = load_sales_order(file.database(), id);
        ASSERT_FALSE(none.has_value());
        EXPECT_EQ(format_app_error(none.error()), "Not found: Sales order " + std::to_string(id) + " not found");
    }
}

TEST(InvoiceLoader, LineAttributesText) {
    struct AttributeCase {
        std::optional<std::string> text;
        std::size_t entries;
    };
    // Parsing is all or nothing: an entry with a missing label or value, a value that is not a
    // string or a repeated key gives no entries, as does text after the array. Extra keys and an
    // empty value are accepted, and blank text, a no-break space included, counts as none.
    const AttributeCase cases[] = {
        {std::nullopt, 0},
        {"", 0},
        {" \t\xC2\xA0 ", 0},
        {R"([{"label":"Size","value":"L"}])", 1},
        {R"( [{"value":"L","label":"Size","extra":[1]},{"label":"Fit","value":""}] )", 2},
        {R"([{"label":"Size","value":5}])", 0},
        {R"({"label":"Size","value":"L"})", 0},
        {R"([["Size","L"]])", 0},
        {R"([{"label":"Size"}])", 0},
        {R"([{"label":"Size","label":"Fit","value":"L"}])", 0},
        {R"([{"label":"Size","value":"L"}] x)", 0},
        {"not json", 0},
        {"[]", 0},
    };
    for (const AttributeCase& c : cases)
        EXPECT_EQ(parse_line_attributes(c.text).size(), c.entries) << c.text.value_or("(none)");
    // The table above compares counts alone; this checks that entries keep their order and that
    // each label stays with its own value.
    auto two = parse_line_attributes(std::string(R"([{"label":"A","value":"1"},{"label":"B","value":"2"}])"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].label, "B");
    EXPECT_EQ(two[1].value, "2");
}

}  // namespace
}  // namespace qv::repo
