// Customer credit rows: the lines of one credit and the credits applied to
// one invoice. The caller holds the connection lock; failures come back
// through the database-error mapper.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One credit line by position: 0 id, 1 product_id, 2 service_id,
// 3 description, 4 quantity, 5 unit_price, 6 income_account_id, 7 class_id,
// 8 tax_rate_id, 9 restock (true when not 0), 10 amount, 11 tax_amount,
// 12 location_id.
DbResult<models::CustomerCreditLine> read_customer_credit_line_row(const db::Stmt& st);

// The lines of one credit, by line_order then id.
Result<std::vector<models::CustomerCreditLine>> fetch_customer_credit_lines(db::Connection& conn,
                                                                            std::int64_t credit_id);

// One credit application by position: 0 credit id, 1 credit_number,
// 2 amount, 3 applied_date, 4 the write-off flag (the query gives 1 only for
// a stored 1), 5 the credit's notes.
DbResult<models::InvoiceCreditRow> read_invoice_credit_row(const db::Stmt& st);

// The credits applied to one invoice, by applied date then application id.
Result<std::vector<models::InvoiceCreditRow>> fetch_invoice_credits(db::Connection& conn, std::int64_t invoice_id);

}  // namespace qv::repo
