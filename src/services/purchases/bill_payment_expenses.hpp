// Cash-basis expenses of a bill payment: one amount paid against a bill,
// spread over the bill's expense accounts and locations in proportion to the
// bill's total, added into a running table its caller keeps (the cash-basis
// profit and loss, the vendor expense reports).
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::purchases {

// Account number, then no location before any location, then location id.
struct AccountLocationKey {
    std::string account_number;
    std::optional<std::int64_t> location_id;
    friend auto operator<=>(const AccountLocationKey&, const AccountLocationKey&) = default;
};
struct AccountLocationAmount {
    std::string account_name;  // the name stored first
    double amount = 0.0;
};
using AccountLocationTotals = std::map<AccountLocationKey, AccountLocationAmount>;

// Adds `amount` under (account number, location); a new key keeps `name`.
void add_to_account_location_totals(AccountLocationTotals& totals, const std::string& account_number,
                                    const std::string& account_name, std::optional<std::int64_t> location_id,
                                    double amount);

// Adds amount / bill_total of each expense-category debit of the bill's
// posting (grouped by account and location), or of its lines when it has no
// posting; nothing when the total is 0.005 or less. A negative amount takes a
// share back; the ratio is not capped. The caller holds the connection lock.
// A failing line query is the database error; shares added before stay.
Status apportion_bill_payment_expenses(db::Connection& conn, std::int64_t bill_id, double amount, double bill_total,
                                       AccountLocationTotals& totals);

// One group of a bill's expense shares: what apportion_bill_payment_expenses
// reads for the bill (every category; only "expense" rows are apportioned).
struct BillExpenseShare {
    std::string account_number;
    std::string name;
    std::string category;
    std::optional<std::int64_t> location_id;
    double amount = 0.0;
};
using BillExpenseShares = std::unordered_map<std::int64_t, std::vector<BillExpenseShare>>;

// The groups of every bill of `bill_ids` in three statements, whatever their
// number: by bill, in the order the one-bill reading gives them. A bill that
// is missing has the groups of its (absent) lines: none.
Result<BillExpenseShares> read_bill_expense_shares(db::Connection& conn, const std::vector<std::int64_t>& bill_ids);

// apportion_bill_payment_expenses over groups read before: the same sums in
// the same order.
void apportion_bill_payment_expenses(const std::vector<BillExpenseShare>& shares, double amount, double bill_total,
                                     AccountLocationTotals& totals);

}  // namespace qv::purchases
