// Recurring invoices: the preview of a template, generation with its stored
// tax and moved schedule, the refusals that leave the schedule as it was, the
// due run (order, failures, end dates, two runs at once), and the commands'
// defaults, checks and not-found texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "db/connection.hpp"
#include "repositories/sales/recurring_invoice_rows.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/recurring_invoices.hpp"
#include "support/dispatch_call.hpp"
#include "support/invoice_company.hpp"
#include "util/dates.hpp"

namespace qv::test {
namespace {

// Turns stored invoice templates into previews and real invoices, first through the service
// functions and then through the named JSON commands. A schedule row is written, loaded and passed
// on with a run day; the results are checked in the returned value, in the invoice tables and in
// the schedule's own dates. The due run does this for a whole set of schedules, so its tests look
// at order, at failures among successes and at two runs competing. The command tests reuse the
// same fixture and share its database with the application state.
constexpr const char* kWorkedTemplate =
    R"({"line_items":[{"description":"Hours","quantity":2,"unit_price":50},)"
    R"({"description":"Travel","quantity":1,"unit_price":25}],"discount_percent":10,"tax_rate_id":%RATE%})";

// Gives each test a company with known numbering, payment terms and one tax rate, plus helpers
// that write and reload schedules.
class RecurringInvoices : public ::testing::Test {
protected:
    InvoiceCompany co;
    std::int64_t rate_id = 0;

