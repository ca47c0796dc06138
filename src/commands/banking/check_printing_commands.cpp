// Check printing commands: the alignment settings and their test page, a
// single check, the register checks waiting to print and a printed batch,
// and the checks of vendor payments. Every PDF goes to the user's file
// through a temporary file beside it, renamed onto it, so a failed write
// leaves an existing file whole.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "db/connection.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/check_printing.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/banking/register_check_printing.hpp"
#include "services/banking/register_view.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/pdf_files.hpp"
#include "services/purchases/vendor_check_printing.hpp"

namespace qv::commands::banking_detail {

namespace {

using CheckFileReply = std::expected<void, std::string>;

// Builder failures answer the service error's text; write failures
// `write_failure` followed by the system's text.
CheckFileReply write_check_file(Result<documents::CheckPdfBytes> built, const std::string& path,
                                std::string_view write_failure) {
    if (!built) return std::unexpected(format_app_error(built.error()));
    if (auto w = documents::write_file_replacing(path, *built); !w) {
        return std::unexpected(std::string(write_failure) + w.error());
    }
    return {};
}

Result<models::CheckAlignment> get_check_alignment(db::Database& db) { return banking::load_check_alignment(db); }

Result<models::CheckAlignment> save_check_alignment(db::Database& db,
                                                    lib::Arg<"alignment", models::CheckAlignment> alignment) {
    return banking::store_check_alignment(db, *alignment);
}

CheckFileReply save_check_alignment_test_pdf(db::Database& db, lib::Arg<"filePath", std::string> path) {
    return write_check_file(documents::build_check_alignment_test_pdf(db), *path, "Failed to save the test page: ");
}

CheckFileReply save_check_pdf(db::Database& db, lib::Arg<"payee", std::string> payee,
                              lib::Arg<"payeeAddress", std::optional<std::string>> address,
                              lib::Arg<"amount", double> amount, lib::Arg<"date", std::string> date,
                              lib::Arg<"memo", std::string> memo, lib::Arg<"checkNumber", std::string> number,
                              lib::Arg<"filePath", std::string> path) {
    return write_check_file(documents::build_check_pdf(db, *payee, *address, *amount, *date, *memo, *number), *path,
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
Result<std::vector<models::PrintedRegisterCheck>> print_register_checks(
    db::Database& db, lib::Arg<"request", models::PrintRegisterChecks> request,
    lib::Arg<"filePath", std::string> path, lib::Arg<"recordPrinted", std::optional<bool>> record) {
    return banking::print_register_checks_to_file(db, *request, *path, record->value_or(true));
}

Status save_vendor_checks_pdf(db::Database& db, lib::Arg<"ids", std::vector<std::int64_t>> ids,
                              lib::Arg<"filePath", std::string> path,
                              lib::Arg<"recordPrinted", std::optional<bool>> record) {
    return purchases::print_vendor_checks_to_file(db, *ids, *path, record->value_or(true));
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
