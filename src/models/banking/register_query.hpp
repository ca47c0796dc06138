// What the register screen asks of a bank account's register beyond a page
// of its newest lines: a search, a date range, a kind of line, and another
// order. Every field may be left off; all left off is the register itself.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct RegisterQuery {
    // Text found in the reference, payee, memo, category, description or
    // party name (ASCII case ignored), or an amount within half a cent of
    // the line's payment or deposit ("$1,250.00" reads as 1250).
    std::string search;
    std::string from;          // "YYYY-MM-DD", inclusive; "" for no bound
    std::string to;            // "YYYY-MM-DD", inclusive; "" for no bound
    // "all", "payments", "deposits", "checks", "uncleared", "to_print", or
    // "written" (checks and withdrawals typed into the register); any other
    // text is refused.
    std::string show = "all";
    // "date" (the register's order), "num", "payee", "memo", "category",
    // "payment" or "deposit"; "asc" or "desc".
    std::string sort = "date";
    std::string dir = "desc";
};
QV_JSON_RECORD_DECLARE(RegisterQuery);

// What every line a query matches adds up to, whatever page is shown: how
// many lines, and the payments and deposits of those not voided, added up
// exactly and rounded to cents once (as the register's balances are).
struct RegisterTotals {
    std::int64_t lines = 0;
    std::int64_t payment_cents = 0;
    std::int64_t deposit_cents = 0;
};

}  // namespace qv::models
