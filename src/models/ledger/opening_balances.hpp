// The overview of everything entered as opening balances (written only): the
// opening entries of accounts, the opening invoices and bills, and what is
// left in Opening Balance Equity. Amounts are dollars rounded to cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/ledger/account.hpp"

namespace qv::models {

// One account's opening entry. `amount` is positive on the side of the
// account's normal balance.
struct OpeningBalanceRow {
    std::int64_t account_id = 0;
    std::string account_number;
    std::string name;
    std::string category;
    double amount = 0.0;
    std::string date;
    std::int64_t journal_entry_id = 0;
};
QV_JSON_RECORD_DECLARE(OpeningBalanceRow);

struct OpeningBalances {
    // The latest date among the account entries and the invoices (bills do
    // not count); none when both lists are empty.
    std::optional<std::string> as_of;
    std::vector<OpeningBalanceRow> accounts;
    std::vector<OpeningDocumentRow> invoices;
    std::vector<OpeningDocumentRow> bills;
    double equity_balance = 0.0;  // credits minus debits of Opening Balance Equity
    std::int64_t equity_account_id = 0;
};
QV_JSON_RECORD_DECLARE(OpeningBalances);

}  // namespace qv::models
