// The entry a user writes straight into a bank account's register: a check,
// withdrawal, deposit or transfer. It posts as a journal entry of source type
// "bank_register" whose source_id is the bank account; what the ledger has no
// column for (type, payee, address, check number, memo, to-print) is kept in
// that entry's bank_register_details row. Amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/ledger/banking_subrecords.hpp"

namespace qv::models {

struct BankRegisterEntry {
    std::int64_t bank_account_id = 0;                        // required: the register's bank account
    std::string entry_type;                                  // required: "check", "withdrawal", "deposit", "transfer" ...
    std::string date;                                        // required: "YYYY-MM-DD"
    double amount = 0.0;                                     // required
    std::optional<std::int64_t> category_account_id;         // the other side of a check, withdrawal or deposit
    std::optional<std::int64_t> transfer_to_bank_account_id; // the other bank account of a transfer
    std::optional<std::string> payee;                        // also printed on a check
    std::optional<std::int64_t> vendor_id;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> memo;
    std::optional<std::string> reference;                    // check number or other reference
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::vector<CategorySplit> splits;                       // missing = empty; a transfer is never split
    std::optional<std::string> payee_address;                // printed on the check
    bool to_print = false;                                   // missing = false; true queues a check for printing
};
QV_JSON_RECORD_DECLARE(BankRegisterEntry);

}  // namespace qv::models