    // Fixes the settings the expected values depend on: numbers start at INV-1000, invoices fall
    // due after 30 days, and generated invoices stay drafts because automatic sending is off.
    void SetUp() override {
        co.exec("UPDATE company_settings SET invoice_prefix = 'INV-', next_invoice_number = 1000, "
                "default_payment_terms = 30, auto_send_recurring_invoices = 0 WHERE id = 1");
        co.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8, 1)");
        // Kept because the id goes into the templates, and one test expects the next rate inserted
        // to be rate_id + 1.
        rate_id = co.scalar_int("SELECT MAX(id) FROM tax_rates");
    }
    // Worked through at 8 %: 2 x 50 + 1 x 25 = 125, less 10 % = 112.50, tax 9.00, total 121.50.
    // Tests that use this template expect these figures.
    std::string worked_template(std::int64_t rate) const {
        std::string t = kWorkedTemplate;
        // 6 is the length of the placeholder; if the text were missing from the template, find
        // would give npos and replace would throw.
        t.replace(t.find("%RATE%"), 6, std::to_string(rate));
        return t;
    }
    // Writes the row through the repository rather than the create command, so that a test can
    // store what the command refuses, such as an interval of 0 or a broken template. The customer
    // is always the company's own.
    std::int64_t schedule(const std::string& next_run, const std::string& tmpl, bool active = true,
                          const char* end_date = nullptr, const char* frequency = "monthly", int interval = 1) {
        models::RecurringInvoice r;
        r.customer_id = co.customer_id;
        r.start_date = "2025-01-01";
        r.next_run_date = next_run;
        r.template_data = tmpl;
        r.is_active = active;
        if (end_date) r.end_date = std::string(end_date);
        r.interval_count = interval;
        // The guard lasts until the function returns, so the insert and the update below run under
        // one lock, and the lock is free again when the test calls a service.
        auto g = db::lock_connection(co.db());
        auto id = repo::insert_recurring_invoice(g.conn(), r);
        EXPECT_TRUE(id);
        // Frequency is written as plain text by SQL, as the model built above leaves it at its
        // default.
        g->execute("UPDATE recurring_invoices SET frequency = ?1 WHERE id = ?2", std::string(frequency), *id);
        return *id;
    }
    // Reads the row afresh. A schedule loaded before a generation is a copy and does not show the
    // dates that the generation moved.
    models::RecurringInvoice load(std::int64_t id) {
        auto g = db::lock_connection(co.db());
        auto r = repo::load_recurring_invoice(g.conn(), id);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : models::RecurringInvoice{};
    }
};

TEST_F(RecurringInvoices, PreviewShowsTheTemplatesInvoiceAndStoresNothing) {
    // Takes the number the counter is about to give out. The preview still shows INV-1000, so it
    // reports the counter as it stands and neither reserves a number nor looks for a free one.
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
            "balance_due) VALUES ('INV-1000', " + std::to_string(co.customer_id) +
            ", '2025-01-01', '2025-01-31', 'draft', 0, 0, 0)");
    auto p = sales::build_recurring_preview(co.db(), load(schedule("2025-03-01", worked_template(rate_id))),
                                               "2025-03-15");
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->invoice_number, "INV-1000");
    EXPECT_EQ(p->status, models::InvoiceStatus::Draft);
    EXPECT_DOUBLE_EQ(p->subtotal, 125);
    EXPECT_DOUBLE_EQ(p->discount_amount, 12.5);
    // Each line's tax on its net less its share of the invoice's discount, as
    // typed: 8 % of 90.00 and of 22.50 is 7.20 + 1.80.
    EXPECT_DOUBLE_EQ(p->tax_amount, 9);
    EXPECT_DOUBLE_EQ(p->total, 121.5);
    // The invoice carries the run day that was passed in, not the schedule's next_run_date of
    // March 1.
    EXPECT_EQ(p->invoice_date, "2025-03-15");
    // 30 days from March 15: 16 to the end of the month and 14 more.
    EXPECT_EQ(p->due_date, "2025-04-14");
    // The template's single rate ends up on each line, and the invoice itself has none.
    EXPECT_FALSE(p->tax_rate_id);
    ASSERT_EQ(p->line_items.size(), 2u);
    for (const auto& l : p->line_items) EXPECT_EQ(l.tax_rate_id, rate_id);
    // The one row is the invoice inserted above, so the preview stored nothing.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 1);

    // An inactive or unknown rate taxes nothing; terms of 0 days are due the same day.
    co.exec("UPDATE company_settings SET default_payment_terms = 0 WHERE id = 1");
    co.exec("UPDATE tax_rates SET is_active = 0");
    // One id belongs to a rate that was switched off, the other to no rate at all; both give a
    // preview without an error.
    for (std::int64_t r : {rate_id, rate_id + 99}) {
        auto q = sales::build_recurring_preview(co.db(), load(schedule("2025-03-01", worked_template(r))),
                                                   "2025-03-15");
        ASSERT_TRUE(q);
        EXPECT_DOUBLE_EQ(q->tax_amount, 0);
        EXPECT_EQ(q->due_date, "2025-03-15");
    }
}

