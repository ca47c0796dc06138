/*
 * Stores estimates and turns them into invoices. A save runs the line checks first, then in one
 * transaction the checks of the rows it names, the tax rule, the totals and the writes; the totals
 * come after the tax because they add up the line taxes. The audited functions at the end wrap
 * these steps in a transaction of their own, so the change and its audit row belong together.
 * validate_estimate is not part of that chain and has to be called separately.
 */
#include "services/sales/estimates.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/documents/line_tags.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/estimate_rows.hpp"
#include "repositories/settings/document_numbers.hpp"
#include "services/sales/estimate_conversion.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "services/audit/audit_log.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

constexpr std::string_view kEstimateTable = "estimates";

// Call it with a failed status only, since it takes the error without looking.
std::string refusal_text(const Status& s) { return format_app_error(s.error()); }

std::optional<std::string> negative_refusal(double value, std::string_view label) {
    if (value < 0) return format_app_error(AppError::validation(fmt::format("{} cannot be negative", label)));
    return std::nullopt;
}

// The invoice's formula (invoice_line_net), so a converted line keeps its net.
double line_net(const models::EstimateLineItem& l) {
    // Left unrounded, so callers round where they need cents: 3 at 19.99 less 10 percent gives 0.9
    // * 59.97 = 53.973, which taxed_net turns into 53.97.
    return (1.0 - l.discount_percent / 100.0) * (l.quantity * l.unit_price);
}

// The net the tax rule is asked about: line_net to cents.
double taxed_net(const models::EstimateLineItem& l) { return round_cents(line_net(l)); }

// Only the number and the status are logged, so an edit that touches nothing but lines or amounts
// leaves equal old and new values.
std::string estimate_audit_values(const models::Estimate& e) {
    json::Value v = json::Value::object();
    v.set("estimate_number", json::Value(e.estimate_number));
    v.set("status", json::Value(std::string(repo::estimate_status_word(e.status))));
    return json::write(v);
}

std::string status_audit_values(std::string_view status) {
    json::Value v = json::Value::object();
    v.set("status", json::Value(std::string(status)));
    return json::write(v);
}

