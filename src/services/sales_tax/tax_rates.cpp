#include "services/sales_tax/tax_rates.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/sales_tax/tax_rate_rows.hpp"
#include "services/sales/customers.hpp"
#include "services/sales_tax/collected_rows.hpp"
#include "util/field_checks.hpp"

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
    if (!std::isfinite(rate.rate) || rate.rate < 0.0 || rate.rate > 100.0)
        return fail(AppError::validation("Tax rate must be between 0 and 100"));
    return {};
}

Result<std::int64_t> save_new_tax_rate(db::Database& db, const models::TaxRate& rate) {
    if (auto ok = validate_tax_rate(rate); !ok) return fail(ok.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto id = repo::insert_tax_rate(c, rate);
        if (!id) return id;
        if (rate.is_default) {
            if (auto cleared = repo::clear_other_default_tax_rates(c, *id); !cleared) return fail(cleared.error());
        }
        return id;
    });
}

Status save_tax_rate(db::Database& db, const models::TaxRate& rate) {
    if (!rate.id) return fail(AppError::validation("Tax rate ID required"));
    if (auto ok = validate_tax_rate(rate); !ok) return ok;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto before = c.query_optional(
            "SELECT jurisdiction_id FROM tax_rates WHERE id = ?1",
            [](db::Stmt& st) {
                return st.is_null(0) ? std::optional<std::int64_t>{} : std::optional<std::int64_t>(st.get_int64(0));
            },
            *rate.id);
        if (!before) return fail(AppError::from_sqlite(before.error()));
        if (auto u = repo::update_tax_rate_row(c, rate); !u) return u;
        if (rate.is_default)
            if (auto d = repo::clear_other_default_tax_rates(c, *rate.id); !d) return d;
        // A rate given (or moved to) another jurisdiction takes its past
        // sales there: their collected-tax rows are rewritten in this
        // transaction, so the report and the filings see them once.
        if (*before && **before != rate.jurisdiction_id) return sales_tax::rerecord_rate_sales_tax(db, *rate.id);
        return {};
    });
}

Result<std::optional<CustomerTaxRate>> customer_default_tax_rate(db::Database& db, std::int64_t customer_id) {
    auto customer = load_customer(db, customer_id);
    if (!customer) return fail(customer.error());
    if (customer->tax_exempt || !customer->tax_rate_id) return std::optional<CustomerTaxRate>{};
    auto rates = list_active_tax_rates(db);
    if (!rates) return std::optional<CustomerTaxRate>{};
    for (const models::TaxRate& r : *rates) {
        if (r.id == customer->tax_rate_id) return std::optional<CustomerTaxRate>(CustomerTaxRate{*r.id, r.rate});
    }
    return std::optional<CustomerTaxRate>{};
}

}  // namespace qv::sales
