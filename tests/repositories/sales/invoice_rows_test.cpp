// Invoice rows on a real company file: the status words, the invoice list's
// filters, order and pages, the overdue refresh, the whole-invoice rows of the
// late-fee and reminder runs, and the open invoices of a received payment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_error.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_file.hpp"
#include "util/dates.hpp"

namespace qv::repo {
namespace {

// The numbers come back in the order the list gave them, so callers compare order as well as
// content. A failed query marks the test failed here and returns an empty vector; a caller
// expecting no rows therefore cannot pass on an error.
std::vector<std::string> listed_numbers(test::CompanyFile& file, const models::InvoiceFilter& f) {
    auto rows = list_invoice_rows(file.conn(), f);
    EXPECT_TRUE(rows.has_value()) << (rows ? "" : format_app_error(rows.error()));
    std::vector<std::string> out;
    if (rows)
        for (const auto& r : *rows) out.push_back(r.invoice_number);
    return out;
}

// Customers: 1 ACME Supply, 2 first name Acme only, 3 no name at all.
void invoice_list_fixture(test::CompanyFile& file) {
    // The rows are built to tie and to trip. INV-9 and INV-10 share date, due date and total, so
    // only the id parts them. INV-100 is stored as 'PAID' with 75 still owed, a word the status
    // reader does not know. INV-2 is due in 2099, which keeps it out of the overdue refresh.
    // Changing a value here shifts the expected lists of both tests that use it.
    file.exec(R"sql(
        INSERT INTO customers (id, company_name, first_name) VALUES (1, 'ACME Supply', NULL), (2, NULL, 'Acme'),
                                                              (3, NULL, NULL);
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) VALUES
            (1, 'INV-9', 1, '2026-01-05', '2026-02-04', 'sent', 50, 50),
            (2, 'INV-10', 2, '2026-01-05', '2026-02-04', 'paid', 50, 0),
            (3, 'INV-100', 3, '2026-01-03', '2026-02-02', 'PAID', 75, 75),
            (4, 'INV-2', 1, '2026-01-07', '2099-01-01', 'partial', 20, 5);
    )sql");
}

// Matching is case-sensitive and trims nothing: a stored text other than the seven lower-case
// words, the empty one included, reads as Draft rather than as an error.
TEST(InvoiceRows, StatusWordsAreExact) {
    struct StatusCase {
        const char* stored;
        models::InvoiceStatus status;
    };
    const StatusCase cases[] = {
        {"draft", models::InvoiceStatus::Draft},   {"sent", models::InvoiceStatus::Sent},
        {"viewed", models::InvoiceStatus::Viewed}, {"partial", models::InvoiceStatus::Partial},
        {"paid", models::InvoiceStatus::Paid},     {"overdue", models::InvoiceStatus::Overdue},
        {"void", models::InvoiceStatus::Void},     {"PAID", models::InvoiceStatus::Draft},
        {"Sent", models::InvoiceStatus::Draft},    {"", models::InvoiceStatus::Draft},
        {" paid", models::InvoiceStatus::Draft},
    };
    for (const StatusCase& c : cases) EXPECT_EQ(parse_invoice_status(c.stored), c.status) << c.stored;
}

TEST(InvoiceRows, ListFiltersAndOrders) {
    test::CompanyFile file;
    invoice_list_fixture(file);
    auto all = list_invoice_rows(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    // Fatal, because the checks below index up to row 3 and would read past the end of a shorter
    // list.
    ASSERT_EQ(all->size(), 4u);
    // Newest date first, then the highest id; the nameless customer lists with
    // an empty name and does not hide the other invoices.
    EXPECT_EQ((*all)[0].invoice_number, "INV-2");
    // INV-10 and INV-9 are both dated 2026-01-05; id 2 comes before id 1 because the tie-break
    // runs downward with the date.
    EXPECT_EQ((*all)[1].invoice_number, "INV-10");
    EXPECT_EQ((*all)[1].customer_name, "Acme");
    EXPECT_EQ((*all)[3].customer_name, "");
    EXPECT_EQ((*all)[3].status, models::InvoiceStatus::Draft);  // "PAID"
    EXPECT_EQ((*all)[0].balance_due, 5.0);

    struct ListCase {
        const char* label;
        models::InvoiceFilter filter;
        std::vector<std::string> numbers;
    };
    // Builds a filter from the defaults and lets a case set just the fields it is about, so the
    // unset ones also test what the list does without them.
    auto f = [](auto set) {
        models::InvoiceFilter x;
        set(x);
        return x;
    };
    // Worked orders: as plain text INV-10 would sort before INV-2, while the natural order
    // compares 2, 9, 10, 100. By customer, the empty name comes first, then "Acme" before "ACME
    // Supply"; a case-sensitive compare would swap those two. The unknown sort "amount" drops its
    // "asc" as well and gives newest first. Status "paid" leaves out the row stored as 'PAID'.
    // Page 2 of 3 skips three of the four rows and leaves one.
    const ListCase cases[] = {
        {"number asc is natural", f([](auto& x) { x.sort_by = "number"; x.sort_dir = "ASC"; }),
         {"INV-2", "INV-9", "INV-10", "INV-100"}},
        {"total desc by default, then id desc", f([](auto& x) { x.sort_by = "total"; }),
         {"INV-100", "INV-10", "INV-9", "INV-2"}},
        {"total asc, then id asc", f([](auto& x) { x.sort_by = "total"; x.sort_dir = "asc"; }),
         {"INV-2", "INV-9", "INV-10", "INV-100"}},
        {"unknown sort falls back", f([](auto& x) { x.sort_by = "amount"; x.sort_dir = "asc"; }),
         {"INV-2", "INV-10", "INV-9", "INV-100"}},
        {"customer NOCASE", f([](auto& x) { x.sort_by = "customer"; x.sort_dir = "asc"; }),
         {"INV-100", "INV-10", "INV-9", "INV-2"}},
        {"search on company name only", f([](auto& x) { x.search = "acme"; }), {"INV-2", "INV-9"}},
        {"search on the number", f([](auto& x) { x.search = "-10"; }), {"INV-10", "INV-100"}},
        {"empty search matches all numbers", f([](auto& x) { x.search = ""; }),
         {"INV-2", "INV-10", "INV-9", "INV-100"}},
        {"status text equal", f([](auto& x) { x.status = "paid"; }), {"INV-10"}},
        {"customer", f([](auto& x) { x.customer_id = 1; }), {"INV-2", "INV-9"}},
        {"date range", f([](auto& x) { x.date_from = "2026-01-04"; x.date_to = "2026-01-06"; }), {"INV-10", "INV-9"}},
        {"overdue_only false sets nothing", f([](auto& x) { x.overdue_only = false; }),
         {"INV-2", "INV-10", "INV-9", "INV-100"}},
        {"per_page 0 is one row", f([](auto& x) { x.per_page = 0; }), {"INV-2"}},
        {"page 2 of 3", f([](auto& x) { x.page = 2; x.per_page = 3; }), {"INV-100"}},
    };
    // The cases only read, so one company file serves them all, and a failing case does not stop
    // the later ones.
    for (const ListCase& c : cases) EXPECT_EQ(listed_numbers(file, c.filter), c.numbers) << c.label;
}

TEST(InvoiceRows, OverdueRefreshOfTheWholeList) {
    test::CompanyFile file;
    invoice_list_fixture(file);
    // INV-9 is due on this very day. INV-100 fell due two days earlier with 75 open, yet it stays
    // as it is too, since its stored 'PAID' is not a status the refresh moves.
    auto changed = mark_overdue_invoices(file.conn(), "2026-02-04");
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(*changed, 0);  // due today is not overdue
    // One day on, INV-9 alone changes: INV-10 is paid, INV-100 has its unknown word and INV-2 is
    // not due until 2099.
    changed = mark_overdue_invoices(file.conn(), "2026-02-05");
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(*changed, 1);
    // Both conditions must hold on the same row. INV-9 now reads as overdue and no longer as sent,
    // so the pair matches nothing.
    models::InvoiceFilter sent_overdue;
    sent_overdue.status = "sent";
    sent_overdue.overdue_only = true;
    EXPECT_TRUE(listed_numbers(file, sent_overdue).empty());
    models::InvoiceFilter overdue;
    overdue.overdue_only = true;
    EXPECT_EQ(listed_numbers(file, overdue), std::vector<std::string>{"INV-9"});
    // The single-invoice form takes the id and returns the rows changed. Invoice 4 is partial with
    // 5 open, which shows that a part-paid invoice can become overdue as well.
    auto one = mark_invoice_overdue(file.conn(), 4, "2099-01-02");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, 1);
}

TEST(InvoiceRows, PagesOfALongList) {
    test::CompanyFile file;
    // All 120 invoices share one date, so the id alone decides the order and the page borders can
    // be worked out exactly.
    file.exec(R"sql(
        INSERT INTO customers (id, company_name) VALUES (1, 'Many');
        WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 120)
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date)
            SELECT k, 'N-' || k, 1, '2026-01-01', '2026-01-31' FROM n;
    )sql");
    models::InvoiceFilter page2;
    page2.page = 2;
    auto rows = list_invoice_rows(file.conn(), page2);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 50u);  // 50 when only the page is given
    EXPECT_EQ(rows->front().id, 70);  // rows 51-100 of ids 120 down to 1
    // A given page size above the default of 50 is honoured, and with no page set the list starts
    // at the first.
    models::InvoiceFilter first100;
    first100.per_page = 100;
    rows = list_invoice_rows(file.conn(), first100);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 100u);
}

