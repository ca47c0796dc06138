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
#include "models/banking/banking_subrecords.hpp"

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

// The host's create arguments.
struct RegisterEntryArgs {
    BankRegisterEntry entry;  // required
};
QV_JSON_RECORD_DECLARE(RegisterEntryArgs);

// The host's update arguments: the entry is named by the journal entry it posted.
struct UpdateRegisterEntryArgs {
    std::int64_t journal_entry_id = 0;  // required
    BankRegisterEntry entry;            // required
    std::optional<std::int64_t> expected_row_version;  // the entry's version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(UpdateRegisterEntryArgs);

// A register entry read back from the ledger, with display names and state.
// Written only.
struct RegisterEntryDetail {
    std::int64_t journal_entry_id = 0;
    BankRegisterEntry entry;
    std::optional<std::string> category_account_name;
    std::vector<std::string> split_account_names;  // one per split, in line order; "" for an unnamed account
    std::optional<std::string> transfer_account_name;
    bool voided = false;      // another entry reverses it
    bool reconciled = false;  // a line lies in a finalized reconciliation
    std::optional<std::string> printed_at;
    // The edit version of the journal entry, so that the register's form can
    // send it back with its save as expectedRowVersion.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(RegisterEntryDetail);

// One line of a bank account's register. `payment` is the line's credit,
// `deposit` its debit, `balance` the running balance after it (cents).
// `document_kind`/`document_id` always name what the line opens. Written only.
struct BankRegisterLine {
    std::int64_t journal_entry_id = 0;
    std::string entry_number;
    std::string date;
    std::string description;
    std::optional<std::string> reference;
    double payment = 0.0;
    double deposit = 0.0;
    double balance = 0.0;
    std::string category;
    std::optional<std::string> source_type;
    std::optional<std::int64_t> vendor_id;
    std::optional<std::string> vendor_name;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> customer_name;
    std::optional<std::int64_t> source_id;
    bool voided = false;
    std::optional<std::string> payee;
    std::optional<std::string> memo;
    std::optional<std::string> entry_type;
    bool to_print = false;
    bool cleared = false;
    std::string document_kind;
    std::int64_t document_id = 0;
};
QV_JSON_RECORD_DECLARE(BankRegisterLine);

// A request to void a check: "register", "bill_payment" or "vendor_payment"
// (any text reads; the void service refuses others), the record's id, the date
// the void posts on. In the array form the memo may be left off.
struct VoidCheck {
    std::string kind;
    std::int64_t id = 0;
    std::string void_date;
    std::optional<std::string> memo;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(VoidCheck);

struct VoidCheckArgs {
    VoidCheck request;  // required
};
QV_JSON_RECORD_DECLARE(VoidCheckArgs);

// Register checks to print, by journal entry, in print order. In the array
// form the first number may be left off.
struct PrintRegisterChecks {
    std::int64_t bank_account_id = 0;
    std::vector<std::int64_t> journal_entry_ids;  // may be empty
    std::optional<std::string> first_number;      // defaults to absent; text only
};
QV_JSON_RECORD_DECLARE(PrintRegisterChecks);

struct PrintRegisterArgs {
    PrintRegisterChecks request;  // required
};
QV_JSON_RECORD_DECLARE(PrintRegisterArgs);

// The host's get_register_checks_to_print arguments; its reading errors name
// "struct Args".
struct RegisterChecksArgs {
    std::int64_t bank_account_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RegisterChecksArgs);

// One check to render (the host's render_check_pdf).
struct CheckArgs {
    std::string payee;                          // required
    std::optional<std::string> payee_address;   // defaults to absent
    double amount = 0.0;                        // required
    std::string date;                           // required
    std::string memo;                           // missing = ""
    std::string check_number;                   // missing = ""
};
QV_JSON_RECORD_DECLARE(CheckArgs);

}  // namespace qv::models
