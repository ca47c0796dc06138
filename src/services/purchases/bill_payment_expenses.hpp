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

}  // namespace qv::purchases
