/*
 * Reads and saves sales tax rates, finds those whose tax reports to no jurisdiction, and looks up
 * a customer's own rate. The plain row functions lock the connection and pass straight to the
 * repository, while the two checked saves validate first and then do all their writes in one
 * transaction. In that transaction the jurisdiction is settled before the rate row is written, and
 * other defaults are cleared after it. An update that moves a rate to another jurisdiction also
 * rewrites the collected tax of its past sales.
 */
#include "services/sales_tax/tax_rates.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/sales_tax/tax_rate_rows.hpp"
#include "services/sales/customers.hpp"
#include "services/sales_tax/collected_rows.hpp"
#include "services/sales_tax/jurisdictions.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::sales {

Result<std::vector<models::TaxRate>> list_active_tax_rates(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_active_tax_rates(g.conn());
}

Result<std::int64_t> insert_tax_rate(db::Database& db, const models::TaxRate& rate) {
    auto g = db::lock_connection(db);
    return repo::insert_tax_rate(g.conn(), rate);
}

Status update_tax_rate_row(db::Database& db, const models::TaxRate& rate) {
    auto g = db::lock_connection(db);
    return repo::update_tax_rate_row(g.conn(), rate);
}

Status validate_tax_rate(const models::TaxRate& rate) {
    if (auto named = require_non_empty(rate.name, "Tax rate name"); !named) return named;
    // NaN compares false with both bounds, so the finite test is what stops it. The bounds
    // themselves are allowed: 0 and 100 both pass.
    if (!std::isfinite(rate.rate) || rate.rate < 0.0 || rate.rate > 100.0)
        return fail(AppError::validation("Tax rate must be between 0 and 100"));
    return {};
}

Result<SavedTaxRate> save_new_tax_rate(db::Database& db, const models::TaxRate& rate) {
    if (auto ok = validate_tax_rate(rate); !ok) return fail(ok.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<SavedTaxRate> {
        // Settled before the insert because the row stores the resulting id, and inside the
        // transaction so that a jurisdiction made here is not kept when the insert fails. The
        // nullopt says the rate had no jurisdiction before.
        auto settled = sales_tax::settle_rate_jurisdiction(db, rate.jurisdiction_id, std::nullopt, rate.name, rate.rate);
        if (!settled) return fail(settled.error());
        models::TaxRate stored = rate;
        stored.jurisdiction_id = settled->id;
        auto id = repo::insert_tax_rate(c, stored);
        if (!id) return fail(id.error());
        // Clearing waits for the insert because it needs the new id to know which row to leave as
        // the default. A rate saved as not default leaves the other rates' flags alone.
        if (rate.is_default) {
            if (auto cleared = repo::clear_other_default_tax_rates(c, *id); !cleared) return fail(cleared.error());
        }
        return SavedTaxRate{*id, settled->id, settled->made ? std::optional<std::int64_t>(settled->id) : std::nullopt};
    });
}

Result<SavedTaxRate> save_tax_rate(db::Database& db, const models::TaxRate& rate) {
    if (!rate.id) return fail(AppError::validation("Tax rate ID required"));
    if (auto ok = validate_tax_rate(rate); !ok) return fail(ok.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<SavedTaxRate> {
        // The answer has two layers of optional: an empty outer one means no rate has this id, an
        // empty inner one means the rate exists but its jurisdiction_id is NULL. The two cases
        // part ways below, so they must not be merged.
        auto before = c.query_optional(
            "SELECT jurisdiction_id FROM tax_rates WHERE id = ?1",
            [](db::Stmt& st) {
                return st.is_null(0) ? std::optional<std::int64_t>{} : std::optional<std::int64_t>(st.get_int64(0));
            },
            *rate.id);
        if (!before) return fail(AppError::from_sqlite(before.error()));
        // An id no rate has: nothing to change, and no jurisdiction made.
        if (!*before) return SavedTaxRate{*rate.id, rate.jurisdiction_id.value_or(0), std::nullopt};
        // The stored jurisdiction goes in beside the requested one, since a request without a
        // jurisdiction is judged by whether the rate already has one.
        auto settled = sales_tax::settle_rate_jurisdiction(db, rate.jurisdiction_id, **before, rate.name, rate.rate);
        if (!settled) return fail(settled.error());
        models::TaxRate stored = rate;
        stored.jurisdiction_id = settled->id;
        // The row is updated before the past sales are re-recorded, because
        // rerecord_rate_sales_tax receives only the rate's id and not its new jurisdiction.
        if (auto u = repo::update_tax_rate_row(c, stored); !u) return fail(u.error());
        if (rate.is_default)
            if (auto d = repo::clear_other_default_tax_rates(c, *rate.id); !d) return fail(d.error());
        // A rate given (or moved to) another jurisdiction takes its past
        // sales there: their collected-tax rows are rewritten in this
        // transaction, so the report and the filings see them once.
        if (**before != settled->id)
            if (auto r = sales_tax::rerecord_rate_sales_tax(db, *rate.id); !r) return fail(r.error());
        return SavedTaxRate{*rate.id, settled->id,
                            settled->made ? std::optional<std::int64_t>(settled->id) : std::nullopt};
    });
}

