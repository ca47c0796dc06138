// The check documents, one three-part US Letter page per check (the face on
// top, two vouchers below): register checks with their split stubs, a single
// check given field by field, vendor checks with the bills they pay, and the
// alignment test page. Every builder reads the company settings first (a
// failure is returned before anything is drawn) and gives the PDF bytes, or
// the validation error "Failed to save PDF: {}" when writing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "services/documents/pdf_writer.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CompanySettings;
struct RegisterEntryDetail;
}  // namespace qv::models

namespace qv::documents {

using CheckPdfBytes = std::vector<std::uint8_t>;

// "Checks": one page per entry, in order (one empty page for none). The face
// prints the entry's date as "%m/%d/%Y", the stubs as stored; the address is
// the entry's payee_address, else its vendor's. Stubs list the splits (13
// lines and "{n} more lines" with their sum from 15 lines on), or one line of
// category, memo and amount. Alignment and labels as stored.
Result<CheckPdfBytes> build_register_checks_pdf(db::Database& db,
                                                const std::vector<models::RegisterEntryDetail>& entries);

// The voucher of a single check with its top line at `top_mm`: payee and
// company, "Check No. {n}", the date as "%m/%d/%Y", "Memo: {memo}" (9 pt)
// when there is one, and "Check amount" with format_money (no grouping).
void draw_check_voucher(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                        double amount, float top_mm, const std::string& payee, const std::string& date,
                        const std::string& memo, const std::string& check_number);

// "Check {number}": one page with the face and two vouchers. Refused before
// anything else when the amount is not finite, above zero and below one
// trillion dollars: "The check amount must be more than zero and less than
// one trillion dollars." (validation).
Result<CheckPdfBytes> build_check_pdf(db::Database& db, const std::string& payee,
                                      const std::optional<std::string>& payee_address, double amount,
                                      const std::string& date, const std::string& memo,
                                      const std::string& check_number);

// "Check alignment test": the perforation guides and notes unshifted, then a
// sample check (1234.56 to "Sample Payee", today, "0000") drawn shifted as
// stored. An unreadable alignment is an error here.
Result<CheckPdfBytes> build_check_alignment_test_pdf(db::Database& db);

// "Vendor checks": one page per vendor payment id, in order (one blank page
// for none): the face to the vendor with its address, the memo (the
// payment's, else the bills' references "A, B, C and 2 more"), and two bill
// vouchers (14 rows and "{n} more bills" from 16 bills on). Refused: an
// unknown payment ("Bill payment {id} not found"), "{number} was voided, so
// it can't be printed.", "{number} wasn't paid by a numbered check, so
// there's no check to print." (business rule), an amount outside (0, 1e12)
// ("{number} must be for more than zero and less than one trillion
// dollars."), the vendor's loading error.
Result<CheckPdfBytes> build_vendor_checks_pdf(db::Database& db, const std::vector<std::int64_t>& ids);

// Sets printed_at = now on each payment, in one transaction (joining the
// caller's): a failure marks none.
Status mark_vendor_payments_printed(db::Database& db, const std::vector<std::int64_t>& ids);

// True for a finite amount above zero and below one trillion dollars, the
// range the words line can spell.
bool check_amount_printable(double amount);

}  // namespace qv::documents