TEST_F(RecurringInvoices, GenerationStoresTheTaxAndMovesTheSchedule) {
    // Two monthly runs were due by January 31, yet a single invoice is made and the schedule goes
    // on from the day of generation.
    const auto id = schedule("2024-12-01", worked_template(rate_id));  // months behind
    auto g = sales::generate_invoice_from_recurring(co.db(), load(id), "2025-01-31");
    ASSERT_TRUE(g) << g.error().message();
    EXPECT_EQ(g->recurring_invoice_id, id);
    EXPECT_EQ(g->customer_name, "Acme Supply");
    const std::string inv = std::to_string(g->invoice_id);
    // SQLite writes a real number joined into text with at least one decimal, hence 125.0 and 9.0.
    EXPECT_EQ(co.scalar_text("SELECT subtotal || '/' || discount_amount || '/' || tax_amount || '/' || total || '/' || "
                             "status FROM invoices WHERE id = " + inv),
              "125.0/12.5/9.0/121.5/draft");
    // The inner query sorts the lines first, so that GROUP_CONCAT joins them in line order.
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(tax_amount, ',') FROM (SELECT tax_amount FROM invoice_line_items "
                             "WHERE invoice_id = " + inv + " ORDER BY line_order)"),
              "7.2,1.8");
    // The same lines typed carry the same tax: 8.00 and 2.00 (on the undiscounted amounts) are refused.
    {
        models::Invoice typed;
        typed.customer_id = co.customer_id;
        typed.invoice_date = "2025-01-31";
        typed.due_date = "2025-03-02";
        typed.discount_percent = 10;
        for (const auto& [q, price] : {std::pair{2.0, 50.0}, std::pair{1.0, 25.0}}) {
            models::InvoiceLineItem l;
            l.description = "typed";
            l.quantity = q;
            l.unit_price = price;
            l.tax_rate_id = rate_id;
            // Tax on the amount before the discount: 100 x 0.08 = 8.00 and 25 x 0.08 = 2.00. With
            // the 10 % discount the lines come to 90.00 and 22.50, so these values don't match.
            l.tax_amount = price * q * 0.08;
            typed.line_items.push_back(l);
        }
        EXPECT_FALSE(sales::save_new_invoice(co.db(), typed, sales::LineTaxes::Checked));
        // 90.00 x 0.08 and 22.50 x 0.08. Saving with LineTaxes::Checked now accepts the same
        // invoice, and its tax and total equal those of the generated one.
        typed.line_items[0].tax_amount = 7.2;
        typed.line_items[1].tax_amount = 1.8;
        auto saved = sales::save_new_invoice(co.db(), typed, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << format_app_error(saved.error());
        EXPECT_DOUBLE_EQ(saved->tax_amount, 9);
        EXPECT_DOUBLE_EQ(saved->total, 121.5);
    }
    const auto after = load(id);
    EXPECT_EQ(after.last_run_date, "2025-01-31");
    // February has no 31st, so a month from January 31 ends on the 28th. A step from the old date,
    // December 1, would have given January 1.
    EXPECT_EQ(after.next_run_date, "2025-02-28");  // one step from the day of generation
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'invoices' AND action = 'INSERT' "
                            "AND record_id = " + inv),
              1);
}

// A template without a rate takes the chain: the customer's rate, else the
// default; a product that isn't taxable, and a tax-exempt customer, stay untaxed.
TEST_F(RecurringInvoices, ATemplateWithoutARateTakesTheDefaultOnTaxableLines) {
    // The new rate is marked as default and the customer has no rate set here, so it is the one
    // the chain reaches. The State rate is active too but must not be picked.
    co.exec("INSERT INTO tax_rates (name, rate, is_active, is_default) VALUES ('Bakery', 5.5, 1, 1);"
            "INSERT INTO products (name, is_taxable) VALUES ('Gift card', 0)");
    const std::string gift = std::to_string(co.scalar_int("SELECT MAX(id) FROM products"));
    // There is no tax_rate_id in this template, which is what starts the search for a rate.
    const std::string tmpl = R"({"line_items":[{"description":"Cakes","quantity":2,"unit_price":85},)"
                             R"({"product_id":)" + gift + R"(,"description":"Card","quantity":1,"unit_price":20}],)"
                             R"("discount_percent":0})";
    auto g = sales::generate_invoice_from_recurring(co.db(), load(schedule("2025-01-01", tmpl)), "2025-01-31");
    ASSERT_TRUE(g) << g.error().message();
    const std::string inv = std::to_string(g->invoice_id);
    // A missing rate is written as "-" because joining NULL to text gives NULL in SQLite, and
    // GROUP_CONCAT would then leave the whole line out. The cakes are taxed 170 x 5.5 % = 9.35;
    // the gift card has neither tax nor a rate.
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(tax_amount || ':' || COALESCE(tax_rate_id, '-'), ',') FROM (SELECT "
                             "tax_amount, tax_rate_id FROM invoice_line_items WHERE invoice_id = " + inv +
                             " ORDER BY line_order)"),
              "9.35:" + std::to_string(rate_id + 1) + ",0.0:-");
    // 170 + 20 + 9.35, with no discount.
    EXPECT_EQ(co.scalar_text("SELECT total FROM invoices WHERE id = " + inv), "199.35");
    // The exemption is changed after the first invoice was made. The same template now gives no
    // tax, so the customer is looked at when the invoice is built.
    co.exec("UPDATE customers SET tax_exempt = 1");
    auto exempt = sales::build_recurring_preview(co.db(), load(schedule("2025-01-01", tmpl)), "2025-01-31");
    ASSERT_TRUE(exempt);
    EXPECT_DOUBLE_EQ(exempt->tax_amount, 0);
}

