// Small texts and checks shared by customer statements, giving statements and
// gift receipts (and their documents): the customer's name and address
// block, how a payment method reads on a line, and the giving period check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::sales {

// The name, e-mail and billing address of a customer as documents show them.
struct CustomerAddress {
    std::string name;                  // trimmed company name, else first and last name
    std::optional<std::string> email;  // as stored; none when NULL or blank after trimming
    std::vector<std::string> lines;    // address line 1, line 2, "City, ST 12345"; blanks left out
};

// Reads customer `id` under the connection lock; NotFound "Customer {id} not found".
Result<CustomerAddress> customer_address_lines(db::Database& db, std::int64_t id);

// Every customer's address as customer_address_lines reads it, by id, in one
// query. The caller holds the connection lock.
Result<std::unordered_map<std::int64_t, CustomerAddress>> all_customer_addresses(db::Connection& conn);

// NotFound "Customer {id} not found".
AppError customer_not_found(std::int64_t id);

// "Cash", "Check", "Card", "Transfer" for the four known methods; with a
// reference not blank after trimming "{label} {reference}" or, for an unknown
// or absent method, "Ref {reference}"; none when there is nothing to say.
std::optional<std::string> payment_method_text(const std::optional<std::string>& method,
                                               const std::optional<std::string>& reference);

// "Paid back: {text}", or none without a text.
std::optional<std::string> paid_back_text(const std::optional<std::string>& method_text);

// A giving period: both dates real zero-padded YYYY-MM-DD days and the start
// not after the end; else Validation "Choose a period with a start and an
// end, start first".
Status check_giving_period(std::string_view start, std::string_view end);

// The stored e-mail when it holds something other than white space; else none.
std::optional<std::string> non_blank_email(std::optional<std::string> email);

}  // namespace qv::sales
