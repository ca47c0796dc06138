// The W-2 figures of a tax year: the one source of W-2 boxes for the report,
// the electronic filing and the printed forms. Processed pay runs paid in the
// year, with the previous system's opening balances of that year merged in.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/payroll/w2_report.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll {

// Every employee paid in the year (processed runs by pay date) or carrying
// opening balances for it, by last then first name. Opening balances add to
// the boxes; box 3 is then held to the year's Social Security wage base less
// box 7. Each box is rounded to cents once, after the merge, and the totals
// are sums of the rounded boxes. The Social Security number is the stored one
// when it holds exactly nine digits (a sealed one is opened only with `key`
// given and holding the password), else the last four digits. Employer
// fields come from the company settings. Boxes 15 to 17 come as one line per
// state the employee was paid for (the paycheck's work state, else the
// employee's work state, else home state; opening balances in the employee's
// state), in the order first paid, lines of no wages and no tax left out;
// the company's one state employer ID goes on its own state's lines only
// (without a company state set, on every line when the year has one state),
// and the states of lines left without an ID are listed on the report.
// Boxes 18 to 20 come as one line per local tax withheld (above half a cent),
// by name. The flat boxes 16 and 17 hold the state lines' sums, 18 and 19
// the local taxes' sums rounded once; box 15 and box 20 the first line's
// state, ID and name.
// Everything is read in one read transaction; any failed read fails the call
// with the database error (no employee is ever left out silently). A year
// outside the tax tables' years is refused before anything is read: "Tax
// year must be from 2000 to 2100, ..." (util/field_checks); the same in
// build_w2_data_full_ssns.
Result<models::W2Report> build_w2_data(db::Database& db, std::int32_t tax_year, const crypto::SessionKey* key);

// The same figures for the filled forms and the wage file: each number in
// full wherever it can be read (as stored when not sealed, opened when sealed
// and `key` holds the password that opens it), none when missing or when it
// stays sealed. Such sealed numbers are counted so that callers which must
// print or file every number can refuse instead of leaving them out.
struct W2FullReport {
    models::W2Report report;
    std::int64_t sealed_unread = 0;  // employees whose number stayed sealed
};
Result<W2FullReport> build_w2_data_full_ssns(db::Database& db, std::int32_t tax_year,
                                             const crypto::SessionKey* key);

}  // namespace qv::payroll