// A template line keeps the service the recurring form picked: the made
// invoice's line names it and is taxed as the service says (a service that
// isn't taxable stays untaxed); a null service_id reads as none.
TEST_F(RecurringInvoices, TemplateServiceLinesKeepTheirServiceAndItsTaxability) {
    // One taxable and one untaxable service, so that the template's lines differ in tax for no
    // other reason than the service they name.
    co.exec("INSERT INTO tax_rates (name, rate, is_active, is_default) VALUES ('Bakery', 5.5, 1, 1);"
            "INSERT INTO services (name, is_taxable) VALUES ('Catering', 1), ('Consulting', 0)");
    const auto catering = co.scalar_int("SELECT id FROM services WHERE name = 'Catering'");
    const auto consulting = co.scalar_int("SELECT id FROM services WHERE name = 'Consulting'");
    // Three lines cover the cases: a taxable service, an untaxable one, and an explicit null,
    // which falls back to a plain taxable line.
    const std::string tmpl =
        R"({"line_items":[{"description":"Catering","quantity":1,"unit_price":100,"service_id":)" +
        std::to_string(catering) + R"(},{"description":"Advice","quantity":2,"unit_price":50,"service_id":)" +
        std::to_string(consulting) + R"(},{"description":"Napkins","quantity":1,"unit_price":10,"service_id":null}],)"
        R"("discount_percent":0})";
    auto p = sales::build_recurring_preview(co.db(), load(schedule("2025-01-01", tmpl)), "2025-01-31");
    ASSERT_TRUE(p) << p.error().message();
    ASSERT_EQ(p->line_items.size(), 3u);
    EXPECT_EQ(p->line_items[0].service_id, catering);
    EXPECT_EQ(p->line_items[1].service_id, consulting);
    EXPECT_FALSE(p->line_items[2].service_id);
    EXPECT_DOUBLE_EQ(p->tax_amount, 6.05);  // (100 + 10) at 5.5 %, the advice untaxed

    // The preview above stores nothing, so the same template is now generated to check that the
    // service ids and taxes reach the stored lines.
    auto g = sales::generate_invoice_from_recurring(co.db(), load(schedule("2025-01-01", tmpl)), "2025-01-31");
    ASSERT_TRUE(g) << g.error().message();
    // The null service has to become "-" before it is joined, or the napkins line would drop out
    // of the list.
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(sv || ':' || tax_amount, ',') FROM (SELECT COALESCE(service_id, "
                             "'-') AS sv, tax_amount FROM invoice_line_items WHERE invoice_id = " +
                             std::to_string(g->invoice_id) + " ORDER BY line_order)"),
              std::to_string(catering) + ":5.5," + std::to_string(consulting) + ":0.0,-:0.55");
    // 100 + 2 x 50 + 10 = 210, plus 6.05 tax.
    EXPECT_EQ(co.scalar_text("SELECT total FROM invoices WHERE id = " + std::to_string(g->invoice_id)), "216.05");
}

