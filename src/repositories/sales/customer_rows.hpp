// The customers table: its row readers, the customer list query, and the
// store operations on customers. Every function runs on the caller's
// connection (the caller holds the connection lock, and may be inside a
// transaction); failures come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/customer.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The customer columns by name ("SELECT * FROM customers"), resolved once per
// statement.
class CustomerColumns : public rows::ColumnLookup {
public:
    CustomerColumns();
};

// One customer by column name. The three flags are true only for a stored 1
// and fail on NULL; payment_terms is a 32-bit integer; credit_limit a real
// (an integer is converted).
DbResult<models::Customer> read_customer_row(const db::Stmt& st, CustomerColumns& cols);

// The listed name of a customer: a company name that is present and not
// empty (untrimmed, so blanks only is used as it is); else "first last" when
// both are present; else the one present; else "Unknown". An empty first or
// last name counts as present.
std::string compose_customer_display_name(const std::optional<std::string>& company_name,
                                          const std::optional<std::string>& first_name,
                                          const std::optional<std::string>& last_name);

// One row of the customer list by position: 0 id, 1 customer_number,
// 2 company_name, 3 first_name, 4 last_name, 5 email, 6 phone, 7 is_active
// (32-bit, true only for 1), 8 balance_due (real; an integer is converted).
// Positions 2-4 are read first, then 0, 1, 5, 6, 7, 8; the first failing
// column fails the row.
DbResult<models::CustomerListRow> read_customer_list_row(const db::Stmt& st);

// "SELECT * FROM customers WHERE id = ?1". No row: NotFound "Customer {id}
// not found"; an unreadable row or a database failure stays a database error.
Result<models::Customer> load_customer(db::Connection& conn, std::int64_t id);

// True when a customers row has the id.
Result<bool> customer_exists(db::Connection& conn, std::int64_t id);

// The customer's own tax rate (customers.tax_rate_id): none when it has none
// or no customer has the id; an unreadable value is a database error.
Result<std::optional<std::int64_t>> customer_tax_rate_id(db::Connection& conn, std::int64_t id);

// What a sales line's tax rate reads of its customer, as load_customer reads
// these two columns: tax exempt only for tax_exempt exactly 1, and its own
// rate. None when no customer has the id; an unreadable value of either is a
// database error.
struct CustomerTaxStanding {
    bool tax_exempt = false;
    std::optional<std::int64_t> tax_rate_id;
};
Result<std::optional<CustomerTaxStanding>> customer_tax_standing(db::Connection& conn, std::int64_t id);

// The lowest-id customer whose company name equals `name`, or whose
// first name, one blank and last name equal it; exact, case-sensitive, no
// trimming. None only when no row matches; a database failure is an error.
Result<std::optional<std::int64_t>> find_customer_id_by_name(db::Connection& conn, std::string_view name);

// Inserts the 27 stored columns (customer_number .. is_active) from the
// record; every absent field is stored as NULL (the column defaults do not
// apply). company_name, first_name and last_name are trimmed of Unicode white
// space and stored as NULL when nothing is left. Gives the new id. A repeated
// customer_number or an unknown tax_rate_id fails as a database error.
Result<std::int64_t> insert_customer(db::Connection& conn, const models::Customer& customer);

// Rewrites the same 27 columns (names trimmed as on insert) and
// updated_at = datetime('now') on the row `customer.id`. No id: Validation
// "Customer ID required". An id that names no row changes nothing.
Status update_customer_row(db::Connection& conn, const models::Customer& customer);

// "UPDATE customers SET payment_terms = ?1, updated_at = datetime('now')
// WHERE id = ?2"; the value is not checked here. An unknown id changes nothing.
Status update_customer_payment_terms(db::Connection& conn, std::int64_t customer_id, std::int32_t days);

// The number of rows that refer to the customer in the tables that keep its
// history: invoices, estimates, recurring invoices, projects, time and
// mileage entries, sales orders, sales receipts, received payments, customer
// credits, bank rules and journal entries (contacts are not history: they go
// with the customer).
Result<std::int64_t> count_customer_history(db::Connection& conn, std::int64_t customer_id);

// Deletes a customer no record names (its contacts go by the schema's
// cascade). Named: Validation "This customer is in use by {kinds}, so it
// can't be deleted. Deactivate it instead." (db/row_holders.hpp) and nothing
// is deleted. An unknown id deletes nothing: NotFound "Customer {id} not
// found". Run inside a transaction so the check and the delete see the same rows.
Status delete_customer_if_unused(db::Connection& conn, std::int64_t customer_id);

// The customer list: one row per customer with the balance_due of every
// posted invoice (neither 'draft' nor 'void', a 'paid' one with a cent left
// included) less its open credits; `search` (present, even empty)
// matches "%text%" with LIKE on company, first and last name and e-mail
// (?1-?4; "%" and "_" act as wildcards); `is_active` narrows to that flag;
// ordered by the company name, else "last first", NOCASE (a customer with no
// company and a missing first or last name has no key and comes first), then
// by id; paged by rows::pagination_clause.
Result<std::vector<models::CustomerListRow>> query_customer_list(db::Connection& conn,
                                                                 const models::CustomerFilter& filter);

}  // namespace qv::repo
