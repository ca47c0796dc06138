// The balance sheet as of a day, on the accrual and on the cash basis.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/reports/financial_statements.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// Every asset, liability and equity account (retired ones too) with lines on
// entries dated on or before `as_of_date`, its balance on its normal side
// rounded to cents (left out when it rounds to 0.00), by account number.
// Earlier fiscal years' net income is added to the retained-earnings line
// (the account with role "retained_earnings", else "3200", else a new line
// "3200" "Retained Earnings" sorted into place); this fiscal year's net
// income to date is the last equity line "Current Year Earnings" (empty
// number) when not 0.00. Totals are sums of the listed lines, so
// total_assets == total_liabilities + total_equity to the cent. Reads under
// one hold of the connection lock.
Result<models::BalanceSheetReport> compute_balance_sheet(db::Database& db, std::string_view as_of_date);
inline Result<models::BalanceSheetReport> compute_balance_sheet_accrual(db::Database& db,
                                                                        std::string_view as_of_date) {
    return compute_balance_sheet(db, as_of_date);
}

// The accrual sheet of the same lock hold without the receivables account
// (role "accounts_receivable", else "1100") and the payables account (role
// "accounts_payable", else "2000"); their difference (payables minus
// receivables) is the last equity line "Cash Basis Adjustment" when not
// 0.00. Other accounts of those types stay. basis "cash".
Result<models::BalanceSheetReport> compute_cash_balance_sheet(db::Database& db, std::string_view as_of_date);
inline Result<models::BalanceSheetReport> compute_balance_sheet_cash(db::Database& db, std::string_view as_of_date) {
    return compute_cash_balance_sheet(db, as_of_date);
}

}  // namespace qv::reports
