// The customer page's commands that reach into other records: the merge
// preview and the merge, the freight tax rate of an invoice for a customer,
// the rate chain's answer for a taxable line,
// and removing one payment from an invoice.
#include <cstdint>
#include <optional>

#include "commands/sales/register.hpp"
#include "json/value.hpp"
#include "lib/command_binding.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/customer_merge.hpp"
#include "services/sales_tax/line_tax_rate.hpp"

namespace qv::commands::sales_detail {

namespace {

// [["invoices",3],["customer_contacts",1]]: only tables with rows.
Result<json::Value> preview_customer_merge(db::Database& db, lib::Arg<"loserId", std::int64_t> loser) {
    auto counts = sales::count_merge_records(db, *loser);
    if (!counts) return fail(counts.error());
    json::Value out = json::Value::array();
    for (auto& [table, count] : *counts) {
        json::Value pair = json::Value::array();
        pair.push_back(json::Value(std::move(table)));
        pair.push_back(json::Value(count));
        out.push_back(std::move(pair));
    }
    return out;
}

Status merge_customers(db::Database& db, lib::Arg<"survivorId", std::int64_t> survivor,
                       lib::Arg<"loserId", std::int64_t> loser) {
    return sales::merge_customer_records(db, *survivor, *loser);
}

Result<std::optional<double>> freight_tax_rate(db::Database& db, lib::Arg<"customerId", std::int64_t> customer,
                                               lib::Arg<"taxRateId", std::optional<std::int64_t>> rate) {
    return sales::freight_tax_rate_for_customer(db, *customer, *rate);
}

// The rate a taxable line of the customer's document gets when it names
// none: null, or {"id":1,"name":"State","rate":5.5}.
Result<json::Value> sales_line_tax_rate(db::Database& db, lib::Arg<"customerId", std::int64_t> customer,
                                        lib::Arg<"taxRateId", std::optional<std::int64_t>> rate) {
    auto chosen = sales::sales_line_tax_rate(db, *customer, *rate);
    if (!chosen) return fail(chosen.error());
    return sales::sales_line_rate_value(*chosen);
}

Status delete_payment(db::Database& db, lib::Arg<"paymentId", std::int64_t> payment) {
    return sales::delete_invoice_payment(db, *payment);
}

}  // namespace

void register_customer_merge_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "preview_customer_merge", &preview_customer_merge);
    lib::add_command(r, "merge_customers", &merge_customers);
    lib::add_command(r, "freight_tax_rate", &freight_tax_rate);
    lib::add_command(r, "sales_line_tax_rate", &sales_line_tax_rate);
    lib::add_command(r, "delete_payment", &delete_payment);
}

}  // namespace qv::commands::sales_detail
