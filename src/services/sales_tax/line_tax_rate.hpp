// The one sales-tax rate chain of a sales document's taxable lines, shared by
// every service that makes such lines (recurring invoices, sales-order
// invoicing, the grouped, column-mapped and IIF imports, the Web Connector)
// and answered to the line editor as the command `sales_line_tax_rate`.
// A line that names its own rate keeps it; a line whose caller set its tax
// (an amount, or a rate cleared on the form) is left as it came.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"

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

// Which lines count as taxable: those whose item is (sales_item_taxable), or
// every line (an import whose file is the record of what was taxable).
enum class TaxableLines { ByItem, Every };

// Gives each taxable line that names no rate and carries no tax (below half
// a cent) the chain's `rate` and its tax on `net_of(line)`. Lines with a rate
// or a tax of their own, and every line when `rate` is none, stay as they
// are. `Line` has product_id, service_id, tax_rate_id and tax_amount.
template <class Line, class NetOf>
Status tax_unrated_lines(db::Database& db, const std::optional<SalesLineRate>& rate, std::vector<Line>& lines,
                         NetOf net_of, TaxableLines which = TaxableLines::ByItem) {
    if (!rate) return {};
    for (auto& l : lines) {
        if (l.tax_rate_id || std::fabs(l.tax_amount) >= 0.005) continue;
        auto taxable = which == TaxableLines::Every ? Result<bool>(true)
                                                    : sales_item_taxable(db, l.product_id, l.service_id);
        if (!taxable) return fail(taxable.error());
        if (!*taxable) continue;
        l.tax_rate_id = rate->id;
        l.tax_amount = sales_line_tax(net_of(l), rate->rate);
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