// Inserts the lines in list order with the estimate's id; the first failure
// is the error. The lines keep their own line_order.
Status store_estimate_lines(db::Connection& conn, models::Estimate& estimate) {
    for (auto& line : estimate.line_items) {
        // Set here because a new estimate gets its id only when its own row is inserted; the
        // estimate row must therefore be stored before its lines.
        line.estimate_id = estimate.id;
        auto r = repo::insert_estimate_line_row(conn, line, sales::line_attributes_json(line.attributes));
        if (!r) return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

models::Invoice invoice_from_estimate(const models::Estimate& e, std::string today, std::string due_date) {
    models::Invoice inv;
    inv.customer_id = e.customer_id;
    // Neither a currency nor a rate is carried over from the estimate; the creation step receives
    // an empty code and a zero rate.
    inv.currency_code.clear();
    inv.exchange_rate = 0;
    inv.estimate_id = e.id;
    inv.invoice_date = std::move(today);
    inv.due_date = std::move(due_date);
    inv.status = models::InvoiceStatus::Draft;
    // These are the estimate's stored amounts, taken before convert_existing_estimate reprices the
    // line taxes.
    inv.subtotal = e.subtotal;
    inv.tax_amount = e.tax_amount;
    inv.discount_amount = e.discount_amount;
    inv.discount_percent = e.discount_percent;
    inv.total = e.total;
    // Nothing has been paid on a new invoice, so the whole total is open.
    inv.balance_due = e.total;
    inv.notes = e.notes;
    inv.terms = e.terms;
    inv.footer = e.footer;
    for (const auto& el : e.line_items) {
        models::InvoiceLineItem l;
        models::copy_line_fields(el, l);
        inv.line_items.push_back(std::move(l));
    }
    return inv;
}

}  // namespace

std::optional<std::string> validate_estimate(const models::Estimate& e, bool number_required) {
    // With the flag off a missing number passes, which suits a new estimate: insert_estimate draws
    // the next number when the field is empty.
    if (number_required) {
        if (auto s = require_non_empty(e.estimate_number, "Estimate number"); !s) return refusal_text(s);
    }
    if (auto s = parse_calendar_date_field(e.estimate_date, "Estimate date"); !s) return refusal_text(s);
    // A blank expiry date counts as none and is not parsed.
    if (e.expiry_date && !util::trim_unicode_space(*e.expiry_date).empty()) {
        if (auto s = parse_calendar_date_field(*e.expiry_date, "Expiry date"); !s) return refusal_text(s);
    }
    // The first broken rule is the answer, so the order of these checks decides which message
    // appears when several amounts are wrong.
    if (auto r = negative_refusal(e.subtotal, "Subtotal")) return r;
    if (auto r = negative_refusal(e.tax_amount, "Tax amount")) return r;
    if (auto r = negative_refusal(e.total, "Total")) return r;
    if (auto r = negative_refusal(e.discount_amount, "Discount amount")) return r;
    if (auto s = require_percent_range(e.discount_percent, "Discount percent"); !s) return refusal_text(s);
    if (e.line_items.empty()) return format_app_error(AppError::validation("Estimate must have at least one line item"));
    // Counts from 1, so the messages name lines as a reader would count them.
    std::size_t n = 0;
    for (const auto& line : e.line_items) {
        ++n;
        if (auto s = require_non_empty(line.description, fmt::format("Line item {} description", n)); !s)
            return refusal_text(s);
        // Written as a negated comparison so that NaN is refused as well; a test for "at most
        // zero" would let it through.
        if (!(line.quantity > 0))
            return format_app_error(
                AppError::validation(fmt::format("Line item {} quantity must be greater than zero", n)));
        // A negative unit price is an allowance line; the whole estimate may
        // not total below zero (check_estimate_lines, the one rule).
    }
    return std::nullopt;
}

// Needs no database, so both save paths run it before they open a transaction. It uses the tax
// amounts as submitted, because the tax rule has not been applied yet.
Status check_estimate_lines(const models::Estimate& e) {
    // Zero stands for no customer chosen; whether another id exists is checked later by
    // require_estimate_rows.
    if (e.customer_id == 0) return fail(AppError::validation("Customer is required"));
    if (e.line_items.empty()) return fail(AppError::validation("At least one line item is required"));
    double sum = 0;
    for (std::size_t i = 0; i < e.line_items.size(); ++i) {
        const auto& line = e.line_items[i];
        const std::string n = fmt::format("Line item {}", i + 1);
        if (auto r = check_amount_limit(line.quantity, n + " quantity"); !r) return r;
        if (auto r = check_amount_limit(line.unit_price, n + " unit price"); !r) return r;
        if (auto r = check_amount_limit(line.tax_amount, n + " tax amount"); !r) return r;
        if (auto r = require_percent_range(line.discount_percent, n + " discount percent"); !r) return r;
        if (line.description.empty()) return fail(AppError::validation("Line item description is required"));
        if (!(line.quantity > 0))
            return fail(AppError::validation(
                "Line item quantity must be positive. To show an allowance, use a negative unit price."));
        // Allowance lines enter with their negative net. A charge of 100 with an allowance of -100
        // sums to 0 and passes, while an allowance of -120 gives -20 and is refused. The discount
        // on the estimate as a whole is not part of this sum.
        sum += line_net(line) + line.tax_amount;
    }
    // The half cent of slack keeps tiny floating-point remainders below zero from refusing an
    // estimate that really comes to nothing.
    if (sum < -0.005)
        return fail(AppError::validation(
            "The allowances on this estimate come to more than the charges, so it totals less than nothing."));
    return {};
}

// Replaces whatever totals were submitted with ones worked out from the lines. Say two lines have
// nets of 53.97 and 46.03, the first with 4.32 tax, and the estimate has a 5 percent discount: the
// first line totals 58.29, the subtotal is 100.00, the discount 5.00 and the total 100.00 - 5.00 +
// 4.32 = 99.32.
void recalc_estimate_totals(models::Estimate& e) {
    double subtotal = 0, tax = 0;
    for (auto& line : e.line_items) {
        // Rounded per line before summing, so the subtotal agrees with the rounded line nets:
        // three lines of 0.333 give 0.99, not 1.00.
        const double net = round_cents(line_net(line));
        line.tax_amount = round_cents(line.tax_amount);
        line.line_total = round_cents(net + line.tax_amount);
        subtotal += net;
        tax += line.tax_amount;
    }
    e.subtotal = round_cents(subtotal);
    e.tax_amount = round_cents(tax);
    // Taken from the subtotal alone. The tax is added as it stands on the lines and is not reduced
    // here.
    e.discount_amount = round_cents(e.discount_percent / 100.0 * e.subtotal);
    e.total = round_cents(e.subtotal - e.discount_amount + e.tax_amount);
}

namespace {

// The estimate's number unused by another estimate and every row it names
// found: "Estimate number E-1 is already used", "Customer 9 not found",
// "Line item 2 product 7 not found".
Status require_estimate_rows(db::Connection& c, const models::Estimate& e) {
    // An empty number is skipped because insert_estimate assigns one later. Passing the estimate's
    // id keeps an edit from clashing with its own row.
    if (!e.estimate_number.empty())
        if (auto r = db::require_unused(c, "estimates", "estimate_number", e.estimate_number, "Estimate number", e.id);
            !r)
            return r;
    if (auto r = db::require_row(c, "customers", e.customer_id, "Customer"); !r) return r;
    for (std::size_t i = 0; i < e.line_items.size(); ++i) {
        const auto& l = e.line_items[i];
        const std::string n = fmt::format("Line item {}", i + 1);
        const std::string product = n + " product", service = n + " service", rate = n + " tax rate";
        if (auto r = db::require_rows(c, {{"products", l.product_id, product},
                                          {"services", l.service_id, service},
                                          {"tax_rates", l.tax_rate_id, rate}});
            !r)
            return r;
    }
    return {};
}

// The tax rule on the estimate's lines (estimates name no rate of their own:
// the customer's, else the default, is the chain's). `stored`: the estimate
// before an edit, whose lines left as they were keep their tax.
Status charge_estimate_line_taxes(db::Database& db, models::Estimate& e, LineTaxes taxes,
                                  const models::Estimate* stored) {
    // The line taxes stay as submitted in this mode, and recalc_estimate_totals only rounds them.
    if (taxes == LineTaxes::AsCharged) return {};
    auto chain = load_sales_tax_chain(db, e.customer_id, std::nullopt);
    if (!chain) return fail(chain.error());
    // The old discount percent travels with the old lines. For a new estimate this stays empty and
    // the rule gets a null pointer. It is a named local because the call below takes its address.
    const std::optional<StoredLines<models::EstimateLineItem>> before =
        stored ? std::optional<StoredLines<models::EstimateLineItem>>({stored->line_items, stored->discount_percent})
               : std::nullopt;
    return apply_line_taxes(*chain, e.line_items, taxed_net, e.discount_percent, taxes, before ? &*before : nullptr);
}

}  // namespace

// The estimate is taken by value because the tax, totals, number and id are filled in on this
// copy, which is then the answer; unlike an update, it is not read back.
Result<models::Estimate> insert_estimate(db::Database& db, models::Estimate estimate, LineTaxes taxes) {
    if (auto s = check_estimate_lines(estimate); !s) return fail(s.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Estimate> {
        if (auto r = require_estimate_rows(c, estimate); !r) return fail(r.error());
        if (auto r = charge_estimate_line_taxes(db, estimate, taxes, nullptr); !r) return fail(r.error());
        // Has to follow the tax rule and precede the insert, which stores these totals.
        recalc_estimate_totals(estimate);
        if (estimate.estimate_number.empty()) {
            // Drawn only after the checks and the tax rule have passed, and in the same
            // transaction that stores the row.
            auto number = settings::next_document_number(db, settings::DocumentKind::Estimate);
            if (!number) return fail(number.error());
            estimate.estimate_number = std::move(*number);
        }
        auto id = repo::insert_estimate_row(c, estimate);
        if (!id) return fail(AppError::from_sqlite(id.error()));
        estimate.id = *id;
        if (auto s = store_estimate_lines(c, estimate); !s) return fail(s.error());
        return estimate;
    });
}

Result<models::Estimate> load_estimate(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    // Today's date lets the load apply the expiry, and convert_estimate_logged relies on that
    // being stored, so this is more than a plain read.
    return repo::load_estimate_on(g.conn(), id, dates::local_today());
}

Result<std::vector<models::EstimateListRow>> query_estimate_list(db::Database& db,
                                                                 const models::EstimateFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::query_estimate_rows(g.conn(), filter, dates::local_today());
}

// An id without a row succeeds here; remove_estimate is the variant that refuses it and writes an
// audit row.
Status delete_estimate_row(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto r = repo::delete_estimate(g.conn(), id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

Result<models::Estimate> update_existing_estimate(db::Database& db, models::Estimate estimate) {
    if (auto s = check_estimate_lines(estimate); !s) return fail(s.error());
    if (!estimate.id) return fail(AppError::validation("Estimate ID required"));
    const std::int64_t id = *estimate.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Estimate> {
        if (auto r = db::require_row(c, "estimates", id, "Estimate"); !r) return fail(r.error());
        if (auto r = require_estimate_rows(c, estimate); !r) return fail(r.error());
        // Must be read before the update and the line delete below, because the tax rule compares
        // the edited lines with these.
        auto stored = repo::load_estimate_on(c, id, dates::local_today());
        if (!stored) return fail(stored.error());
        // An edit leaves the caller no choice of tax mode, unlike insert_estimate.
        if (auto r = charge_estimate_line_taxes(db, estimate, LineTaxes::Checked, &*stored); !r) return fail(r.error());
        recalc_estimate_totals(estimate);
        auto changed = repo::update_estimate_row(c, estimate);
        if (!changed) return fail(AppError::from_sqlite(changed.error()));
        if (*changed == 0) return fail(AppError::not_found("Estimate " + std::to_string(id) + " not found"));
        // The lines are replaced as a whole, so lines dropped in the edit need no matching. If
        // storing the new ones fails, the transaction brings the old ones back.
        if (auto d = repo::delete_estimate_lines(c, id); !d) return fail(AppError::from_sqlite(d.error()));
        if (auto s = store_estimate_lines(c, estimate); !s) return fail(s.error());
        // Read back: the answer names the edit version the save left.
        return repo::load_estimate_on(c, id, dates::local_today());
    });
}

Result<models::Invoice> convert_existing_estimate(db::Database& db, std::int64_t id) {
    auto estimate = load_estimate(db, id);
    if (!estimate) return fail(estimate.error());
    // Taken once and used for both the invoice date and the due date, so the two agree even when
    // midnight passes in between.
    std::string today = dates::local_today();
    auto due = sales::invoice_due_date(db, estimate->customer_id, today);
    if (!due) return fail(due.error());
    models::Invoice invoice = invoice_from_estimate(*estimate, std::move(today), std::move(*due));
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Invoice> {
        // Read again inside the transaction: a conversion that committed since
        // the load above must be seen here.
        auto stored = c.query_optional("SELECT converted_to_invoice_id FROM estimates WHERE id = ?1",
                                       [](db::Stmt& st) { return st.get_optional_int64(0); }, id);
        if (!stored) return fail(AppError::from_sqlite(stored.error()));
        // The outer optional tells whether the estimate still exists. The column's value is not
        // used: refuse_converted_estimate decides about earlier conversions, so an estimate whose
        // invoice was voided can be converted again.
        if (!*stored) return fail(AppError::not_found("Estimate " + std::to_string(id) + " not found"));
        if (auto r = refuse_converted_estimate(c, id); !r) return fail(r.error());
        // A new sale: its lines are charged as the rule stands today.
        auto chain = load_sales_tax_chain(db, invoice.customer_id, invoice.tax_rate_id);
        if (!chain) return fail(chain.error());
        // Uses the invoice's net function, since the lines are invoice lines by now, and passes
        // the estimate's discount percent that the invoice took over.
        reprice_line_taxes(*chain, invoice.line_items, invoice_line_net, invoice.discount_percent);
        return sales::create_invoice_from_estimate_tx(db, id, std::move(invoice));
    });
}

Result<models::Estimate> add_estimate(db::Database& db, const models::Estimate& estimate) {
    return db::with_transaction(db, [&]() -> Result<models::Estimate> {
        // insert_estimate joins the transaction opened here, so the estimate and its audit row are
        // committed together.
        auto saved = insert_estimate(db, estimate);
        if (!saved) return saved;
        (void)ledger::write_audit_log(db, kEstimateTable, *saved->id, ledger::kAuditInsert, std::nullopt,
                                      estimate_audit_values(*saved));
        return saved;
    });
}

Result<models::Estimate> change_estimate(db::Database& db, const models::Estimate& estimate) {
    return db::with_transaction(db, [&]() -> Result<models::Estimate> {
        std::optional<std::string> old_values;
        // A missing id is not refused here; update_existing_estimate does that and its error is
        // returned.
        if (estimate.id) {
            // Read before the update overwrites them. A failed load only leaves the old values
            // empty, and the update itself still refuses an id that does not exist.
            if (auto before = load_estimate(db, *estimate.id)) old_values = estimate_audit_values(*before);
        }
        auto saved = update_existing_estimate(db, estimate);
        if (!saved) return saved;
        (void)ledger::write_audit_log(db, kEstimateTable, *saved->id, ledger::kAuditUpdate,
                                      old_values.value_or(""), estimate_audit_values(*saved));
        return saved;
    });
}

Status remove_estimate(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto before = load_estimate(db, id);
        // NotFound passes on to require_row, which words the refusal. Another load error stops the
        // removal, whereas remove_customer goes on to delete a row it cannot read.
        if (!before && before.error().kind() != AppError::Kind::NotFound) return fail(before.error());
        if (auto r = db::require_row(c, "estimates", id, "Estimate"); !r) return r;
        auto r = repo::delete_estimate(c, id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        // No row went, so no audit row is written.
        if (*r == 0) return {};
        (void)ledger::write_audit_log(db, kEstimateTable, id, ledger::kAuditDelete,
                                      before ? estimate_audit_values(*before) : std::string(), std::nullopt);
        return {};
    });
}

Result<models::Invoice> convert_estimate_logged(db::Database& db, std::int64_t id) {
    // The status before, read (and the expiry applied) ahead of the
    // transaction, so a failed conversion still leaves the expiry stored.
    auto before = load_estimate(db, id);
    return db::with_transaction(db, [&]() -> Result<models::Invoice> {
        // A failed load above is not returned there, because the conversion loads the estimate
        // again and reports its own error. The audit row follows only a successful conversion.
        auto invoice = convert_existing_estimate(db, id);
        if (!invoice) return invoice;
        (void)ledger::write_audit_log(
            db, kEstimateTable, id, ledger::kAuditUpdate,
            before ? status_audit_values(repo::estimate_status_word(before->status)) : std::string(),
            std::string(R"({"status":"Converted"})"));
        return invoice;
    });
}

}  // namespace qv::sales
