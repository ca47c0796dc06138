// The one sales-tax rate rule of a sales document's lines and freight, shared
// by every service that makes or saves such lines (invoices, estimates, sales
// orders, receipts, credit memos, recurring invoices, sales-order invoicing,
// the imports, the Web Connector) and by the collected-tax rows, and answered
// to the line editor as the command `sales_line_tax_rate`.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/sales_tax/line_taxes.hpp"

namespace qv::db {
class Database;
}
namespace qv::json {
class Value;
}

namespace qv::sales {

// The rate a taxable line gets: id, name and percent (5.5 = 5.5 %).
struct SalesLineRate {
    std::int64_t id = 0;
    std::string name;
    double rate = 0.0;
};

// For a customer and the document's optional rate, among the active rates:
// none when the customer is tax exempt; else the document's rate; else the
// customer's own; else the first rate marked is_default in name order. A
// named rate that is missing or retired is passed over for the next one. A
// customer id that names no customer (0 before one is picked) has neither
// an exemption nor a rate of its own. A failing read is the error.
Result<std::optional<SalesLineRate>> sales_line_tax_rate(db::Database& db, std::int64_t customer_id,
                                                         std::optional<std::int64_t> document_rate_id);

// The chain's answer as the commands give it: null, or
// {"id":1,"name":"State","rate":5.5}.
json::Value sales_line_rate_value(const std::optional<SalesLineRate>& rate);

// Whether the line's product (else service) is taxable. A line naming
// neither, or an item that no longer exists, counts as taxable; a failing
// read is the error (dropping it would under-charge tax).
Result<bool> sales_item_taxable(db::Database& db, std::optional<std::int64_t> product_id,
                                std::optional<std::int64_t> service_id);

// The tax of a line's net amount at `percent`, to cents (halves away from 0).
double sales_line_tax(double net, double percent);

// What the rule reads once per document: whether the customer is tax exempt,
// the chain's rate (sales_line_tax_rate: none when exempt) and the active
// rates a line may name.
struct SalesTaxChain {
    bool exempt = false;
    std::optional<SalesLineRate> chain;
    std::vector<SalesLineRate> named;
};
Result<SalesTaxChain> load_sales_tax_chain(db::Database& db, std::int64_t customer_id,
                                           std::optional<std::int64_t> document_rate_id);

// One line's rate and tax (to cents) on `net`:
//   exempt customer                      -> no rate, no tax;
//   the line names an active rate        -> that rate;
//   it names a retired or missing rate,
//   or none but carries a tax            -> the chain's rate (none: no tax);
//   neither rate nor tax                 -> untaxed (the maker chose no tax,
//                                           or the item is not taxable).
// An edit's unchanged stored lines are not asked (charge_line_taxes `kept`):
// a rate retired since does not re-price an old sale.
struct LineTaxCharge {
    std::optional<SalesLineRate> rate;
    double tax = 0.0;
};
LineTaxCharge line_tax_charge(const SalesTaxChain& chain, std::optional<std::int64_t> line_rate_id, double sent_tax,
                              double net);

// The refusal of a line whose sent tax is more than half a cent from the
// rule's, naming the line ("Line item 2") and both figures.
AppError line_tax_refusal(std::string_view line_label, double sent_tax, const LineTaxCharge& charge, double net,
                          bool exempt);

// Whether `sent` stands for `charge`: within half a cent.
inline bool line_tax_agrees(double sent, const LineTaxCharge& charge) {
    return std::fabs(sent - charge.tax) <= 0.005 + 1e-9;
}

// A document discount (a percent of the subtotal, 0 to 100) lowers the price
// the customer pays, so it lowers what each line is taxed on: the discount
// (round_cents(percent / 100 x subtotal), the subtotal being the sum of the
// lines' nets to cents) is shared by the lines' nets, each share to cents
// (halves away from zero), the rounding difference going to the line of the
// largest net (the first such), so the shares add up to the discount. A
// line's taxable base is its net less its share; an untaxed line's share
// lowers nothing taxable. All shares are zero when the nets add up to
// nothing or the percent is zero. Dollars of the document's currency.
double document_discount_amount(double subtotal, double discount_percent);
std::vector<double> document_discount_shares(const std::vector<double>& nets, double discount_percent);
std::vector<double> document_taxable_bases(const std::vector<double>& nets, double discount_percent);

// The taxable base of each of `lines` (document_taxable_bases on net_of).
template <class Line, class NetOf>
std::vector<double> line_taxable_bases(const std::vector<Line>& lines, NetOf net_of, double discount_percent) {
    std::vector<double> nets;
    nets.reserve(lines.size());
    for (const auto& l : lines) nets.push_back(net_of(l));
    return document_taxable_bases(nets, discount_percent);
}

// Checks every line against line_tax_charge on its taxable base (its net
// less its share of the document's discount, line_taxable_bases) and writes
// the rule's rate (none when it gives none: a retired rate passed over for
// nothing, an exempt customer) and tax into it; the first line whose sent
// tax disagrees is refused (line_tax_refusal, "{label} {n}") and no line is
// changed after it (callers save nothing on a refusal). `kept(i)` true: the
// stored line at index i, unchanged by this edit, keeps the tax it was
// charged. `Line` has tax_rate_id and tax_amount.
template <class Line, class NetOf, class Kept>
Status charge_line_taxes(const SalesTaxChain& chain, std::vector<Line>& lines, NetOf net_of, double discount_percent,
                         Kept kept, std::string_view label = "Line item") {
    const std::vector<double> bases = line_taxable_bases(lines, net_of, discount_percent);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& l = lines[i];
        if (kept(i)) continue;
        const double base = bases[i];
        const LineTaxCharge charge = line_tax_charge(chain, l.tax_rate_id, l.tax_amount, base);
        if (!line_tax_agrees(l.tax_amount, charge))
            return fail(line_tax_refusal(std::string(label) + " " + std::to_string(i + 1), l.tax_amount, charge, base,
                                         chain.exempt));
        l.tax_rate_id = charge.rate ? std::optional<std::int64_t>(charge.rate->id) : std::nullopt;
        l.tax_amount = charge.tax;
    }
    return {};
}

