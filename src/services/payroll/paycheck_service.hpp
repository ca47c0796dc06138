// Paychecks after a run is processed: numbering them from a bank account's
// checks and printing them (each numbered paycheck's net pay moved onto a
// check line of its own), the stored copy of every printed page, and the
// reissue of a lost check under a new number for the same pay. Checks run
// before the transaction; every write of one call runs in one
// db::with_transaction (joining a caller's), so a failure leaves nothing
// numbered, moved or stored. A failed audit insert is only reported.
//
// Check numbers are texts of 1 to 12 ASCII digits that keep their leading
// zeros; one number is used once on one bank account, whichever kind of
// check (paycheck, reissued paycheck, bill payment, register check) holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "models/payroll/payroll_requests.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Numbers (where needed) and marks printed the chosen paychecks of a
// processed, posted run, in the request's order (a repeated employee once).
// A paycheck without a number, or every one with `renumber`, takes the next
// number from `first_check_number`, padded to its width.
Result<std::vector<models::PrintedPaycheck>> assign_paycheck_numbers(db::Database& db,
                                                                     const models::PrintPaychecksRequest& request);

// Numbering, the pages, the stored copies and the file write as one
// transaction: a failed write ("Failed to save PDF: {error}") keeps none of it.
// Without `record` the file is written and the rest rolled back (the pages
// sent to a printer first, recorded by a second call once they printed; the
// rule of every check print, documents::run_check_print). The pages are laid
// out with the connection lock let go, between a first numbering whose
// changes are undone and the transaction that keeps them; where the books
// changed in between, that transaction lays them out again, so the kept
// numbers and copies are always the delivered ones. Called inside a caller's
// transaction, all of it runs under the caller's lock.
Result<std::vector<models::PrintedPaycheck>> print_paychecks_to_file(db::Database& db,
                                                                     const models::PrintPaychecksRequest& request,
                                                                     const std::string& file_path,
                                                                     bool record = true);

// The same without the file: the printed paychecks and the PDF bytes.
Result<std::pair<std::vector<models::PrintedPaycheck>, std::vector<std::uint8_t>>> print_paychecks_to_bytes(
    db::Database& db, const models::PrintPaychecksRequest& request, bool record = true);

// One stored copy per employee just printed (in order), each laid out alone
// and stored with the number the paycheck carries now and the letters it
// could not draw. Inside the print's transaction.
Status store_paycheck_copies(db::Database& db, std::int64_t pay_run_id, const std::vector<std::int64_t>& employee_ids);

// A printed paycheck's document: the number it carries, the PDF, and the
// letters no installed font could draw on it (UTF-8, separated by spaces;
// empty when every letter was drawn), as noted when it was laid out.
struct PaycheckCopy {
    std::string check_number;
    std::vector<std::uint8_t> pdf;
    std::string missing_letters;
};

// The paycheck's check number and the newest stored copy unchanged (with the
// letters stored beside it), else a fresh rendering that is not stored. No
// paycheck: not found "That employee isn't paid on this run."; no number:
// business rule "This paycheck hasn't been printed, so there's no check to
// show."
Result<PaycheckCopy> paycheck_pdf_bytes(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id);

// The same, keeping the fresh rendering as the paycheck's stored copy when
// it had none: the look-up and the insert run in one db::with_transaction
// (joining a caller's), so of two first calls at once one stores the copy
// and the other answers it; both answer the same bytes.
Result<PaycheckCopy> paycheck_pdf_bytes_kept(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id);

// Replaces a printed paycheck's check that has not cleared by a new number on
// the same bank account, dated on or after the pay date: a two-line entry on
// the check's account takes the old check back and pays the new one; the
// paycheck carries the new number and line and counts as not yet printed.
Result<models::PrintedPaycheck> record_paycheck_reissue(db::Database& db, const models::ReissuePaycheck& request);

// The reissues of the run's paychecks, oldest first.
Result<std::vector<models::PaycheckReissue>> list_paycheck_reissues(db::Database& db, std::int64_t pay_run_id);

// True for 1 to 12 characters, all ASCII digits.
bool is_check_number_text(std::string_view text);

// Whether a bill payment by "check" (its reference trimmed) or a register
// check (its number trimmed) of the bank account already carries `number`.
Result<bool> number_on_other_checks(db::Database& db, std::int64_t bank_account_id, std::string_view number);

}  // namespace qv::payroll