TEST_F(RecurringInvoices, RefusedGenerationsLeaveTheScheduleAsItWas) {
    struct RefusalCase {
        std::string tmpl;
        int interval;
        std::string starts_with;
    };
    // The cases fail at different points: a template that reads well but has no lines, text that
    // is no JSON, and a good template on a schedule with interval 0, which would never move on.
    const RefusalCase cases[] = {
        {R"({"line_items":[],"discount_percent":0})", 1, "At least one line item is required"},
        {"not json", 1, "The recurring invoice's template is not an invoice the program can make"},
        {worked_template(rate_id), 0, "Repeat every 1 or more periods"},
    };
    for (const auto& c : cases) {
        const auto id = schedule("2025-03-01", c.tmpl, true, nullptr, "monthly", c.interval);
        auto g = sales::generate_invoice_from_recurring(co.db(), load(id), "2025-03-15");
        ASSERT_FALSE(g) << c.tmpl;
        // Only the start of the text is compared, so a message may go on with details.
        EXPECT_TRUE(g.error().message().starts_with(c.starts_with)) << g.error().message();
        // The date must stay put and last_run_date stay empty, so that the schedule is still due
        // once its cause is mended.
        EXPECT_EQ(load(id).next_run_date, "2025-03-01");
        EXPECT_FALSE(load(id).last_run_date);
    }
    // This covers the interval case too: its template would make a valid invoice, but none is left
    // behind.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 0);
}

TEST_F(RecurringInvoices, AutoSendIssuesTheInvoiceEvenWithoutAnAddress) {
    co.exec("UPDATE company_settings SET auto_send_recurring_invoices = 1 WHERE id = 1");
    // Blanks alone count as no email address.
    co.exec("UPDATE customers SET email = '  ' WHERE id = " + std::to_string(co.customer_id));
    testing::internal::CaptureStderr();
    // Dated today, so that the issued invoice is not yet overdue.
    auto g = sales::generate_invoice_from_recurring(co.db(), load(schedule("2025-03-01", worked_template(rate_id))),
                                                       dates::local_today());
    // Capturing ends before the first ASSERT, which leaves the test on failure and would otherwise
    // keep stderr captured.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(g) << g.error().message();
    // The missing address stops the sending but not the issue: the invoice is "sent" in status,
    // and the note on stderr tells the user that no email went out.
    EXPECT_EQ(co.scalar_text("SELECT status FROM invoices WHERE id = " + std::to_string(g->invoice_id)), "sent");
    EXPECT_NE(err.find("Recurring invoice " + g->invoice_number + ": customer has no email on file; issued but not sent"),
              std::string::npos)
        << err;
}

TEST_F(RecurringInvoices, TheDueRunTakesDueSchedulesOnceInOrder) {
    // Inserted out of date order on purpose. The run must go by next_run_date: first on the 1st,
    // broken on the 5th, later on the 10th.
    const auto later = schedule("2025-03-10", worked_template(rate_id));
    const auto broken = schedule("2025-03-05", R"({"line_items":[],"discount_percent":0})");
    const auto first = schedule("2025-03-01", worked_template(rate_id));
    // Its run date has come, but its end date is the day before the run on March 15, so the run
    // passes it over without a result.
    const auto ended = schedule("2025-03-01", worked_template(rate_id), true, "2025-03-14");
    const auto inactive = schedule("2025-03-01", worked_template(rate_id), false);
    (void)schedule("2025-03-16", worked_template(rate_id));  // not yet due

    testing::internal::CaptureStderr();
    auto run = sales::process_due_recurring_invoices(co.db(), "2025-03-15");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(run) << run.error().message();
    // The broken schedule's failure is part of the run's result, in its place.
    ASSERT_EQ(run->size(), 3u);
    EXPECT_EQ((*run)[0].recurring_invoice_id, first);
    EXPECT_FALSE((*run)[0].error);
    EXPECT_EQ((*run)[1].recurring_invoice_id, broken);
    ASSERT_TRUE((*run)[1].error);
    // The result carries the formatted error with its kind in front, and the same text goes to
    // stderr with the schedule's id.
    EXPECT_TRUE((*run)[1].error->starts_with("Validation error: ")) << *(*run)[1].error;
    // 0 stands for no invoice, so a caller has to look at error before using this id.
    EXPECT_EQ((*run)[1].invoice_id, 0);
    // The schedule after the broken one was still processed; one failure does not end the run.
    EXPECT_EQ((*run)[2].recurring_invoice_id, later);
    EXPECT_NE(err.find("Failed to process recurring invoice " + std::to_string(broken) + ": Validation error: "),
              std::string::npos)
        << err;
    // Schedules that were passed over keep their dates, just as they were before the run.
    EXPECT_EQ(load(ended).next_run_date, "2025-03-01");
    EXPECT_EQ(load(inactive).next_run_date, "2025-03-01");

    // Listed as due (the list does not look at end dates), still generated on request.
    models::RecurringInvoiceFilter due;
    due.is_active = true;
    due.due_only = true;
    // Taken after the last call to load, which locks the connection itself.
    auto g = db::lock_connection(co.db());
    auto listed = repo::fetch_recurring_invoices(g.conn(), due, "2025-03-15");
    ASSERT_TRUE(listed);
    std::vector<std::int64_t> ids;
    for (const auto& e : *listed) ids.push_back(e.id);
    // The two schedules that succeeded have moved to April and are gone from the list. The broken
    // one kept its date and stays due, the ended one is listed because end dates are not looked
    // at, and the inactive one is filtered out.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{ended, broken}));
}

