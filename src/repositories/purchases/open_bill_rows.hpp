// The row of the list of bills still to be paid. The caller holds the
// connection lock.
#pragma once

#include <string_view>

#include "db/db_error.hpp"
#include "models/purchases/open_bill.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// One open bill by position: 0 id, 1 bill_number, 2 vendor_id, 3 vendor name
// ("" for none), 4 bill_date, 5 due_date, 6 total, 7 balance_due, 8 the
// currency code (NULL as ""; read first). `foreign_currency` is the code as
// stored unless it is blank after trimming or equals `home_currency` (ASCII
// case ignored, same length); `discount` is left absent.
DbResult<models::OpenBillEntry> read_open_bill_row(const db::Stmt& st, std::string_view home_currency);

}  // namespace qv::repo