TEST(InvoiceRows, LateFeeAndReminderRowsCarryTheFallbacks) {
    test::CompanyFile file;
    file.exec(R"sql(
        INSERT INTO customers (id, company_name) VALUES (1, 'Acme'), (2, NULL);
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, balance_due,
                              currency_code, exchange_rate, ship_via, freight_amount, next_reminder_date,
                              late_fee_applied_at, reminder_count)
            VALUES (1, 'A-1', 1, '2026-01-01', '2026-01-10', 'overdue', 100, 100, 'EUR', 1.2, 'UPS', 0, NULL, NULL, 2),
                   (2, 'A-2', 2, '2026-01-01', '2026-01-05', 'sent', 50, 50, 'USD', 1, NULL, 4, '2026-03-01', '2026-02-01', NULL),
                   (3, 'A-3', 1, '2026-01-01', '2026-01-01', 'paid', 10, 10, 'USD', 1, NULL, 0, NULL, NULL, 0),
                   (4, 'A-4', 1, '2026-01-01', '2026-01-01', 'sent', 10, 0, 'USD', 1, NULL, 0, NULL, NULL, 0);
    )sql");
    // Only A-1 is left: A-2 has its next reminder set for 2026-03-01, after the day asked, A-3 is
    // paid although 10 is still stored as open, and A-4 has nothing left to pay.
    auto reminders = fetch_reminder_candidates(file.conn(), "2026-02-15");
    ASSERT_TRUE(reminders.has_value()) << format_app_error(reminders.error());
    ASSERT_EQ(reminders->size(), 1u);
    const models::Invoice& a1 = (*reminders)[0];
    EXPECT_EQ(a1.invoice_number, "A-1");
    EXPECT_EQ(a1.currency_code, "USD");  // not selected by this query: the fallback
    // The stored rate is 1.2 and the stored currency EUR, so code handed these rows must not take
    // either field as the invoice's own.
    EXPECT_EQ(a1.exchange_rate, 1.0);
    EXPECT_EQ(a1.ship_via, "UPS");
    EXPECT_EQ(a1.freight_amount, 0.0);
    EXPECT_EQ(a1.reminder_count, 2);
    EXPECT_EQ(a1.status, models::InvoiceStatus::Overdue);
    EXPECT_EQ(a1.customer_name, "Acme");
    EXPECT_TRUE(a1.line_items.empty());
    EXPECT_FALSE(a1.project_id.has_value());

    // Grace 10 days: A-2 (due 01-05) is past 01-15 on 02-20, A-1 (due 01-10) too;
    // A-2's last fee (02-01) is 19 days back, less than the 30-day repeat.
    auto fees = fetch_late_fee_candidates(file.conn(), "2026-02-20", 10, 30);
    ASSERT_TRUE(fees.has_value()) << format_app_error(fees.error());
    ASSERT_EQ(fees->size(), 1u);
    EXPECT_EQ((*fees)[0].invoice_number, "A-1");
    // From 2026-02-01 to 2026-03-03 is exactly 30 days, so A-2 qualifies again on the day the
    // repeat interval is reached, not the day after.
    fees = fetch_late_fee_candidates(file.conn(), "2026-03-03", 10, 30);
    ASSERT_TRUE(fees.has_value());
    ASSERT_EQ(fees->size(), 2u);
    EXPECT_EQ((*fees)[0].invoice_number, "A-2");  // by due date
    // Here a customer without a name gives no value, whereas the invoice list gives an empty
    // string.
    EXPECT_FALSE((*fees)[0].customer_name.has_value());
    EXPECT_EQ((*fees)[0].freight_amount, 4.0);
}

