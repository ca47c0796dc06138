// The year-end wage filing commands (asynchronous): the W-2 report and its
// PDF, Copy B of the 1099-NEC forms, the state withholding certificate, the
// W-2 wage file (EFW2) saved and recorded, and the filings register. The
// services check the year and the state before anything is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/payroll_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/payroll_records.hpp"
#include "models/payroll/w2_report.hpp"
#include "models/payroll_tax/efw2.hpp"
#include "models/payroll_tax/filing.hpp"
#include "net/session_key.hpp"
#include "repositories/payroll_tax/filing_rows.hpp"
#include "services/documents/form_1099nec_pdf.hpp"
#include "services/documents/w2_pdf.hpp"
#include "services/payroll/state_certificate.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/payroll_tax/efw2_filing.hpp"
#include "util/dates.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

// Numbers in full where they can be read, null where they stay sealed: the
// W-2 form filler needs the whole number; screens show the last four.
Result<models::W2Report> get_w2_report(db::Database& db, net::SessionKey& key,
                                       lib::Arg<"taxYear", std::int32_t> year) {
    auto w2 = payroll::build_w2_data_full_ssns(db, *year, &key);
    if (!w2) return fail(w2.error());
    return std::move(w2->report);
}

// Every employee's copy, or with `employeeId` that employee's alone.
DocReply save_w2_pdf(db::Database& db, net::SessionKey& key, lib::Arg<"year", std::int32_t> year,
                     lib::Arg<"employeeId", std::optional<std::int64_t>> employee,
                     lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_w2_pdf(db, &key, *year, *employee); }, *path);
}

DocReply save_1099nec_pdf(db::Database& db, lib::Arg<"year", std::int32_t> year,
                          lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_1099nec_copy_b_pdf(db, *year); }, *path);
}

// Without a year: the current year of the local clock.
Result<models::StateCertificate> get_state_certificate(db::Database& db, lib::Arg<"state", std::string> state,
                                                       lib::Arg<"taxYear", std::optional<std::int32_t>> year) {
    const std::int32_t tax_year = year->value_or(static_cast<std::int32_t>(std::stoi(dates::local_today().substr(0, 4))));
    return payroll::describe_state_certificate(db, *state, tax_year);
}

Result<models::Efw2FileResult> save_efw2_file(db::Database& db, net::SessionKey& key,
                                              lib::Arg<"year", std::int32_t> year,
                                              lib::Arg<"options", models::Efw2Options> options,
                                              lib::Arg<"filePath", std::string> path) {
    return payroll_tax::save_efw2_file(db, *year, *options, &key, *path);
}

std::expected<std::vector<models::FilingRow>, std::string> get_filings(
    db::Database& db, lib::Arg<"formType", std::optional<std::string>> form_type) {
    return repo::list_filing_rows(db, *form_type);
}

std::expected<void, std::string> mark_filing_submitted(db::Database& db, lib::Arg<"filingId", std::int64_t> id) {
    return repo::mark_filing_row_submitted(db, *id);
}

}  // namespace

void register_wage_filing_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_w2_report", &get_w2_report);
    lib::add_command(r, "save_w2_pdf", &save_w2_pdf);
    lib::add_command(r, "save_1099nec_pdf", &save_1099nec_pdf);
    lib::add_command(r, "get_state_certificate", &get_state_certificate);
    lib::add_command(r, "save_efw2_file", &save_efw2_file);
    lib::add_command(r, "get_filings", &get_filings);
    lib::add_command(r, "mark_filing_submitted", &mark_filing_submitted);
}

}  // namespace qv::commands::payroll_tax_detail