namespace {

// The tax on each rate without a jurisdiction (?: none bound), over the
// documents the sales tax report counts: line tax by the line's rate, and
// an invoice's freight tax (its tax beyond its lines') by the invoice's rate.
constexpr const char* kUnreportedRatesSql =
    "WITH loose AS (SELECT id FROM tax_rates WHERE jurisdiction_id IS NULL), "
    "counted AS (SELECT id, tax_rate_id, freight_amount, tax_amount FROM invoices "
    "WHERE status NOT IN ('void', 'draft') AND journal_entry_id IS NOT NULL), "
    "held AS ("
    "SELECT li.tax_rate_id AS rate_id, li.tax_amount AS tax FROM invoice_line_items li "
    "JOIN counted i ON i.id = li.invoice_id WHERE li.tax_rate_id IN (SELECT id FROM loose) "
    "UNION ALL "
    "SELECT i.tax_rate_id, COALESCE(i.tax_amount, 0) - COALESCE((SELECT SUM(l.tax_amount) FROM invoice_line_items l "
    "WHERE l.invoice_id = i.id), 0) FROM counted i "
    "WHERE i.tax_rate_id IN (SELECT id FROM loose) AND ABS(COALESCE(i.freight_amount, 0)) > 0.005 "
    "UNION ALL "
    "SELECT l.tax_rate_id, l.tax_amount FROM sales_receipt_lines l JOIN sales_receipts r ON r.id = l.receipt_id "
    "WHERE r.voided_at IS NULL AND l.tax_rate_id IN (SELECT id FROM loose) "
    "UNION ALL "
    "SELECT l.tax_rate_id, -l.tax_amount FROM customer_credit_lines l JOIN customer_credits cc ON cc.id = l.credit_id "
    "WHERE COALESCE(cc.is_write_off, 0) = 0 AND COALESCE(cc.status, '') <> 'void' "
    "AND l.tax_rate_id IN (SELECT id FROM loose)) "
    "SELECT tr.id, tr.name, tr.rate, tr.is_active, ROUND(COALESCE(SUM(h.tax), 0), 2), tr.description, "
    "tr.is_default FROM tax_rates tr "
    "LEFT JOIN held h ON h.rate_id = tr.id WHERE tr.jurisdiction_id IS NULL GROUP BY tr.id ORDER BY tr.name, tr.id";

}  // namespace

// The query gathers signed tax amounts per rate and sums them. An invoice with freight, 11.00 of
// tax and lines carrying 10.00 adds the remaining 1.00 to the invoice's own rate, while a credit
// line of 2.00 counts as -2.00. Rates with no such amounts still come back, with 0, through the
// left join.
Result<std::vector<models::UnreportedTaxRate>> list_unreported_tax_rates(db::Database& db) {
    auto g = db::lock_connection(db);
    auto any = g->query_row("SELECT EXISTS (SELECT 1 FROM tax_rates WHERE jurisdiction_id IS NULL)",
                            [](db::Stmt& st) { return st.get_int64(0) != 0; });
    if (!any) return fail(AppError::from_sqlite(any.error()));
    if (!*any) return std::vector<models::UnreportedTaxRate>{};  // the usual case: no line is read
    // Columns are read by position, so the order here must follow the final SELECT of
    // kUnreportedRatesSql.
    auto rows = g->query_all(kUnreportedRatesSql, [](db::Stmt& st) {
        models::UnreportedTaxRate r;
        r.id = st.get_int64(0);
        r.name = st.is_null(1) ? std::string() : st.get_text(1);
        r.rate = st.get_double(2);
        // This flag also decides, after the query, whether a rate holding no tax stays in the
        // list.
        r.is_active = st.get_int64(3) == 1;
        r.tax_held = round_cents(st.get_double(4));
        if (!st.is_null(5)) r.description = st.get_text(5);
        r.is_default = !st.is_null(6) && st.get_int64(6) == 1;
        return r;
    });
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    // A retired rate is listed only while it holds tax: one holding none
    // reports nothing anywhere and charges no more sales.
    std::erase_if(*rows, [](const models::UnreportedTaxRate& r) { return !r.is_active && std::fabs(r.tax_held) < 0.005; });
    return std::move(*rows);
}

Result<std::optional<CustomerTaxRate>> customer_default_tax_rate(db::Database& db, std::int64_t customer_id) {
    auto customer = load_customer(db, customer_id);
    if (!customer) return fail(customer.error());
    // Exemption wins over a rate: an exempt customer who still names one gets none.
    if (customer->tax_exempt || !customer->tax_rate_id) return std::optional<CustomerTaxRate>{};
    // Searching the active list, not looking the rate up by id, is what makes a retired rate count
    // as none.
    auto rates = list_active_tax_rates(db);
    if (!rates) return std::optional<CustomerTaxRate>{};
    for (const models::TaxRate& r : *rates) {
        // The customer's rate id is known to be set here, so a match means r.id is set too and can
        // be dereferenced.
        if (r.id == customer->tax_rate_id) return std::optional<CustomerTaxRate>(CustomerTaxRate{*r.id, r.rate});
    }
    return std::optional<CustomerTaxRate>{};
}

}  // namespace qv::sales