// A stored document's lines with the discount percent they were priced
// under: what an edit compares its lines with.
template <class Line>
struct StoredLines {
    const std::vector<Line>& lines;
    double discount_percent = 0.0;
};

// Whether line `i` of `lines` is one of `stored` (by id) left as it was:
// same rate, net and tax, under the same document discount (a discount
// changed re-prices every line: it changes what each is sold for). Such a
// line keeps what it was charged (a rate changed or retired since does not
// re-price an old sale; an imported line keeps its file's figure), even
// where an edit of another line moved its share of the discount by a cent.
template <class Line, class NetOf>
bool stored_line_unchanged(const StoredLines<Line>* stored, const Line& l, double discount_percent, NetOf net_of) {
    if (!stored || !l.id) return false;
    if (std::fabs(stored->discount_percent - discount_percent) > 1e-9) return false;
    for (const auto& s : stored->lines)
        if (s.id == l.id)
            return s.tax_rate_id == l.tax_rate_id && std::fabs(s.tax_amount - l.tax_amount) < 0.005 &&
                   std::fabs(net_of(s) - net_of(l)) < 0.005;
    return false;
}

// charge_line_taxes by `taxes`: AsCharged leaves the lines; Checked refuses
// as above. Lines of `stored` (an edit's stored document) left unchanged are
// kept.
template <class Line, class NetOf>
Status apply_line_taxes(const SalesTaxChain& chain, std::vector<Line>& lines, NetOf net_of, double discount_percent,
                        LineTaxes taxes, const StoredLines<Line>* stored = nullptr) {
    if (taxes == LineTaxes::AsCharged) return {};
    const auto kept = [&](std::size_t i) { return stored_line_unchanged(stored, lines[i], discount_percent, net_of); };
    return charge_line_taxes(chain, lines, net_of, discount_percent, kept);
}

template <class Line, class NetOf>
Status charge_line_taxes(const SalesTaxChain& chain, std::vector<Line>& lines, NetOf net_of, double discount_percent,
                         std::string_view label = "Line item") {
    return charge_line_taxes(chain, lines, net_of, discount_percent, [](std::size_t) { return false; }, label);
}

// Gives every line the rule's rate and tax (line_tax_charge on its taxable
// base), refusing none: a document made from a stored one (an invoice from
// an estimate or a sales order) is charged as the rule stands on the day it
// is made, whatever the stored lines' figures were (a rate retired or
// changed since, a customer made exempt since). A line with neither rate nor
// tax stays untaxed.
template <class Line, class NetOf>
void reprice_line_taxes(const SalesTaxChain& chain, std::vector<Line>& lines, NetOf net_of, double discount_percent) {
    const std::vector<double> bases = line_taxable_bases(lines, net_of, discount_percent);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& l = lines[i];
        const LineTaxCharge charge = line_tax_charge(chain, l.tax_rate_id, l.tax_amount, bases[i]);
        l.tax_rate_id = charge.rate ? std::optional<std::int64_t>(charge.rate->id) : std::nullopt;
        l.tax_amount = charge.tax;
    }
}

// The rate that taxes a document's freight: the chain's rate when its
// jurisdiction taxes delivery charges (jurisdiction_freight_taxable), else
// none (exempt customer, no rate, a rate without a jurisdiction). A failing
// read is the error.
Result<std::optional<SalesLineRate>> freight_tax_rate(db::Database& db, const SalesTaxChain& chain);

// Which lines count as taxable: those whose item is (sales_item_taxable), or
// every line (an import whose file is the record of what was taxable).
enum class TaxableLines { ByItem, Every };

// Gives each taxable line that names no rate and carries no tax (below half
// a cent) the chain's `rate` and its tax on its taxable base
// (line_taxable_bases: its net less its share of the document's discount).
// Lines with a rate or a tax of their own, and every line when `rate` is
// none, stay as they are. `Line` has product_id, service_id, tax_rate_id and
// tax_amount.
template <class Line, class NetOf>
Status tax_unrated_lines(db::Database& db, const std::optional<SalesLineRate>& rate, std::vector<Line>& lines,
                         NetOf net_of, double discount_percent, TaxableLines which = TaxableLines::ByItem) {
    if (!rate) return {};
    const std::vector<double> bases = line_taxable_bases(lines, net_of, discount_percent);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& l = lines[i];
        if (l.tax_rate_id || std::fabs(l.tax_amount) >= 0.005) continue;
        auto taxable = which == TaxableLines::Every ? Result<bool>(true)
                                                    : sales_item_taxable(db, l.product_id, l.service_id);
        if (!taxable) return fail(taxable.error());
        if (!*taxable) continue;
        l.tax_rate_id = rate->id;
        l.tax_amount = sales_line_tax(bases[i], rate->rate);
    }
    return {};
}

// True when no line names a rate or carries a tax: the document's maker
// made no tax choice, so the chain decides for every taxable line.
template <class Line>
bool lines_untaxed(const std::vector<Line>& lines) {
    for (const auto& l : lines)
        if (l.tax_rate_id || std::fabs(l.tax_amount) >= 0.005) return false;
    return true;
}

}  // namespace qv::sales
