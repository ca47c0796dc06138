#include "services/sales_tax/line_tax_rate.hpp"

#include "db/connection.hpp"
#include "json/value.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/money.hpp"

namespace qv::sales {

namespace {

std::optional<SalesLineRate> chain_rate_named(const std::vector<models::TaxRate>& rates,
                                              std::optional<std::int64_t> id) {
    if (!id) return std::nullopt;
    for (const auto& r : rates)
        if (r.id == id) return SalesLineRate{*r.id, r.name, r.rate};
    return std::nullopt;
}

}  // namespace

Result<std::optional<SalesLineRate>> sales_line_tax_rate(db::Database& db, std::int64_t customer_id,
                                                         std::optional<std::int64_t> document_rate_id) {
    // Only the customer's two tax columns: this runs for every taxed
    // document a user or an import saves. No such customer: no exemption and
    // no rate of its own.
    std::optional<std::int64_t> customer_rate;
    if (customer_id != 0) {
        auto g = db::lock_connection(db);
        auto c = repo::customer_tax_standing(g.conn(), customer_id);
        if (!c) return fail(c.error());
        if (*c) {
            if ((*c)->tax_exempt) return std::optional<SalesLineRate>{};
            customer_rate = (*c)->tax_rate_id;
        }
    }
    auto rates = list_active_tax_rates(db);
    if (!rates) return fail(rates.error());
    if (auto r = chain_rate_named(*rates, document_rate_id)) return r;
    if (auto r = chain_rate_named(*rates, customer_rate)) return r;
    for (const auto& r : *rates)
        if (r.is_default && r.id) return std::optional<SalesLineRate>(SalesLineRate{*r.id, r.name, r.rate});
    return std::optional<SalesLineRate>{};
}

Result<bool> sales_item_taxable(db::Database& db, std::optional<std::int64_t> product_id,
                                std::optional<std::int64_t> service_id) {
    if (product_id) {
        auto p = items::load_product(db, *product_id);
        if (p) return p->is_taxable;
        if (p.error().kind() == AppError::Kind::NotFound) return true;
        return fail(p.error());
    }
    if (service_id) {
        auto s = items::load_service(db, *service_id);
        if (s) return s->is_taxable;
        if (s.error().kind() == AppError::Kind::NotFound) return true;
        return fail(s.error());
    }
    return true;
}

json::Value sales_line_rate_value(const std::optional<SalesLineRate>& rate) {
    if (!rate) return json::Value();
    json::Value out = json::Value::object();
    out.set("id", json::Value(rate->id));
    out.set("name", json::Value(rate->name));
    out.set("rate", json::Value(rate->rate));
    return out;
}

double sales_line_tax(double net, double percent) { return round_cents(net * percent / 100.0); }

}  // namespace qv::sales