TEST_F(RecurringInvoices, AScheduleThatCannotBeReadAgainFailsItsRunInsteadOfBeingSkipped) {
    const auto first = schedule("2025-03-01", worked_template(rate_id));
    const auto second = schedule("2025-03-02", worked_template(rate_id));
    const auto deleted = schedule("2025-03-03", worked_template(rate_id));
    // Once the first invoice is stored, the second schedule's row no longer reads and the third is gone.
    co.exec("CREATE TRIGGER spoil_schedule AFTER INSERT ON invoices BEGIN "
            "UPDATE recurring_invoices SET next_run_date = x'00ff' WHERE id = " + std::to_string(second) + "; "
            "DELETE FROM recurring_invoices WHERE id = " + std::to_string(deleted) + "; END");
    testing::internal::CaptureStderr();
    auto run = sales::process_due_recurring_invoices(co.db(), "2025-03-15");
    (void)testing::internal::GetCapturedStderr();
    ASSERT_TRUE(run) << run.error().message();
    // The deleted schedule leaves no result at all, while the unreadable one must appear with an
    // error: a row that is gone may be skipped, a row that can't be read may not.
    ASSERT_EQ(run->size(), 2u);
    EXPECT_EQ((*run)[0].recurring_invoice_id, first);
    EXPECT_FALSE((*run)[0].error);
    EXPECT_EQ((*run)[1].recurring_invoice_id, second);
    ASSERT_TRUE((*run)[1].error) << "the unreadable schedule was taken as a skip";
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(RecurringInvoices, TwoRunsAtOnceMakeOneInvoicePerSchedule) {
    // The dates run from March 1 to 6, so both runs start with all six schedules due.
    for (int i = 0; i < 6; ++i) (void)schedule("2025-03-0" + std::to_string(i + 1), worked_template(rate_id));
    // Each thread writes its own element, so the counts need no lock; they are read after both
    // joins.
    std::size_t made[2] = {0, 0};
    std::thread a([&] { made[0] = sales::process_due_recurring_invoices(co.db(), "2025-03-15")->size(); });
    std::thread b([&] { made[1] = sales::process_due_recurring_invoices(co.db(), "2025-03-15")->size(); });
    a.join();
    b.join();
    // How the six split between the runs is left open. A schedule the other run has already
    // handled is not reported a second time, so the sum stays at 6.
    EXPECT_EQ(made[0] + made[1], 6u);
    // Checked apart from the sum, since an invoice made twice could be reported once.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 6);
}

// Calls the commands by name with JSON text, as a client would, on top of the schedules and
// settings of the base fixture.
class RecurringInvoiceCommands : public RecurringInvoices {
protected:
    lib::AppState state;
    void SetUp() override {
        // The base set-up has to be called here because this override replaces it; without it
        // there would be no tax rate and no known settings.
        RecurringInvoices::SetUp();
        // The commands work on the same database as co, so a test can prepare and check rows by
        // SQL around a command.
        state.database = co.shared();
    }
    lib::CommandReply call(std::string_view name, const std::string& args) {
        return dispatch_and_wait(state, name, args);
    }
    // template_data is JSON kept as a string inside the JSON, hence the escaped quotes. The extra
    // text is placed inside the recurring object after its last field, so it has to begin with a
    // comma.
    std::string recurring(const std::string& extra) const {
        return R"({"recurring":{"customer_id":)" + std::to_string(co.customer_id) +
               R"(,"start_date":"2026-01-01","next_run_date":"2026-02-01",)"
               R"("template_data":"{\"line_items\":[],\"discount_percent\":0}")" + extra + "}}";
    }
};

