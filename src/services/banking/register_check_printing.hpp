// Printing a batch of register checks: checking the chosen entries, giving
// the unnumbered ones the next numbers in turn, marking them printed, and
// writing their PDF to the user's file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct PrintRegisterChecks;
struct PrintedRegisterCheck;
struct RegisterEntryDetail;
}  // namespace qv::models

namespace qv::banking {

// Validation refusals, all before anything changes, in this order:
// "Choose the checks to print."; per entry (load_register_entry's own
// refusals first; {label} "Check #{n}" or "A check") "Only checks print; this
// entry isn't a check.", "{label} was voided, so it can't be printed.",
// "{label} was written on another account.", "{label} must be for more than
// zero and less than one trillion dollars.". The running number is the
// trimmed first_number, else next_check_number, else "1001". Then, in one
// transaction (joining the caller's) and holding the connection lock: each
// unnumbered check gets the running number ("Check #{n} has already been
// written on this account. Start from a different number.", "{n} isn't a
// number to count on from."), which then grows keeping its width (0998, 0999,
// 1000); every check is marked printed (printed_at now, to_print off). Gives
// the entries as stored afterwards, in the order asked.
Result<std::vector<models::RegisterEntryDetail>> render_register_checks(db::Database& db,
                                                                        const models::PrintRegisterChecks& request);

// render_register_checks and build_register_checks_pdf, the PDF and each
// check with its number in printing order, under the rule of check prints
// (documents::run_check_print): numbers and marks are kept only with
// `record`.
Result<std::pair<std::vector<models::PrintedRegisterCheck>, std::vector<std::uint8_t>>> print_register_checks(
    db::Database& db, const models::PrintRegisterChecks& request, bool record);

// The same with the PDF written to `file_path` before anything is kept
// ("Failed to save PDF: {}" validation; an existing file stays whole).
Result<std::vector<models::PrintedRegisterCheck>> print_register_checks_to_file(
    db::Database& db, const models::PrintRegisterChecks& request, const std::string& file_path, bool record = true);

}  // namespace qv::banking
