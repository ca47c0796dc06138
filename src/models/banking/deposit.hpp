// Bank deposits: a stored deposit with its items and fee lines, the receipts
// still waiting in Undeposited Funds, and the request of a new deposit.
// Amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/banking/banking_subrecords.hpp"

namespace qv::models {

// One receipt taken to the bank in a deposit. Written only.
struct DepositItem {
    std::int64_t id = 0;
    std::string source_type;  // the UndepositedItem's source_type
    std::int64_t source_id = 0;
    double amount = 0.0;
    std::optional<std::string> payer;
    std::optional<std::string> reference;
    // An invoice payment in another currency: its code and own amount (the
    // amount above is the home amount the deposit moved).
    std::optional<std::string> currency_code;
    std::optional<double> foreign_amount;
};
QV_JSON_RECORD_DECLARE(DepositItem);

// One stored deposit. `items` and `fees` are always arrays. Written only.
struct Deposit {
    std::int64_t id = 0;
    std::string deposit_number;
    std::int64_t bank_account_id = 0;
    std::optional<std::string> bank_account_name;
    std::string deposit_date;
    std::optional<std::string> memo;
    double total = 0.0;
    std::int64_t item_count = 0;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> created_at;
    std::vector<DepositItem> items;
    double fee_total = 0.0;  // 0 without fees
    std::vector<DepositFee> fees;
};
QV_JSON_RECORD_DECLARE(Deposit);

// One receipt put to Undeposited Funds and not yet deposited. Written only.
struct UndepositedItem {
    std::string source_type;  // "payment", "received_payment" or "sales_receipt"
    std::int64_t source_id = 0;
    std::string date;
    double amount = 0.0;
    std::string payer;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> reference;
    std::optional<std::string> payment_method;
    std::string document_number;
    std::optional<std::string> notes;
    // `amount` is what the receipt put into Undeposited Funds, in the home
    // currency; an invoice payment in another currency also gives its code
    // and its own amount.
    std::optional<std::string> currency_code;
    std::optional<double> foreign_amount;
};
QV_JSON_RECORD_DECLARE(UndepositedItem);

// A new deposit as the front end sends it; the deposit service checks it.
struct NewDeposit {
    std::int64_t bank_account_id = 0;   // required
    std::string deposit_date;           // required
    std::optional<std::string> memo;    // defaults to absent
    std::vector<DepositItemRef> items;  // required
    std::vector<DepositFee> fees;       // missing = empty
};
QV_JSON_RECORD_DECLARE(NewDeposit);

struct NewDepositArgs {
    NewDeposit deposit;  // required
};
QV_JSON_RECORD_DECLARE(NewDepositArgs);

}  // namespace qv::models
