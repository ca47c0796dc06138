/*
 * Turns register totals held in whole cents into the dollar figures of the count line, and binds
 * that line to its JSON keys.
 */
#include "models/banking/register_count_line.hpp"

#include "json/record.hpp"
#include "models/banking/register_query.hpp"
#include "util/money.hpp"

namespace qv::models {

QV_JSON_RECORD(RegisterCountLine,
               field("lines", &Self::lines),
               field("payments", &Self::payments, money),
               field("deposits", &Self::deposits, money),
               field("entries", &Self::entries));

RegisterCountLine register_count_line_of(const RegisterTotals& totals, std::int64_t entries) {
    // Members are filled by position, and payments and deposits are both doubles, so swapping them
    // would still compile. 12550 payment cents become 125.5 dollars.
    return RegisterCountLine{totals.lines, from_cents(totals.payment_cents), from_cents(totals.deposit_cents), entries};
}

}  // namespace qv::models
