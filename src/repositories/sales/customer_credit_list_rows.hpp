// The customer credit list's row: credits joined with their customer's name.
// The caller holds the connection lock.
#pragma once

#include "db/db_error.hpp"
#include "models/sales/customer_credit.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// The customer's name of the list's SELECT (position 3): the company name
// when not NULL and not empty, else first and last name trimmed ("" for none).
inline constexpr const char* kCustomerCreditNameSql =
    "COALESCE(NULLIF(c.company_name,''), TRIM(COALESCE(c.first_name,'')||' '||COALESCE(c.last_name,'')))";

// The SELECT list and FROM clause read_customer_credit_row reads, without a
// WHERE clause or an order: the caller adds its own.
inline constexpr const char* kCustomerCreditSelectSql =
    "SELECT cc.id, cc.credit_number, cc.customer_id, "
    "COALESCE(NULLIF(c.company_name,''), TRIM(COALESCE(c.first_name,'')||' '||COALESCE(c.last_name,''))), "
    "cc.credit_date, cc.amount, cc.applied_amount, cc.income_account_id, cc.status, cc.notes, cc.journal_entry_id, "
    "cc.created_at, cc.updated_at, COALESCE(cc.refunded_amount, 0), cc.refund_account_id, cc.refund_date, "
    "cc.refund_method, cc.refund_reference, COALESCE(cc.is_write_off, 0), COALESCE(cc.tax_amount, 0), "
    "cc.voided_at, cc.location_id FROM customer_credits cc JOIN customers c ON c.id = cc.customer_id";

// One credit by position: 0 id, 1 credit_number, 2 customer_id, 3 the name,
// 4 credit_date, 5 amount, 6 applied_amount, 7 income_account_id, 8 status,
// 9 notes, 10 journal_entry_id, 11 created_at, 12 updated_at,
// 13 refunded_amount, 14 refund_account_id, 15 refund_date, 16 refund_method,
// 17 refund_reference, 18 write-off (true only for exactly 1), 19 tax_amount,
// 20 voided_at, 21 location_id. `lines` is left empty.
DbResult<models::CustomerCredit> read_customer_credit_row(const db::Stmt& st);

}  // namespace qv::repo
