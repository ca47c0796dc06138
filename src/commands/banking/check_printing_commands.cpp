// Check printing commands: the alignment settings and their test page, a
// single check, the register checks waiting to print and a printed batch,
// and the checks of vendor payments. Every PDF goes to the user's file
// through a temporary file beside it, renamed onto it, so a failed write
// leaves an existing file whole; the save answers as every document's does
// (commands/documents/pdf_replies.hpp), naming the letters no installed font
// could draw.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "commands/documents/pdf_replies.hpp"
#include "db/connection.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/check_printing.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/banking/register_check_printing.hpp"
#include "services/banking/register_view.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/purchases/vendor_check_printing.hpp"

namespace qv::commands::banking_detail {

namespace {

Result<models::CheckAlignment> get_check_alignment(db::Database& db) { return banking::load_check_alignment(db); }

Result<models::CheckAlignment> save_check_alignment(db::Database& db,
                                                    lib::Arg<"alignment", models::CheckAlignment> alignment) {
    return banking::store_check_alignment(db, *alignment);
}

DocReply save_check_alignment_test_pdf(db::Database& db, lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_check_alignment_test_pdf(db); }, *path,
                          "Failed to save the test page: ");
}

DocReply save_check_pdf(db::Database& db, lib::Arg<"payee", std::string> payee,
                              lib::Arg<"payeeAddress", std::optional<std::string>> address,
                              lib::Arg<"amount", double> amount, lib::Arg<"date", std::string> date,
                              lib::Arg<"memo", std::string> memo, lib::Arg<"checkNumber", std::string> number,
                              lib::Arg<"filePath", std::string> path) {
    return save_built_pdf(
        [&] { return documents::build_check_pdf(db, *payee, *address, *amount, *date, *memo, *number); }, *path,
        "Failed to save check PDF: ");
}

Result<std::vector<std::int64_t>> get_register_checks_to_print(db::Database& db,
                                                               lib::Arg<"bankAccountId", std::int64_t> id) {
    return banking::list_register_checks_to_print(db, *id);
}

// Both check prints take `recordPrinted` (missing = true): numbers and marks
// stay only once the file was written, and with false only the file is
// written (checks sent to a printer are recorded by a second call once they
// printed; documents::run_check_print).
Result<models::RegisterChecksPrinted> print_register_checks(
    db::Database& db, lib::Arg<"request", models::PrintRegisterChecks> request,
    lib::Arg<"filePath", std::string> path, lib::Arg<"recordPrinted", std::optional<bool>> record) {
    const documents::MissingLetters missing;
    auto printed = banking::print_register_checks_to_file(db, *request, *path, record->value_or(true));
    if (!printed) return fail(printed.error());
    return models::RegisterChecksPrinted{std::move(*printed), missing_letters_of(missing)};
}

DocReply save_vendor_checks_pdf(db::Database& db, lib::Arg<"ids", std::vector<std::int64_t>> ids,
                                lib::Arg<"filePath", std::string> path,
                                lib::Arg<"recordPrinted", std::optional<bool>> record) {
    return printed_pdf([&] { return purchases::print_vendor_checks_to_file(db, *ids, *path, record->value_or(true)); });
}

}  // namespace

void register_check_printing_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_check_alignment", &get_check_alignment);
    lib::add_command(r, "save_check_alignment", &save_check_alignment);
    lib::add_command(r, "save_check_alignment_test_pdf", &save_check_alignment_test_pdf);
    lib::add_command(r, "save_check_pdf", &save_check_pdf);
    lib::add_command(r, "get_register_checks_to_print", &get_register_checks_to_print);
    lib::add_command(r, "print_register_checks", &print_register_checks);
    lib::add_command(r, "save_vendor_checks_pdf", &save_vendor_checks_pdf);
}

}  // namespace qv::commands::banking_detail
