// The host's W-2 and wage filing commands: the W-2 figures, the W-2 forms as
// a PDF, the EFW2 wage file, and the filings register. Full Social Security
// numbers leave the host only for a user who may change payroll (the PDF and
// the e-file are write commands), only when the host can unseal what it
// stores, and each such export leaves an EXPORT row in the audit log. The
// e-file's `filings` row is written before the file is answered; nothing is
// written on the host's disk.
//
// get_w2_report without `full_ssns` never unseals: every number it answers is
// reduced to its last four digits, and one the host keeps sealed is null,
// whether or not the host was unlocked.
#include <cstdint>
#include <string>

#include "boundary/host_key.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "boundary/bookkeeping.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/w2_report.hpp"
#include "models/payroll_tax/efw2.hpp"
#include "models/payroll_tax/filing.hpp"
#include "repositories/payroll_tax/filing_rows.hpp"
#include "services/audit/row_audit.hpp"
#include "services/crypto/session_key.hpp"
#include "services/documents/w2_pdf.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/payroll_tax/efw2_file.hpp"
#include "services/payroll_tax/efw2_filing.hpp"

namespace qv::boundary {

struct RemoteW2ReportArgs {
    std::int32_t tax_year = 0;  // required
    bool full_ssns = false;     // defaulted
};
QV_JSON_RECORD_DECLARE(RemoteW2ReportArgs);
QV_JSON_RECORD_NAMED(RemoteW2ReportArgs, "W2ReportArgs", field("tax_year", &Self::tax_year),
                     field("full_ssns", &Self::full_ssns, defaulted));

struct RemoteEfw2Args {
    std::int32_t year = 0;                 // required
    models::Efw2Options options;           // required; passed to the writer unchanged
    std::optional<std::string> file_name;  // blank or absent: "W2REPORT-{year}.txt"
};
QV_JSON_RECORD_DECLARE(RemoteEfw2Args);
QV_JSON_RECORD_NAMED(RemoteEfw2Args, "Efw2Args", field("year", &Self::year), field("options", &Self::options),
                     field("file_name", &Self::file_name, defaulted));

// get_filings; `args` null or without the key lists every kind.
struct RemoteFilingsArgs {
    std::optional<std::string> form_type;
};
QV_JSON_RECORD_DECLARE(RemoteFilingsArgs);
QV_JSON_RECORD_NAMED(RemoteFilingsArgs, "FilingsArgs", field("form_type", &Self::form_type, defaulted));

namespace {

constexpr std::string_view kFullSsnRefusal =
    "Filling in W-2s takes the employees' Social Security numbers, so it's for people who can change payroll.";

// The last four of a readable nine-digit number; none for anything else (the
// report's stand-in for a number it could not open).
std::optional<std::string> w2_last_four(const std::optional<std::string>& ssn) {
    if (!ssn) return std::nullopt;
    std::string digits;
    for (char c : *ssn)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() != 9) return std::nullopt;
    return digits.substr(5);
}

bool may_change_payroll(const SessionActor& actor) {
    return actor.is_local || has_area(actor.write_areas, Area::Payroll);
}

RemoteResult remote_get_w2_report(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteW2ReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (!a->full_ssns) {
        auto report = remote(payroll::build_w2_data(db, a->tax_year, nullptr));
        if (!report) return std::unexpected(std::move(report.error()));
        for (auto& e : report->employees) e.employee_ssn = w2_last_four(e.employee_ssn);
        return record_result(*report);
    }
    if (!may_change_payroll(actor)) return std::unexpected(static_boundary_error(codes::kNotPermitted, kFullSsnRefusal));
    auto key = require_readable_sealed_values(db, kSealedSsnQuery, kSsnSecret);
    if (!key) return std::unexpected(std::move(key.error()));
    auto report = remote(payroll::build_w2_data(db, a->tax_year, key->get()));
    if (!report) return std::unexpected(std::move(report.error()));
    (void)ledger::audit_export(db, "w2", a->tax_year,
                               std::to_string(report->employees.size()) + " W-2 forms for " +
                                   std::to_string(a->tax_year) + ", with Social Security numbers");
    return record_result(*report);
}

// Printing the copies is reading payroll: a reader's show each number as its
// last four, as the employees' copies may; a payroll writer's in full.
RemoteResult remote_render_w2_pdf(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::W2CopiesArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const std::string copies_of = a->employee_id ? "The W-2 of employee " + std::to_string(*a->employee_id) + " for "
                                                 : std::string("W-2s for ");
    if (!may_change_payroll(actor)) {
        auto copies = remote(documents::build_w2_pdf_last_four(db, a->year, a->employee_id));
        if (!copies) return std::unexpected(std::move(copies.error()));
        (void)ledger::audit_export(db, "w2", a->year,
                                   copies_of + std::to_string(a->year) +
                                       " as a PDF, with the last four of Social Security numbers");
        return pdf_result_json(*copies);
    }
    auto key = require_readable_sealed_values(db, kSealedSsnQuery, kSsnSecret);
    if (!key) return std::unexpected(std::move(key.error()));
    auto pdf = remote(documents::build_w2_pdf(db, key->get(), a->year, a->employee_id));
    if (!pdf) return std::unexpected(std::move(pdf.error()));
    (void)ledger::audit_export(db, "w2", a->year,
                               copies_of + std::to_string(a->year) + " as a PDF, with Social Security numbers");
    return pdf_result_json(*pdf);
}

bool w2_name_given(const std::optional<std::string>& name) {
    if (!name) return false;
    for (char c : *name)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return true;
    return false;
}

RemoteResult remote_render_efw2_file(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteEfw2Args>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto key = require_readable_sealed_values(db, kSealedSsnQuery, kSsnSecret);
    if (!key) return std::unexpected(std::move(key.error()));
    auto made = remote(payroll_tax::write_efw2_file(db, a->year, a->options, key->get()));
    if (!made) return std::unexpected(std::move(made.error()));
    const std::string name = w2_name_given(a->file_name) ? *a->file_name
                                                         : "W2REPORT-" + std::to_string(a->year) + ".txt";
    auto filing = remote(payroll_tax::record_efw2_filing(db, a->year, name, made->text, made->total_wages,
                                                         made->warnings, made->employee_count));
    if (!filing) return std::unexpected(std::move(filing.error()));
    (void)ledger::audit_export(db, "filings", filing->filing_id,
                               "W-2 e-file for " + std::to_string(a->year) + ", with Social Security numbers");
    json::Value out = json::Value::object();
    out.set("file", bytes_result(std::span(reinterpret_cast<const std::uint8_t*>(made->text.data()), made->text.size())));
    out.set("result", record_result(*filing));
    return out;
}

// The filings services answer a plain database text: `internal`, no prefix.
RemoteResult remote_get_filings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteFilingsArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = repo::list_filing_rows(db, a->form_type);
    if (!rows) return std::unexpected(boundary_error(std::string(codes::kInternal), rows.error()));
    return record_result(*rows);
}

RemoteResult remote_mark_filing_submitted(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FilingArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = repo::mark_filing_row_submitted(db, a->filing_id); !r)
        return std::unexpected(boundary_error(std::string(codes::kInternal), r.error()));
    record_remote_change(actor, db, "filings", a->filing_id);
    return json::Value();
}

}  // namespace

void register_w2_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_w2_report", &remote_get_w2_report);
    binder.bind("render_w2_pdf", &remote_render_w2_pdf);
    binder.bind("render_efw2_file", &remote_render_efw2_file);
    binder.bind("get_filings", &remote_get_filings);
    binder.bind("mark_filing_submitted", &remote_mark_filing_submitted);
}

}  // namespace qv::boundary
