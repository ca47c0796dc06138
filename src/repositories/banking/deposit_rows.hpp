// Stored deposits: the deposit list and one deposit's header, fees and items,
// read by position. The caller holds the connection lock; the first row that
// cannot be read fails the whole query (database error).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::models {
struct Deposit;
struct DepositFee;
struct DepositItem;
}  // namespace qv::models

namespace qv::repo {

// 0 id, 1 deposit_number, 2 bank_account_id, 3 bank name (optional),
// 4 deposit_date, 5 memo, 6 total, 7 item count, 8 journal_entry_id,
// 9 created_at, 10 fee total (an integer 0 reads as 0.0). `items` and `fees`
// stay empty.
DbResult<models::Deposit> read_deposit_list_rows(const db::Stmt& st);
// 0 account_id, 1 amount, 2 memo, 3 "{number} - {name}" (absent when the
// account or its number is missing).
DbResult<models::DepositFee> read_deposit_fee_rows(const db::Stmt& st);
// 0 id, 1 source_type, 2 source_id, 3 amount, 4 payer, 5 reference.
DbResult<models::DepositItem> read_deposit_item_rows(const db::Stmt& st);

// Deposits of existing bank accounts, newest date first then highest id, at
// most `limit` rows (SQLite's LIMIT: a negative one means no limit).
Result<std::vector<models::Deposit>> fetch_deposit_list(db::Connection& conn, std::int64_t limit);

// One deposit's header without fees or items; none when no such deposit.
Result<std::optional<models::Deposit>> fetch_deposit_header(db::Connection& conn, std::int64_t deposit_id);

// The fees and the items of one deposit, each in the order stored.
Result<std::vector<models::DepositFee>> fetch_deposit_fees(db::Connection& conn, std::int64_t deposit_id);
Result<std::vector<models::DepositItem>> fetch_deposit_items(db::Connection& conn, std::int64_t deposit_id);

}  // namespace qv::repo
