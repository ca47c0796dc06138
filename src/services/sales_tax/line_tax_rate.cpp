/*
 * Decides which tax rate applies to a sales line, what tax it gives, and how a document discount
 * is spread over the lines before tax. load_sales_tax_chain reads the customer's standing and the
 * active rates into a chain; line_tax_charge then prices a line from that chain without touching
 * the database, and line_tax_refusal words its message from the resulting charge. The freight
 * check starts from the same chain. The discount functions need no database: they work in whole
 * cents and need the nets of all the document's lines at once, since a line's share depends on the
 * subtotal.
 */
#include "services/sales_tax/line_tax_rate.hpp"

#include <fmt/format.h>

#include "db/connection.hpp"
#include "json/value.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/sales_tax/jurisdictions.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/money.hpp"

namespace qv::sales {

namespace {

std::optional<SalesLineRate> chain_rate_named(const std::vector<models::TaxRate>& rates,
                                              std::optional<std::int64_t> id) {
    // An unset id must leave here: compared as optionals, it would equal a rate whose own id is
    // unset, and *r.id would then read an empty optional.
    if (!id) return std::nullopt;
    for (const auto& r : rates)
        if (r.id == id) return SalesLineRate{*r.id, r.name, r.rate};
    return std::nullopt;
}

// discount x net / subtotal in whole cents, halves away from zero, worked
// exactly in integers (a seven-figure document's product of cents passes
// what a double holds exactly), so the forms' mirror gives the same cents.
std::int64_t shared_cents(std::int64_t discount, std::int64_t net, std::int64_t subtotal) {
    __extension__ using Wide = __int128;
    const Wide num = static_cast<Wide>(discount) * net;
    Wide q = num / subtotal;
    const Wide r = num % subtotal;
    const Wide abs_r = r < 0 ? -r : r;
    const Wide abs_d = subtotal < 0 ? -static_cast<Wide>(subtotal) : subtotal;
    // Division truncates toward zero, so a remainder of half the divisor or more moves the
    // quotient one away from zero. The direction comes from the operands because q may be 0 and
    // carry no sign. 5 x 50 / 100 is 2 remainder 50, giving 3; with net -50 it gives -3.
    if (2 * abs_r >= abs_d) q += ((num < 0) != (subtotal < 0)) ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

}  // namespace

Result<SalesTaxChain> load_sales_tax_chain(db::Database& db, std::int64_t customer_id,
                                           std::optional<std::int64_t> document_rate_id) {
    // Only the customer's two tax columns: this runs for every taxed
    // document a user or an import saves. No such customer: no exemption and
    // no rate of its own.
    SalesTaxChain out;
    std::optional<std::int64_t> customer_rate;
    // Id 0 stands for no customer. The lock is held only inside this block and is released before
    // list_active_tax_rates is called.
    if (customer_id != 0) {
        auto g = db::lock_connection(db);
        auto c = repo::customer_tax_standing(g.conn(), customer_id);
        if (!c) return fail(c.error());
        if (*c) {
            out.exempt = (*c)->tax_exempt;
            customer_rate = (*c)->tax_rate_id;
        }
    }
    auto rates = list_active_tax_rates(db);
    if (!rates) return fail(rates.error());
    for (const auto& r : *rates)
        if (r.id) out.named.push_back(SalesLineRate{*r.id, r.name, r.rate});
    // An exempt customer's chain still lists the named rates but has no rate of its own, so even a
    // rate set on the document is ignored.
    if (out.exempt) return out;
    // The document's rate wins, then the customer's, then the first default in the list. Only
    // active rates are searched, so a retired document rate falls through to the customer's
    // instead of failing.
    if (auto r = chain_rate_named(*rates, document_rate_id)) out.chain = r;
    else if (auto c = chain_rate_named(*rates, customer_rate)) out.chain = c;
    else
        for (const auto& r : *rates)
            if (r.is_default && r.id) {
                out.chain = SalesLineRate{*r.id, r.name, r.rate};
                break;
            }
    return out;
}

Result<std::optional<SalesLineRate>> sales_line_tax_rate(db::Database& db, std::int64_t customer_id,
                                                         std::optional<std::int64_t> document_rate_id) {
    auto chain = load_sales_tax_chain(db, customer_id, document_rate_id);
    if (!chain) return fail(chain.error());
    return chain->chain;
}

LineTaxCharge line_tax_charge(const SalesTaxChain& chain, std::optional<std::int64_t> line_rate_id, double sent_tax,
                              double net) {
    if (chain.exempt) return {};
    std::optional<SalesLineRate> rate;
    if (line_rate_id)
        for (const auto& r : chain.named)
            if (r.id == *line_rate_id) rate = r;
    // A retired or missing rate is passed over for the chain's, as is no
    // rate on a line that carries tax.
    if (!rate && (line_rate_id || std::fabs(sent_tax) >= 0.005)) rate = chain.chain;
    if (!rate) return {};
    return LineTaxCharge{rate, sales_line_tax(net, rate->rate)};
}

AppError line_tax_refusal(std::string_view line_label, double sent_tax, const LineTaxCharge& charge, double net,
                          bool exempt) {
    const std::string sent = fmt::format("{:.2f}", sent_tax);
    if (!charge.rate)
        return AppError::validation(fmt::format(
            "{} carries {} of tax, but {}", line_label, sent,
            exempt ? "the customer is tax exempt. Clear the line's tax, or take the exemption off the customer."
                   : "no tax rate applies to it. Clear the line's tax, or choose a tax rate for the line."));
    return AppError::validation(fmt::format(
        "{} carries {} of tax, but the rate that applies to it, {} ({}%), on {:.2f} gives {:.2f}. Leave the tax for "
        "the rate to work out, or choose another rate.",
        line_label, sent, charge.rate->name, charge.rate->rate, net, charge.tax));
}

Result<std::optional<SalesLineRate>> freight_tax_rate(db::Database& db, const SalesTaxChain& chain) {
    if (!chain.chain) return std::optional<SalesLineRate>{};
    std::optional<std::int64_t> jurisdiction;
    {
        auto g = db::lock_connection(db);
        // Two optionals are nested here: the outer is empty when the rate has no row, the inner
        // when its jurisdiction is NULL. Both end as no jurisdiction, and so as untaxed freight.
        auto j = g->query_optional("SELECT jurisdiction_id FROM tax_rates WHERE id = ?1",
                                   [](db::Stmt& st) {
                                       return st.is_null(0) ? std::optional<std::int64_t>{}
                                                            : std::optional<std::int64_t>(st.get_int64(0));
                                   },
                                   chain.chain->id);
        if (!j) return fail(AppError::from_sqlite(j.error()));
        if (*j) jurisdiction = **j;
    }
    if (!jurisdiction) return std::optional<SalesLineRate>{};
    auto taxed = sales_tax::jurisdiction_freight_taxable(db, *jurisdiction);
    if (!taxed) return fail(taxed.error());
    if (!*taxed) return std::optional<SalesLineRate>{};
    return chain.chain;
}

Result<bool> sales_item_taxable(db::Database& db, std::optional<std::int64_t> product_id,
                                std::optional<std::int64_t> service_id) {
    // A product id takes precedence, and the service id is then not looked at. An item that no
    // longer exists counts as taxable; other load errors are passed on.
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

double document_discount_amount(double subtotal, double discount_percent) {
    // The subtotal is rounded before the percentage is taken, then the result again: 10% of 9.99
    // is 0.999, so 1.00.
    return round_cents(discount_percent / 100.0 * round_cents(subtotal));
}

std::vector<double> document_discount_shares(const std::vector<double>& nets, double discount_percent) {
    std::vector<double> shares(nets.size(), 0.0);
    // Written as a negated comparison so that a NaN percent also yields zero shares.
    if (nets.empty() || !(std::fabs(discount_percent) > 0.0)) return shares;
    std::int64_t subtotal = 0;
    for (const double n : nets) subtotal += to_cents(n);
    // Lines that cancel out, such as 5.00 and -5.00, would otherwise divide by zero in
    // shared_cents.
    if (subtotal == 0) return shares;
    const std::int64_t discount = to_cents(document_discount_amount(from_cents(subtotal), discount_percent));
    std::int64_t given = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const std::int64_t net = to_cents(nets[i]);
        const std::int64_t share = shared_cents(discount, net, subtotal);
        shares[i] = from_cents(share);
        given += share;
        // The strict comparison keeps the first of equal nets, so the same input always puts the
        // rounding remainder on the same line.
        if (net > to_cents(nets[largest])) largest = i;
    }
    // Makes the shares add up to the discount exactly. Three nets of 3.33 at 10% share 1.00 as
    // 0.33 each, so the first becomes 0.34. The correction can also be negative: two nets of 0.05
    // at 10% each round up to 0.01, and the first drops to 0.00.
    shares[largest] = from_cents(to_cents(shares[largest]) + (discount - given));
    return shares;
}

std::vector<double> document_taxable_bases(const std::vector<double>& nets, double discount_percent) {
    // Bases keep the order of the nets, so callers can match them by index. Three nets of 3.33 at
    // 10% give 2.99, 3.00 and 3.00, which is 9.99 less 1.00.
    const std::vector<double> shares = document_discount_shares(nets, discount_percent);
    std::vector<double> bases(nets.size());
    // A line without a share keeps its net as it is (an import's net of a
    // fraction of a cent is taxed as before).
    for (std::size_t i = 0; i < nets.size(); ++i)
        bases[i] = shares[i] == 0.0 ? nets[i] : from_cents(to_cents(nets[i]) - to_cents(shares[i]));
    return bases;
}

}  // namespace qv::sales
