// The deposit slip: an A4 list of what went into one bank deposit, its fees
// and total, with lines to sign.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "models/banking/deposit.hpp"
#include "services/banking/deposits.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// "Deposit {number}": the company header, "DEPOSIT SLIP", date, account and
// item count, the items (heading repeated after a page break; a long payer
// cut to its first line), "{n} item(s)", with fees "Items total:" and one
// "Less: {memo | account | Fee}" line each, "Total deposit:" and the two
// signature lines. Reads the company settings (its error is returned). Page
// footers from two pages on.
Result<std::vector<std::uint8_t>> compose_deposit_slip_pdf(db::Database& db, const models::Deposit& deposit);

// load_deposit (its error is returned), then the slip.
inline Result<std::vector<std::uint8_t>> build_deposit_slip_pdf(db::Database& db, std::int64_t deposit_id) {
    auto deposit = banking::load_deposit(db, deposit_id);
    if (!deposit) return fail(deposit.error());
    return compose_deposit_slip_pdf(db, *deposit);
}

}  // namespace qv::documents
