// Commands on the customer list. Each change runs in one transaction with its
// audit row (table "customers", values {"company_name","email"}) and the
// read-back of the stored customer (services/sales/customers.hpp).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/customer.hpp"
#include "repositories/sales/party_choices.hpp"
#include "services/sales/customers.hpp"

namespace qv::commands::sales_detail {

namespace {

template <class T>
using Reply = std::expected<T, std::string>;

template <class T>
Reply<T> replied(Result<T> r) {
    if (!r) return std::unexpected(format_app_error(r.error()));
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

Result<std::vector<models::CustomerListRow>> get_customers(db::Database& db,
                                                           lib::Arg<"filter", models::CustomerFilter> filter) {
    return sales::query_customer_list(db, *filter);
}

// A form's customer choice: a page of the active customers whose name starts
// with `text` (20 unless `limit`, at most 100), with `owing` the retired ones
// who still owe something among them, or with `id` that customer.
Result<std::vector<models::PartyChoice>> search_customers(db::Database& db, lib::Arg<"text", std::optional<std::string>> text,
                                                          lib::Arg<"limit", std::optional<std::int32_t>> limit,
                                                          lib::Arg<"id", std::optional<std::int64_t>> id,
                                                          lib::Arg<"owing", std::optional<bool>> owing) {
    return sales::search_customer_choices(db, text->value_or(std::string()),
                                          limit->value_or(repo::kPartyChoiceDefaultLimit), *id, owing->value_or(false));
}

Result<models::Customer> get_customer(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::load_customer(db, *id);
}

Reply<models::Customer> create_customer(db::Database& db, lib::Arg<"customer", models::Customer> customer) {
    if (auto refusal = sales::validate_customer(*customer)) return std::unexpected(*refusal);
    return replied(sales::add_customer(db, *customer));
}

Reply<models::Customer> update_customer(db::Database& db, lib::Arg<"customer", models::Customer> customer) {
    if (auto refusal = sales::validate_customer(*customer)) return std::unexpected(*refusal);
    if (!customer->id) return std::unexpected(std::string("Customer ID required"));
    return replied(sales::change_customer(db, *customer));
}

// Negative terms would put due dates before invoice dates: refused with the
// create/update text.
Reply<void> set_customer_payment_terms(db::Database& db, lib::Arg<"customerId", std::int64_t> customer_id,
                                       lib::Arg<"terms", std::int32_t> terms) {
    if (*terms < 0) return std::unexpected(format_app_error(AppError::validation("Payment terms cannot be negative")));
    return replied(sales::update_customer_payment_terms(db, *customer_id, *terms));
}

Status delete_customer(db::Database& db, lib::Arg<"id", std::int64_t> id) { return sales::remove_customer(db, *id); }

}  // namespace

void register_customer_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_customers", &get_customers);
    lib::add_command(r, "get_customer", &get_customer);
    lib::add_command(r, "search_customers", &search_customers);
    lib::add_command(r, "create_customer", &create_customer);
    lib::add_command(r, "update_customer", &update_customer);
    lib::add_command(r, "set_customer_payment_terms", &set_customer_payment_terms);
    lib::add_command(r, "delete_customer", &delete_customer);
}

}  // namespace qv::commands::sales_detail
