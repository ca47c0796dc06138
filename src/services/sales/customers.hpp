// Customers: loading, finding by name, the list, the checks of a submitted
// customer, and the audited changes behind the customer commands. Every
// operation holds the connection lock for its statements; the writers run
// their checks, their write, the audit row and the read-back in one
// transaction (joining the caller's when one is open), so a failure anywhere
// leaves the books as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/sales/party_choice.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Customer;
struct CustomerFilter;
struct CustomerListRow;
}  // namespace qv::models

namespace qv::sales {

// One customer ("SELECT * FROM customers WHERE id = ?1"). No row: NotFound
// "Customer {id} not found"; a damaged file or an unreadable row is reported
// through the database-error mapping, never as a missing customer.
Result<models::Customer> load_customer(db::Database& db, std::int64_t id);

// For the importers: the first customer whose company name, or first name,
// one blank and last name, equal `name` exactly. None only when nothing
// matches; a database failure is an error, so the importer does not go on to
// create a duplicate.
Result<std::optional<std::int64_t>> find_customer_id_by_name(db::Database& db, std::string_view name);

// The store operations (see repositories/sales/customer_rows.hpp): no checks
// beyond the store's own; names trimmed, absent fields stored as NULL.
Result<std::int64_t> insert_customer(db::Database& db, const models::Customer& customer);
Status update_customer_row(db::Database& db, const models::Customer& customer);
Status update_customer_payment_terms(db::Database& db, std::int64_t customer_id, std::int32_t days);
// Refuses, naming the kinds of record that hold it (Validation "This customer
// is in use by invoices and bank rules, so it can't be deleted. Deactivate it
// instead.", db/row_holders.hpp), a customer any record still names. The
// check and the delete run in one transaction.
Status delete_customer_if_unused(db::Database& db, std::int64_t customer_id);

// A form's customer choice (repositories/sales/party_choices.hpp): with `id`
// that one customer (active or not), else the customers whose name starts
// with `text`, at most `limit`: the active ones, and with `owing` the retired
// ones who still owe something too.
Result<std::vector<models::PartyChoice>> search_customer_choices(db::Database& db, std::string_view text,
                                                                 std::int32_t limit, std::optional<std::int64_t> id,
                                                                 bool owing = false);

// The customer list (repositories/sales/customer_rows.hpp query_customer_list).
Result<std::vector<models::CustomerListRow>> query_customer_list(db::Database& db,
                                                                 const models::CustomerFilter& filter);

// None when the customer may be stored; otherwise the refusal's display
// text, checked in this order:
//   no company, first or last name with anything but white space:
//       "Customer must have a company name, first name, or last name"
//   e-mail present and not blank whose trimmed text does not split at "@"
//   into exactly two parts, the first not empty and the second holding a ".":
//       "Validation error: Email is not a valid email address"
//   credit_limit below 0: "Validation error: Credit limit cannot be negative"
//   payment_terms below 0: "Payment terms cannot be negative"
// (the first and the last carry no kind prefix).
std::optional<std::string> validate_customer(const models::Customer& customer);

// The audit values of a customer: {"company_name":…,"email":…}, compact,
// each the record's text or null.
std::string customer_audit_values(const models::Customer& customer);

// Stores a new customer (the record's id and time stamps are ignored), writes
// its "INSERT" audit row (values as submitted, before trimming) and reads it
// back, all in one transaction; a failed read-back undoes the insert and is
// the answer. The caller has run validate_customer.
Result<models::Customer> add_customer(db::Database& db, const models::Customer& customer);

// Overwrites the stored customer `customer.id` (the caller has checked that
// there is an id), writes its "UPDATE" audit row (old values as stored
// before, new values as submitted) and reads it back, in one transaction. An
// id that names no customer is NotFound "Customer {id} not found" before
// anything is written; a failed read-back undoes the update.
Result<models::Customer> change_customer(db::Database& db, const models::Customer& customer);

// Deletes a customer without history and writes its "DELETE" audit row, in
// one transaction. An id that names no customer writes nothing: NotFound
// "Customer {id} not found".
Status remove_customer(db::Database& db, std::int64_t customer_id);

}  // namespace qv::sales
