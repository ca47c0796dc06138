/*
 * Builds invoices from recurring schedules, stores them and moves each schedule to its next date.
 * Preview and generation share one in-memory builder, so both take lines, discount, tax and due
 * date from the same calculation. Generation then saves the invoice and the new run dates in one
 * transaction; the audit row and the optional e-mail come after the commit. The run over due
 * schedules selects them under a short connection lock, then generates them one by one and
 * rechecks each, because a single generation does not take the run lock. The installed e-mail
 * sender is process-wide state behind its own mutex.
 */
#include "services/sales/recurring_invoices.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/invoice_template.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/sales/recurring_invoice_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/recurring_journal_schedule.hpp"
#include "services/sales/customers.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::sales {

namespace {

// What raising an invoice of a schedule writes: the invoice, its entry and the schedule's next date.
constexpr std::string_view kGeneratedInvoiceTables[] = {"invoices", "journal_entries", "recurring_invoices"};

// Guards the sender slot. It is held just long enough to copy or swap the function, not while a
// sender runs.
std::mutex& generated_sender_mutex() {
    static std::mutex m;
    return m;
}

Status no_invoice_sender(db::Database&, const GeneratedInvoiceEmail&) {
    return fail(AppError::validation("e-mail sending is not available yet"));
}

// Hands out a reference to the shared slot, so the caller must hold generated_sender_mutex for as
// long as it uses it. The slot starts with the failing sender and install_generated_invoice_sender
// never leaves it empty, so it can be called without a check.
GeneratedInvoiceSender& generated_sender_slot() {
    static GeneratedInvoiceSender sender = &no_invoice_sender;
    return sender;
}

// Returns a copy, so the lock is gone before the mail goes out. A slow sender does not block an
// installation, and a sender replaced during a send finishes on its copy.
GeneratedInvoiceSender current_generated_sender() {
    std::lock_guard lock(generated_sender_mutex());
    return generated_sender_slot();
}

// One due run at a time: two runs started together would both select the
// same schedules.
std::mutex& due_run_mutex() {
    // Covers the due run alone; generate_invoice_from_recurring does not take it, which is why the
    // run asks generate_one to recheck each schedule.
    static std::mutex m;
    return m;
}

// The invoice a schedule makes, before the store: lines and totals from the
// template, dates from `today` and the company's payment terms.
struct BuiltRecurringInvoice {
    models::Invoice invoice;
    bool auto_send = false;      // the company sends recurring invoices
    std::string preview_number;  // invoice_prefix followed by next_invoice_number
};

// The schedule's invoice template; text that is not one is refused in words
// (the reader's own text names JSON lines and columns no one typed).
Result<models::InvoiceTemplate> read_invoice_template(std::string_view template_data) {
    auto tmpl = json::read_text_unique_keys<models::InvoiceTemplate>(template_data);
    if (!tmpl)
        return fail(AppError::validation(
            "The recurring invoice's template is not an invoice the program can make (its lines, terms and "
            "discount). Open the schedule and save its invoice again."));
    return tmpl;
}

// Reads settings and tax rates but writes nothing, so a preview can call it freely. The status
// stays Draft and the invoice number is left unset: the preview fills in the number, while
// generation sets the status and lets the store number the invoice.
Result<BuiltRecurringInvoice> build_recurring_invoice(db::Database& db, const models::RecurringInvoice& schedule,
                                                      std::string_view today) {
    auto tmpl = read_invoice_template(schedule.template_data);
    if (!tmpl) return fail(tmpl.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    const auto day = dates::parse_civil_date(today);
    if (!day) return fail(AppError::validation("'" + std::string(today) + "' isn't a date (YYYY-MM-DD)."));
    // Calendar days, not seconds: a daylight-saving change late in the
    // evening must not move the due date.
    const auto due = dates::add_days(*day, company->default_payment_terms);
    // Covers both a date that add_days cannot give and one whose year would need five digits and
    // break the YYYY-MM-DD form.
    if (!due || due->year > 9999)
        return fail(AppError::validation(
            "The default payment terms put the due date after the year 9999. Shorten them in Settings."));

    BuiltRecurringInvoice out;
    out.auto_send = company->auto_send_recurring_invoices;
    // The number is not padded: prefix "INV-" and next number 42 give "INV-42". Nothing is
    // reserved, so two previews can show the same number.
    out.preview_number = company->invoice_prefix + std::to_string(company->next_invoice_number);
    models::Invoice& inv = out.invoice;
    inv.customer_id = schedule.customer_id;
    inv.customer_name = schedule.customer_name;
    inv.currency_code = "";
    inv.exchange_rate = 0;
    inv.invoice_date = std::string(today);
    inv.due_date = dates::format_civil_date(*due);
    inv.status = models::InvoiceStatus::Draft;
    inv.notes = tmpl->notes;
    inv.terms = tmpl->terms;
    inv.footer = tmpl->footer;
    inv.discount_percent = tmpl->discount_percent;
    // Each taxable line takes the rate chain (the template's rate, else the
    // customer's, else the default) on its own net before the invoice's
    // discount, as a typed invoice and one made from an order are taxed.
    auto chain = sales_line_tax_rate(db, schedule.customer_id, tmpl->tax_rate_id);
    if (!chain) return fail(chain.error());
    double subtotal = 0;
    double tax = 0;
    std::int32_t order = 0;
    for (const auto& t : tmpl->line_items) {
        models::InvoiceLineItem l;
        l.product_id = t.product_id;
        l.service_id = t.service_id;
        l.description = t.description;
        l.quantity = t.quantity;
        l.unit_price = t.unit_price;
        // Not rounded here, so the subtotal is the sum of the raw products of quantity and price.
        l.line_total = t.quantity * t.unit_price;
        l.line_order = order++;
        subtotal += l.line_total;
        inv.line_items.push_back(std::move(l));
    }
    // Fills in the tax of the lines, so it must come after the lines and the discount percent are
    // set and before the tax is summed.
    auto taxed = tax_unrated_lines(db, *chain, inv.line_items, invoice_line_net, inv.discount_percent);
    if (!taxed) return fail(taxed.error());
    for (const auto& l : inv.line_items) tax += l.tax_amount;
    inv.subtotal = subtotal;
    inv.discount_amount = inv.discount_percent / 100.0 * subtotal;
    inv.tax_amount = tax;
    // The tax was already worked out on discounted amounts, so the discount comes off the subtotal
    // alone. Lines of 2 x 50 and 1 x 100 with 10% discount and a 10% rate give 200 - 20 + 18 =
    // 198.
    inv.total = subtotal - inv.discount_amount + inv.tax_amount;
    inv.balance_due = inv.total;
    return out;
}

// Returns nothing on purpose: the invoice is already committed, so every failure here ends as a
// line on standard error. Requires saved.id to be set, which generate_one has checked.
void email_generated_invoice(db::Database& db, const models::RecurringInvoice& schedule,
                             const models::Invoice& saved) {
    auto customer = sales::load_customer(db, schedule.customer_id);
    if (!customer) {
        std::fprintf(stderr, "Recurring invoice %s: could not load customer to email: %s\n",
                     saved.invoice_number.c_str(), format_app_error(customer.error()).c_str());
        return;
    }
    const std::string email = customer->email.value_or(std::string());
    // A missing address and one made of blanks are treated alike: the invoice keeps its Sent
    // status and no mail is tried.
    if (util::trim_blanks(email).empty()) {
        std::fprintf(stderr, "Recurring invoice %s: customer has no email on file; issued but not sent\n",
                     saved.invoice_number.c_str());
        return;
    }
    GeneratedInvoiceEmail request{*saved.id, email, schedule.customer_name};
    if (auto sent = current_generated_sender()(db, request); !sent)
        std::fprintf(stderr, "Recurring invoice %s: auto-send email failed: %s\n", saved.invoice_number.c_str(),
                     format_app_error(sent.error()).c_str());
}

// Generation; with `recheck` the schedule is read again inside the
// transaction and skipped (none given back) when it is gone, no longer active
// or no longer due on the date it was selected for; a failure to read it
// fails this schedule's generation.
Result<std::optional<models::GeneratedInvoice>> generate_one(db::Database& db,
                                                             const models::RecurringInvoice& schedule,
                                                             std::string_view today, bool recheck) {
    if (auto c = check_recurring_interval(schedule.interval_count); !c) return fail(c.error());
    auto built = build_recurring_invoice(db, schedule, today);
    if (!built) return fail(built.error());
    // Moves out the invoice member alone; built->auto_send is still read below.
    models::Invoice inv = std::move(built->invoice);
    inv.status = built->auto_send ? models::InvoiceStatus::Sent : models::InvoiceStatus::Draft;
    // Counts from the invoice date, not from the date the schedule was due. A monthly schedule due
    // on 2024-03-01 but run on 2024-03-04 goes next on 2024-04-04, and a long gap yields one
    // invoice, not one for each missed period. Worked out before the transaction, so an interval
    // that is too long writes nothing.
    const auto next = ledger::step_recurring_date(schedule.frequency, inv.invoice_date, schedule.interval_count);
    if (!next)
        return fail(AppError::validation("The repeat interval is too long: the invoice after " + inv.invoice_date +
                                         " would fall after the year 9999. Repeat less often."));
    if (!schedule.id) return fail(AppError::validation("Recurring invoice missing ID"));
    const std::int64_t schedule_id = *schedule.id;

    // The invoice and the schedule's dates commit together. If the invoice were kept without the
    // new dates, the schedule would still be due and would be invoiced again.
    auto saved = db::with_transaction(db, [&](db::Connection& c) -> Result<std::optional<models::Invoice>> {
        if (recheck) {
            auto now = repo::load_recurring_invoice(c, schedule_id);
            // A deleted schedule is a reason to skip, any other read error a reason to fail; past
            // this line an empty `now` can just mean NotFound.
            if (!now && now.error().kind() != AppError::Kind::NotFound) return fail(now.error());
            // A next run date that differs from the selected one means another generation has
            // moved the schedule on since.
            if (!now || !now->is_active || now->next_run_date != schedule.next_run_date)
                return std::optional<models::Invoice>();
        }
        auto stored = save_new_invoice(db, inv);
        if (!stored) return fail(stored.error());
        if (auto w = repo::set_recurring_run_dates(c, schedule_id, inv.invoice_date, *next); !w) return fail(w.error());
        return std::optional<models::Invoice>(std::move(*stored));
    });
    if (!saved) return fail(saved.error());
    // An empty value inside a successful result means the recheck skipped the schedule: no audit
    // row, no e-mail.
    if (!*saved) return std::optional<models::GeneratedInvoice>();
    const models::Invoice& stored = **saved;
    if (!stored.id) return fail(AppError::validation("Created invoice missing ID"));

    // The audit result is discarded because the invoice is already stored; reporting a failure now
    // would invite the caller to generate it a second time.
    json::Value audit = json::Value::object();
    audit.set("invoice_number", json::Value(stored.invoice_number));
    audit.set("total", json::Value(stored.total));
    (void)ledger::write_audit_log(db, "invoices", *stored.id, ledger::kAuditInsert, std::nullopt, json::write(audit));

    // Uses the setting as read when the invoice was built, so the Sent status and the e-mail step
    // agree even if the setting changes in between.
    if (built->auto_send) email_generated_invoice(db, schedule, stored);

    models::GeneratedInvoice g;
    g.recurring_invoice_id = schedule_id;
    g.invoice_id = *stored.id;
    g.invoice_number = stored.invoice_number;
    g.customer_name = schedule.customer_name.value_or(std::string());
    return std::optional<models::GeneratedInvoice>(std::move(g));
}

}  // namespace

GeneratedInvoiceSender install_generated_invoice_sender(GeneratedInvoiceSender sender) {
    std::lock_guard lock(generated_sender_mutex());
    GeneratedInvoiceSender old = std::move(generated_sender_slot());
    // The old function was moved out, so the slot must be assigned in either case. An empty
    // `sender` becomes the failing one, since calling an empty std::function throws.
    generated_sender_slot() = sender ? std::move(sender) : GeneratedInvoiceSender(&no_invoice_sender);
    return old;
}

// A count of 0 would leave the next run on the invoice's own day and the schedule due again at
// once. Both saving checks and generation call this.
Status check_recurring_interval(std::int32_t interval_count) {
    if (interval_count < 1) return fail(AppError::validation("Repeat every 1 or more periods"));
    return {};
}

// Stops at the first refusal, so the user sees one message at a time. The template is parsed just
// to prove it can be read, and the parsed value is dropped.
Status validate_recurring_invoice(const models::RecurringInvoice& schedule) {
    if (auto c = check_recurring_interval(schedule.interval_count); !c) return c;
    if (auto c = parse_calendar_date_field(schedule.start_date, "Start date"); !c) return c;
    if (auto c = parse_calendar_date_field(schedule.next_run_date, "Next invoice date"); !c) return c;
    if (schedule.end_date)
        if (auto c = parse_calendar_date_field(*schedule.end_date, "End date"); !c) return c;
    if (auto t = read_invoice_template(schedule.template_data); !t) return fail(t.error());
    return {};
}

Result<models::Invoice> build_recurring_preview(db::Database& db, const models::RecurringInvoice& schedule,
                                                std::string_view today) {
    auto built = build_recurring_invoice(db, schedule, today);
    if (!built) return fail(built.error());
    built->invoice.invoice_number = built->preview_number;
    return std::move(built->invoice);
}

// Passes no recheck, so it invoices the schedule as given, whether or not it is active or due.
// Without a recheck generate_one returns either an error or an invoice, which the double
// dereference at the end relies on.
Result<models::GeneratedInvoice> generate_invoice_from_recurring(db::Database& db,
                                                                 const models::RecurringInvoice& schedule,
                                                                 std::string_view today) {
    const ledger::BulkAudit audit(db, ledger::kSourceRecurring, kGeneratedInvoiceTables);
    if (!audit.ok()) return fail(audit.ok().error());
    auto g = generate_one(db, schedule, today, false);
    if (!g) return fail(g.error());
    return std::move(**g);
}

Result<std::vector<models::GeneratedInvoice>> process_due_recurring_invoices(db::Database& db,
                                                                             std::string_view today) {
    // Taken before the selection, so a second run waits and then selects from the dates the first
    // one left.
    std::lock_guard run(due_run_mutex());
    const ledger::BulkAudit audit(db, ledger::kSourceScheduled, kGeneratedInvoiceTables);
    if (!audit.ok()) return fail(audit.ok().error());
    std::vector<models::RecurringInvoice> due;
    {
        // The guard ends with this block, before the loop, because generating opens its own
        // transactions and may send mail.
        auto g = db::lock_connection(db);
        auto rows = repo::select_due_recurring_invoices(g.conn(), today);
        if (!rows) return fail(rows.error());
        due = std::move(*rows);
    }
    std::vector<models::GeneratedInvoice> out;
    for (const auto& schedule : due) {
        // The list is a snapshot taken before the first invoice, so each schedule is checked
        // again. Each has its own transaction: a failure leaves the earlier invoices in place.
        auto g = generate_one(db, schedule, today, true);
        if (!g) {
            std::fprintf(stderr, "Failed to process recurring invoice %lld: %s\n",
                         static_cast<long long>(schedule.id.value_or(0)), format_app_error(g.error()).c_str());
            // The run's result says which schedule failed and why.
            models::GeneratedInvoice failed;
            failed.recurring_invoice_id = schedule.id.value_or(0);
            failed.customer_name = schedule.customer_name.value_or(std::string());
            failed.error = format_app_error(g.error());
            out.push_back(std::move(failed));
            continue;
        }
        // A skipped schedule adds no entry. Five due schedules with one failing and one skipped
        // give four entries, one of them with its error set.
        if (*g) out.push_back(std::move(**g));
    }
    return out;
}

}  // namespace qv::sales