TEST(InvoiceRows, OpenInvoicesForAPaymentAndTheirForeignCurrency) {
    test::CompanyFile file;
    // O-1 to O-5 and O-10 vary the currency text; the others must drop out: O-6 owes less than
    // half a cent, O-7 is a draft, O-8 is void and O-9 belongs to another customer.
    file.exec(R"sql(
        INSERT INTO customers (id, company_name) VALUES (1, 'Acme'), (2, 'Other');
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, balance_due,
                              currency_code)
            VALUES (1, 'O-1', 1, '2026-01-02', '2026-02-01', 'sent', 10, 10, 'usd'),
                   (2, 'O-2', 1, '2026-01-01', '2026-02-01', 'partial', 10, 4, ' USD'),
                   (3, 'O-3', 1, '2026-01-01', '2026-01-15', 'overdue', 10, 10, 'EUR'),
                   (4, 'O-4', 1, '2026-01-01', '2026-03-01', 'sent', 10, 10, '   '),
                   (5, 'O-5', 1, '2026-01-01', '2026-03-02', 'sent', 10, 10, NULL),
                   (6, 'O-6', 1, '2026-01-01', '2026-01-01', 'sent', 10, 0.004, 'USD'),
                   (7, 'O-7', 1, '2026-01-01', '2026-01-01', 'draft', 10, 10, 'USD'),
                   (8, 'O-8', 1, '2026-01-01', '2026-01-01', 'void', 10, 10, 'USD'),
                   (9, 'O-9', 2, '2026-01-01', '2026-01-01', 'sent', 10, 10, 'USD'),
                   (10, 'O-10', 1, '2026-01-01', '2026-03-03', 'sent', 10, 10, 'USDX');
    )sql");
    auto rows = fetch_open_invoices_for_payment(file.conn(), 1, "USD");
    ASSERT_TRUE(rows.has_value()) << format_app_error(rows.error());
    // An empty foreign value means the invoice counts as being in the currency passed to the
    // query.
    struct OpenWant {
        const char* number;
        std::optional<std::string> foreign;
    };
    // O-2 and O-1 are both due 2026-02-01, and the earlier invoice date goes first although its id
    // is higher. Case is ignored ('usd' is home) and blank or NULL counts as home, but the text is
    // not trimmed: ' USD' is foreign and comes back with its space. 'USDX' shows that the whole
    // code is compared, not its start.
    const OpenWant want[] = {
        {"O-3", "EUR"}, {"O-2", " USD"}, {"O-1", std::nullopt}, {"O-4", std::nullopt},
        {"O-5", std::nullopt}, {"O-10", "USDX"},
    };
    ASSERT_EQ(rows->size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ((*rows)[i].invoice_number, want[i].number) << i;
        EXPECT_EQ((*rows)[i].foreign_currency, want[i].foreign) << want[i].number;
    }
    // The amount still open, not the total of 10.
    EXPECT_EQ((*rows)[1].balance_due, 4.0);
    // No customer 3 exists; that is an empty result, not an error.
    auto none = fetch_open_invoices_for_payment(file.conn(), 3, "USD");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace qv::repo
