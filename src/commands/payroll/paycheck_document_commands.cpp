// Printed paychecks and pay statements: printing the chosen paychecks of a
// processed run to one PDF, a printed paycheck saved or previewed again from
// its stored copy, the pay statement saved, answered as bytes or e-mailed.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/email/email_send.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "net/session_key.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/email/email_settings_service.hpp"
#include "services/email/pay_stub_email.hpp"
#include "services/payroll/paycheck_service.hpp"

namespace qv::commands::payroll_detail {

namespace {

Result<models::PaychecksPrinted> print_paychecks(db::Database& db,
                                                 lib::Arg<"request", models::PrintPaychecksRequest> request,
                                                 lib::Arg<"filePath", std::string> path,
                                                 lib::Arg<"recordPrinted", std::optional<bool>> record) {
    // Must be set up before the printing starts, as it is read afterwards to tell which letters
    // the PDF lacked. It looks unused until the reply, but moving it below the call would miss
    // them.
    const documents::MissingLetters missing;
    // Paychecks are recorded as printed unless the caller says otherwise: null and true both give
    // true, and only false turns it off.
    auto printed = payroll::print_paychecks_to_file(db, *request, *path, record->value_or(true));
    if (!printed) return fail(printed.error());
    // The printed result is moved into the reply, so it can't be used after this line.
    return models::PaychecksPrinted{std::move(*printed), missing_letters_of(missing)};
}

// A stored copy, handed on as it was printed, names the letters it was
// printed without.
Result<std::vector<std::uint8_t>> handed_on(payroll::PaycheckCopy& copy) {
    // Noted at the time of handing on, since no drawing takes place that would note them for a
    // stored copy.
    documents::note_missing_letters(copy.missing_letters);
    // Moves the bytes out and leaves the copy's other fields alone, so a copy can be handed on
    // only once.
    return std::move(copy.pdf);
}

DocReply save_paycheck_pdf(db::Database& db, lib::Arg<"payRunId", std::int64_t> run,
                           lib::Arg<"employeeId", std::int64_t> employee, lib::Arg<"filePath", std::string> path) {
    // Fetched before the save helper is called, so a paycheck that can't be loaded ends the
    // command before the target path is touched.
    auto copy = payroll::paycheck_pdf_bytes(db, *run, *employee);
    if (!copy) return std::unexpected(format_app_error(copy.error()));
    // The lambda holds the copy by reference, which works because the copy is a local that
    // outlives the call. Wrapping it this way lets the letters be noted while the helper runs.
    return save_built_pdf([&] { return handed_on(*copy); }, *path);
}

DocReply preview_paycheck_pdf(db::Database& db, lib::Arg<"payRunId", std::int64_t> run,
                              lib::Arg<"employeeId", std::int64_t> employee) {
    auto copy = payroll::paycheck_pdf_bytes(db, *run, *employee);
    if (!copy) return std::unexpected(format_app_error(copy.error()));
    // The title is taken from the check number, which the lambda leaves in place because it moves
    // only the PDF bytes. Check number 1042 gives "Paycheck-1042".
    return preview_built_pdf([&] { return handed_on(*copy); }, "Paycheck-" + copy->check_number);
}

DocReply save_pay_stub_pdf(db::Database& db, lib::Arg<"payRunId", std::int64_t> run,
                           lib::Arg<"employeeId", std::int64_t> employee, lib::Arg<"filePath", std::string> path) {
    // A pay statement is built from the database inside the lambda, unlike a paycheck, which comes
    // from its stored copy. A build error is therefore passed on by the helper, with no test here.
    return save_built_pdf([&] { return documents::build_pay_stub_pdf(db, *run, *employee); }, *path);
}

// [37, 80, 68, 70, ...]: one number per byte.
Result<std::vector<std::uint8_t>> generate_pay_stub_pdf(db::Database& db, lib::Arg<"payRunId", std::int64_t> run,
                                                        lib::Arg<"employeeId", std::int64_t> employee) {
    // The same builder as for saving, but its bytes are answered directly, with no file path and
    // no helper between.
    return documents::build_pay_stub_pdf(db, *run, *employee);
}

Result<models::EmailSendResult> email_pay_stub(db::Database& db, net::SessionKey& key,
                                               lib::Arg<"payRunId", std::int64_t> run,
                                               lib::Arg<"employeeId", std::int64_t> employee) {
    // Loaded first, so that a failure in the settings ends the command before any sending is
    // tried. The session key is needed for this step only.
    auto settings = email::email_settings_for_sending(db, key);
    if (!settings) return fail(settings.error());
    // The settings are passed in, so the sending service gets them ready to use and isn't given
    // the key.
    return email::send_pay_stub_email(db, *run, *employee, *settings);
}

}  // namespace

// Paycheck and pay statement commands differ by little in their names: the first pair serves the
// stored check, the "pay_stub" ones the statement built on demand.
void register_paycheck_document_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "print_paychecks", &print_paychecks);
    lib::add_command(r, "save_paycheck_pdf", &save_paycheck_pdf);
    lib::add_command(r, "preview_paycheck_pdf", &preview_paycheck_pdf);
    lib::add_command(r, "save_pay_stub_pdf", &save_pay_stub_pdf);
    lib::add_command(r, "generate_pay_stub_pdf", &generate_pay_stub_pdf);
    lib::add_command(r, "email_pay_stub", &email_pay_stub);
}

}  // namespace qv::commands::payroll_detail
