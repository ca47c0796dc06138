// The host's W-2 commands. Full Social Security numbers leave the host only
// for a user who may change payroll, only when the host can unseal what it
// stores, and each such export leaves an EXPORT row in the audit log.
//
// get_w2_report without `full_ssns` never unseals: every number it answers is
// reduced to its last four digits, and one the host keeps sealed is null,
// whether or not the host was unlocked.
#include <cstdint>
#include <string>

#include "boundary/host_key.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/payroll/w2_report.hpp"
#include "services/audit/row_audit.hpp"
#include "services/crypto/session_key.hpp"
#include "services/payroll/w2_figures.hpp"

namespace qv::boundary {

struct RemoteW2ReportArgs {
    std::int32_t tax_year = 0;  // required
    bool full_ssns = false;     // defaulted
};
QV_JSON_RECORD_DECLARE(RemoteW2ReportArgs);
QV_JSON_RECORD_NAMED(RemoteW2ReportArgs, "W2ReportArgs", field("tax_year", &Self::tax_year),
                     field("full_ssns", &Self::full_ssns, defaulted));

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

}  // namespace

void register_w2_handlers(RemoteHandlerBinder& binder) { binder.bind("get_w2_report", &remote_get_w2_report); }

}  // namespace qv::boundary
