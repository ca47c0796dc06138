// The chart of accounts: accounts with their type joined in, account types,
// the account argument record, and the opening-balance records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One account with its type's name, category and normal balance (15 fields).
// The type's three fields are absent when the type row is missing.
struct Account {
    std::optional<std::int64_t> id;                 // absent for a new account
    std::string account_number;                     // required
    std::string name;                               // required
    std::int64_t account_type_id = 0;               // required
    std::optional<std::int64_t> parent_account_id;
    std::optional<std::string> description;
    bool is_system_account = false;                 // defaults to false
    std::optional<std::string> system_role;         // defaults to absent, e.g. "opening_balance_equity"
    bool is_active = true;                          // defaults to true
    double current_balance = 0.0;                   // defaults to 0; dollars
    std::optional<std::string> account_type_name;
    std::optional<std::string> category;            // e.g. "revenue", "expense"
    std::optional<std::string> normal_balance;      // "debit" or "credit"
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(Account);

// Remote create_account / update_account.
struct AccountArgs {
    Account account;                                    // required
    std::optional<std::int64_t> expected_row_version;   // defaults to absent
};
QV_JSON_RECORD_DECLARE(AccountArgs);

// One row of account_types, in id order (written only).
struct AccountTypeRow {
    std::int64_t id = 0;
    std::string name;
    std::string category;
    std::string normal_balance;
};
QV_JSON_RECORD_DECLARE(AccountTypeRow);

// A customer invoice still open when the books started here.
struct OpeningInvoice {
    std::int64_t customer_id = 0;                // required
    std::optional<std::string> number;           // defaults to absent
    std::string date;                            // required, "%Y-%m-%d"
    std::optional<std::string> due_date;         // defaults to absent
    double amount = 0.0;                         // required: still owed, dollars
    std::optional<std::string> memo;             // defaults to absent
};
QV_JSON_RECORD_DECLARE(OpeningInvoice);

// Remote add_opening_invoice.
struct OpeningInvoiceArgs {
    OpeningInvoice request;  // required
};
QV_JSON_RECORD_DECLARE(OpeningInvoiceArgs);

// Remote set_opening_balance.
struct OpeningBalanceArgs {
    std::int64_t account_id = 0;  // required
    std::string date;             // required
    double amount = 0.0;          // required
};
QV_JSON_RECORD_DECLARE(OpeningBalanceArgs);

// Remote close_opening_balance_equity: the day of the move and the equity
// account that takes the balance.
struct CloseEquityArgs {
    std::string date;               // required, "%Y-%m-%d"
    std::int64_t to_account_id = 0; // required
};
QV_JSON_RECORD_DECLARE(CloseEquityArgs);

// An open invoice or bill entered as an opening balance (written only), as the
// opening-balance document queries read it.
struct OpeningDocumentRow {
    std::int64_t id = 0;
    std::string number;
    std::string party;         // the customer's display name or the vendor's company name
    std::string date;
    std::string due_date;
    double amount = 0.0;       // the document's total
    double balance_due = 0.0;  // what is still open on it
};
QV_JSON_RECORD_DECLARE(OpeningDocumentRow);

// One row of audit_log (written only), newest first in lists.
struct AuditLogRow {
    std::int64_t id = 0;
    std::string table_name;
    std::int64_t record_id = 0;
    std::string action;                       // "INSERT", "UPDATE" or "DELETE"
    std::optional<std::string> old_values;    // as stored
    std::optional<std::string> new_values;    // as stored
    std::optional<std::string> user_id;
    std::string timestamp;
};
QV_JSON_RECORD_DECLARE(AuditLogRow);

}  // namespace qv::models
