// Bank deposits of the receipts waiting in Undeposited Funds: the store
// (post_deposit, load_deposit) and the services behind the deposit commands
// and the host's deposit handlers. Amounts are dollars, rounded to the cent.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Deposit;
struct NewDeposit;
struct UndepositedItem;
}  // namespace qv::models

namespace qv::banking {

// One stored deposit with its items and fees, both in the order they were
// stored; fees carry their account as "{number} - {name}" (absent when the
// account is gone). Not found: "deposit {id} not found".
Result<models::Deposit> load_deposit(db::Database& db, std::int64_t deposit_id);

}  // namespace qv::banking
