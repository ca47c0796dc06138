// Bank deposits of the receipts waiting in Undeposited Funds: the store
// (post_deposit, load_deposit), the list of waiting items, making and
// removing a deposit, and the deposit list. Amounts are dollars, rounded to
// the cent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/banking/deposit.hpp"

namespace qv::db {
class Database;
}

namespace qv::banking {

// One fee kept by make_deposit: a positive amount in cents' precision on an
// account that is neither the bank's nor Undeposited Funds.
struct PreparedDepositFee {
    std::int64_t account_id = 0;
    double amount = 0.0;
    std::optional<std::string> memo;  // trimmed; absent when blank
};

// A deposit checked by make_deposit, ready to be stored.
struct PreparedDeposit {
    std::int64_t bank_account_id = 0;
    std::string deposit_date;                    // a real "YYYY-MM-DD" day
    std::optional<std::string> memo;             // trimmed; absent when blank
    std::vector<models::UndepositedItem> items;  // each waiting, each once, not empty
    std::int64_t bank_ledger_account_id = 0;
    std::int64_t undeposited_funds_account_id = 0;
    std::vector<PreparedDepositFee> fees;
    double gross_total = 0.0;  // the items' sum
    double fee_total = 0.0;    // the fees' sum
    double net_total = 0.0;    // gross less fees, above 0
};

// One stored deposit with its items and fees, both in the order they were
// stored; fees carry their account as "{number} - {name}" (absent when the
// account is gone). Not found: "deposit {id} not found".
Result<models::Deposit> load_deposit(db::Database& db, std::int64_t deposit_id);

// Stores a prepared deposit inside the caller's transaction: numbers it
// "DEP-{n}" (n one above the largest number after "DEP-", 1000 for the
// first), posts its entry (bank debited the net, each fee's account its fee,
// Undeposited Funds credited the gross; source "deposit"), stores the deposit,
// its fees and items, and marks each source as deposited (a received payment
// also its invoice payments). Gives the stored deposit. Any failure leaves
// the caller's transaction to roll everything back.
Result<models::Deposit> post_deposit(db::Database& db, const PreparedDeposit& deposit);

// The receipts waiting in Undeposited Funds, by date then id.
Result<std::vector<models::UndepositedItem>> list_undeposited_items(db::Database& db);

// Checks a new deposit and stores it, with its "deposits" INSERT audit row
// ({"bank_account_id","items","total"}), in one transaction: the waiting
// items are read inside it, so two deposits made at once cannot both take
// one receipt. Refusals (validation) in order: a date that is not a real
// "YYYY-MM-DD" day ("A valid deposit date is required"); no items ("Choose
// at least one item to deposit"); an item listed twice ("The same item is
// listed twice"); the bank account's ledger account and Undeposited Funds
// (their own errors); an item not waiting, when a deposit holds it (a
// deposit sent again) "{Payment|Receipt} {id} is already deposited on
// {deposit_number}." (the latest such deposit), else "{Payment|Receipt} {id}
// is not waiting in Undeposited Funds (...)"; per fee a negative amount, the
// bank's or Undeposited Funds' account, a missing account; fees taking the whole
// deposit. A fee rounding to 0.00 is dropped.
Result<models::Deposit> make_deposit(db::Database& db, const models::NewDeposit& request);

// Deletes a deposit in one transaction with its "deposits" UPDATE audit row
// ({"action":"delete"}): refused when a check in it was returned, a payment
// in it was refunded by its invoice's void ("A payment in deposit {n} was
// refunded from the bank when its invoice was voided, so the deposit can't be
// deleted.") or its entry cleared the bank in a finalized reconciliation; else its entry is reversed
// ("Delete {number}"), its sources wait in Undeposited Funds again and its
// rows go. Not found: "deposit {id} not found".
Status remove_deposit(db::Database& db, std::int64_t deposit_id);

// The latest deposits without their items and fees, newest date first then
// highest id; `limit` below 1 counts as 1.
Result<std::vector<models::Deposit>> list_deposits(db::Database& db, std::int64_t limit);

}  // namespace qv::banking