TEST_F(RecurringInvoiceCommands, KeepsSchedulesWithTheirDefaultsAndChecks) {
    auto created = call("create_recurring_invoice", recurring(""));
    ASSERT_TRUE(created.ok) << created.body;
    auto v = json::parse(created.body);
    ASSERT_TRUE(v);
    // json::write gives a value back as JSON text, so strings are compared with their quotes.
    EXPECT_EQ(json::write((*v)["frequency"]), R"("monthly")");
    EXPECT_EQ(json::write((*v)["interval_count"]), "1");
    EXPECT_EQ(json::write((*v)["auto_send"]), "false");
    EXPECT_EQ(json::write((*v)["is_active"]), "true");
    EXPECT_EQ(json::write((*v)["customer_name"]), R"("Acme Supply")");
    const std::string id = json::write((*v)["id"]);

    // Puts in a last run, which the update below does not send, and a frequency the program does
    // not know.
    co.exec("UPDATE recurring_invoices SET last_run_date = '2026-01-15', frequency = 'fortnightly' WHERE id = " + id);
    auto updated = call("update_recurring_invoice", recurring(R"(,"id":)" + id + R"(,"interval_count":2)"));
    ASSERT_TRUE(updated.ok) << updated.body;
    // The update keeps the stored last_run_date when the request leaves it out.
    EXPECT_NE(updated.body.find(R"("last_run_date":"2026-01-15")"), std::string::npos) << updated.body;
    // Written again after the update, so that reading is tested against the unknown text itself;
    // it comes back as monthly instead of as an error.
    co.exec("UPDATE recurring_invoices SET frequency = 'fortnightly' WHERE id = " + id);
    auto got = call("get_recurring_invoice", R"({"id":)" + id + "}");
    EXPECT_NE(got.body.find(R"("frequency":"monthly")"), std::string::npos) << got.body;

    struct CommandCase {
        const char* name;
        std::string args;
        bool ok;
        std::string body;
    };
    // The refusals cover an update without an id, ids that don't exist, an interval of 0, and an
    // end date without leading zeros. For the null filter no text is given, so only the failure
    // itself is checked.
    const CommandCase cases[] = {
        {"update_recurring_invoice", recurring(""), false, "Validation error: Recurring invoice ID required"},
        {"get_recurring_invoice", R"({"id":999})", false, "Not found: Recurring invoice 999 not found"},
        {"preview_recurring_invoice", R"({"id":999})", false, "Not found: Recurring invoice 999 not found"},
        {"delete_recurring_invoice", R"({"id":999})", false, "Not found: Recurring invoice 999 not found"},
        {"create_recurring_invoice", recurring(R"(,"interval_count":0)"), false,
         "Validation error: Repeat every 1 or more periods"},
        {"create_recurring_invoice", recurring(R"(,"end_date":"2026-1-5")"), false,
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {"get_recurring_invoices", R"({"filter":null})", false, ""},
    };
    for (const auto& c : cases) {
        auto r = call(c.name, c.args);
        EXPECT_EQ(r.ok, c.ok) << c.name << " " << r.body;
        if (!c.body.empty()) {
            EXPECT_EQ(r.body, c.body) << c.name;
        }
    }
    // The single row is the schedule created at the start: the refused creates added nothing and
    // the refused delete took nothing away.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM recurring_invoices"), 1);
}

TEST_F(RecurringInvoiceCommands, ListsByEachFilterAndTheirMix) {
    const auto march = schedule("2025-03-01", worked_template(rate_id));
    const auto paused = schedule("2025-04-01", worked_template(rate_id), false);
    const auto future = schedule("2099-01-01", worked_template(rate_id));
    co.exec("INSERT INTO customers (company_name) VALUES ('Second Street Bakery')");
    const auto other = co.scalar_int("SELECT MAX(id) FROM customers");
    // The helper always uses the company's own customer, so the row is handed to the second
    // customer by the update below.
    const auto theirs = schedule("2025-03-20", worked_template(rate_id));
    co.exec("UPDATE recurring_invoices SET customer_id = " + std::to_string(other) + " WHERE id = " +
            std::to_string(theirs));

    const std::string mine = std::to_string(co.customer_id);
    struct RecurringListCase {
        std::string filter;
        std::vector<std::int64_t> ids;  // in next-run order
    };
    // The rows due are judged by today's date: those from 2025 are past and the one from 2099 is
    // not. due_only alone still lists the paused schedule, so it has to be joined with is_active
    // to leave it out. A null field filters nothing, the same as a field left out.
    const RecurringListCase cases[] = {
        {"{}", {march, theirs, paused, future}},
        {R"({"is_active":true})", {march, theirs, future}},
        {R"({"is_active":false})", {paused}},
        {R"({"customer_id":)" + std::to_string(other) + "}", {theirs}},
        {R"({"customer_id":)" + mine + R"(,"is_active":true})", {march, future}},
        {R"({"due_only":true})", {march, theirs, paused}},
        {R"({"customer_id":)" + mine + R"(,"is_active":true,"due_only":true})", {march}},
        {R"({"customer_id":null,"is_active":null,"due_only":false})", {march, theirs, paused, future}},
    };
    for (const auto& c : cases) {
        auto r = call("get_recurring_invoices", R"({"filter":)" + c.filter + "}");
        ASSERT_TRUE(r.ok) << c.filter << " " << r.body;
        auto v = json::parse(r.body);
        ASSERT_TRUE(v && v->array_if()) << r.body;
        std::vector<std::int64_t> ids;
        for (const auto& row : *v->array_if()) ids.push_back(std::stoll(json::write(*row.find("id"))));
        // Comparing the lists as they come checks the order as well as the selection.
        EXPECT_EQ(ids, c.ids) << c.filter;
    }
}

TEST_F(RecurringInvoiceCommands, DueListUsesTheLocalDay) {
    const std::string today = dates::local_today();
    // Goes through the calendar type so that the end of a month or year is carried over correctly.
    const auto tomorrow = dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(today), 1));
    const auto due_id = schedule(today, worked_template(rate_id));
    (void)schedule(tomorrow, worked_template(rate_id));
    auto r = call("get_due_recurring_invoices", "{}");
    ASSERT_TRUE(r.ok) << r.body;
    auto v = json::parse(r.body);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->array_if());
    // The schedule for today is due and the one for tomorrow is not, so the boundary day itself
    // counts as due.
    ASSERT_EQ(v->array_if()->size(), 1u);
    EXPECT_EQ(json::write(*v->array_if()->front().find("id")), std::to_string(due_id));
    // No date is passed; the command takes the day itself. Listing the due schedules did not move
    // them, so the same one is processed here.
    auto run = call("process_recurring_invoices", "{}");
    ASSERT_TRUE(run.ok) << run.body;
    EXPECT_NE(run.body.find(R"("recurring_invoice_id":)" + std::to_string(due_id)), std::string::npos) << run.body;
}

}  // namespace
}  // namespace qv::test
