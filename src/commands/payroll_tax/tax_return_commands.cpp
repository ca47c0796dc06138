// The federal payroll return commands: the figures of Forms 941 (with
// Schedule B), 940 and 944/943, their prepared copies as PDF, the two
// hand-entered Form 941 adjustment lines, and whether the year's information
// returns must be filed electronically. The services check the year (and
// the quarter) before anything is read or written.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/documents/pdf_replies.hpp"
#include "commands/payroll_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/tax_liability.hpp"
#include "models/payroll_tax/efile_mandate.hpp"
#include "models/payroll_tax/tax_returns.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll_tax/efile_mandate.hpp"
#include "services/payroll_tax/form_940.hpp"
#include "services/payroll_tax/form_941.hpp"
#include "services/payroll_tax/form_941_adjustments.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

using Year = lib::Arg<"year", std::int32_t>;
using Quarter = lib::Arg<"quarter", std::int32_t>;
using FilePath = lib::Arg<"filePath", std::string>;

// The figures are for a single quarter, so both numbers are needed; the annual forms below take
// the year alone.
Result<models::Form941Figures> get_form_941(db::Database& db, Year year, Quarter quarter) {
    return payroll_tax::compute_form_941(db, *year, *quarter);
}

// Replies with the same figures type as Form 941 but for a full year. No form name is taken, so
// the figures do not depend on which of the two annual forms is meant; only the PDF command asks
// for it.
Result<models::Form941Figures> get_form_94x(db::Database& db, Year year) {
    return payroll::compute_form_94x(db, *year);
}

Result<models::Form940Figures> get_form_940(db::Database& db, Year year) {
    return payroll_tax::compute_form_940(db, *year);
}

// The builder is passed as a lambda, so save_built_pdf receives the work to do and not a finished
// document. The lambda captures this function's parameters by reference and must not be kept after
// the call returns.
DocReply save_form_941_pdf(db::Database& db, Year year, Quarter quarter, FilePath path) {
    return save_built_pdf([&] { return documents::build_form_941_pdf(db, *year, *quarter); }, *path);
}

DocReply save_form_940_pdf(db::Database& db, Year year, FilePath path) {
    return save_built_pdf([&] { return documents::build_form_940_pdf(db, *year); }, *path);
}

// The form name is needed here, unlike in get_form_94x, because the printed copy has to be one
// particular form. It is passed on as received.
DocReply save_form_94x_pdf(db::Database& db, Year year, lib::Arg<"formName", std::string> form_name, FilePath path) {
    return save_built_pdf([&] { return documents::build_form_94x_pdf(db, *year, *form_name); }, *path);
}

// The two amounts are both doubles, so the order in the service call matters: swapping them would
// compile and store each under the other line. The note may be null, while the amounts have no
// null form.
Status set_941_adjustments(db::Database& db, Year year, Quarter quarter, lib::Arg<"sickPay", double> sick_pay,
                           lib::Arg<"tipsGtl", double> tips_gtl,
                           lib::Arg<"note", std::optional<std::string>> note) {
    return payroll_tax::store_941_adjustments(db, *year, *quarter, *sick_pay, *tips_gtl, *note);
}

// The reply is not optional, so success always carries an adjustments object for the quarter.
Result<models::Form941Adjustments> get_941_adjustments(db::Database& db, Year year, Quarter quarter) {
    return payroll_tax::load_941_adjustments(db, *year, *quarter);
}

// The argument is called "taxYear" here, so the Year alias, which binds "year", does not fit.
// Using the alias would change the name callers have to send.
Result<models::EfileMandateStatus> get_efile_mandate_status(db::Database& db,
                                                            lib::Arg<"taxYear", std::int32_t> year) {
    return payroll_tax::compute_efile_mandate(db, *year);
}

}  // namespace

// The PDF commands have their own reply type, DocReply, and are registered in the same way as
// those answering Result or Status.
void register_tax_return_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_form_941", &get_form_941);
    lib::add_command(r, "get_form_94x", &get_form_94x);
    lib::add_command(r, "get_form_940", &get_form_940);
    lib::add_command(r, "save_form_941_pdf", &save_form_941_pdf);
    lib::add_command(r, "save_form_940_pdf", &save_form_940_pdf);
    lib::add_command(r, "save_form_94x_pdf", &save_form_94x_pdf);
    lib::add_command(r, "set_941_adjustments", &set_941_adjustments);
    lib::add_command(r, "get_941_adjustments", &get_941_adjustments);
    lib::add_command(r, "get_efile_mandate_status", &get_efile_mandate_status);
}

}  // namespace qv::commands::payroll_tax_detail
