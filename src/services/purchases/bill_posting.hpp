// A bill's journal entry: how it is built from the bill, posted through the
// ledger's one posting function, and compared with the entry already posted.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Bill;
struct JournalEntry;
}  // namespace qv::models

namespace qv::purchases {

// The entry of a bill that has an id and a resolved exchange rate: number
// "JE-" + 8 characters, dated bill_date, "Bill {n} - {vendor name}", source
// ("bill", id), posted. Lines, in home currency at the bill's rate, each
// rounded to cents:
//   1. a debit per bill line whose |line_total| is 0.005 or more, to its
//      account, class and location, "Bill {n} - {line description}";
//   2. "Bill {n} - tax/other": total less the sum of those line totals when
//      that differs by more than 0.005, on the first line's account, class and
//      location (Accounts Payable without a line);
//   3. the credit of the total to Accounts Payable ("2000"),
//      "Bill {n} - Accounts Payable".
// Rounding each line by itself can leave the debits a cent or more away from
// the credit (foreign currency, sub-cent line totals): the difference is put
// on the tax/other line (added when step 2 made none), so the entry always
// balances to the cent. Refuses a rate that is not a positive finite number
// ("Bill {n} has no usable exchange rate ({rate}), so it cannot be posted.")
// and a missing Accounts Payable account. Call it inside the posting's
// transaction: resolving "2000" may reactivate that account.
Result<models::JournalEntry> build_bill_entry(db::Database& db, const models::Bill& bill);

// build_bill_entry, then the ledger's post_journal_entry (closed-period guard
// "a bill"); gives the new entry's id. Does not link it to the bill.
Result<std::int64_t> post_built_entry(db::Database& db, const models::Bill& bill);

// Whether two entries post the same: equal date text and the same multiset of
// (account, debit cents, credit cents, class, location) keys; descriptions,
// number and line order do not count.
bool same_bill_posting(const models::JournalEntry& a, const models::JournalEntry& b);

}  // namespace qv::purchases
