// The vendor_credits, vendor_credit_lines and vendor_credit_applications
// tables. Every function runs on the caller's connection (the caller holds
// the connection lock and may be inside a transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/purchases/vendor_credit.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One credit by position: 0 id, 1 credit_number, 2 vendor_id, 3 the vendor's
// company name, 4 credit_date, 5 amount, 6 applied_amount,
// 7 expense_account_id, 8 status, 9 notes, 10 journal_entry_id, 11 created_at,
// 12 updated_at, 13 refunded_amount, 14 refund_account_id, 15 refund_date,
// 16 prepayment flag (true when not 0), 17 paid_from_bank_account_id,
// 18 payment_method, 19 reference_number, 20 voided_at. `lines` left empty.
DbResult<models::VendorCredit> read_vendor_credit_row(const db::Stmt& st);

// One credit line by position: 0 id, 1 product_id, 2 description (NULL
// fails), 3 quantity, 4 unit_cost, 5 account_id, 6 amount.
DbResult<models::VendorCreditLine> read_vendor_credit_line_row(const db::Stmt& st);

// The credits of one vendor (or all) whose vendor row exists, newest credit
// date first, then highest id, each with its lines by id.
Result<std::vector<models::VendorCredit>> list_vendor_credit_records(db::Connection& conn,
                                                                     std::optional<std::int64_t> vendor_id);

// One credit (its vendor row existing) without lines; none when there is none.
Result<std::optional<models::VendorCredit>> load_vendor_credit(db::Connection& conn, std::int64_t credit_id);

// The figures the credit changes check, read inside their transaction.
struct VendorCreditFigures {
    std::string credit_number;
    std::int64_t vendor_id = 0;
    std::string credit_date;
    double amount = 0.0;
    double applied_amount = 0.0;
    double refunded_amount = 0.0;  // NULL reads 0
    std::string status;            // NULL reads ""
    double remaining() const { return amount - applied_amount - refunded_amount; }
};
// None when there is no such credit.
Result<std::optional<VendorCreditFigures>> read_vendor_credit_figures(db::Connection& conn, std::int64_t credit_id);

// Inserts an open credit with nothing applied (number, vendor, date, amount,
// expense account, notes, entry as given) and, when given, its import key in
// external_ref (row_version 1, as a stamp after the insert leaves it; else
// 0); gives the new id.
Result<std::int64_t> insert_vendor_credit(db::Connection& conn, const models::VendorCredit& credit,
                                          std::optional<std::string_view> import_key = std::nullopt);
Status insert_vendor_credit_line(db::Connection& conn, std::int64_t credit_id, const models::VendorCreditLine& line);

// The application row, dated the later of the credit's and the bill's date.
Status insert_vendor_credit_application(db::Connection& conn, std::int64_t credit_id, std::int64_t bill_id,
                                        double amount);

}  // namespace qv::repo
