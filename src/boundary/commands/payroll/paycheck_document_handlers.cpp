// The host's paycheck documents and what follows printing: the paychecks of a
// processed run printed as one PDF, the stored copy of one printed paycheck,
// the pay statement, the reissue of a printed check under a new number with
// the run's list of reissues, and the prevailing-wage (certified payroll)
// report. Documents travel as base64 text inside the reply.
//
// render_paychecks_pdf numbers, marks and copies the chosen paychecks and
// lays out their PDF in one transaction (documents::run_check_print: with
// record_printed false it is rolled back after the layout), and checks the
// reply's size against the frame limit before the commit: a batch too large
// to send is refused with nothing numbered, marked or stored, rather than
// committed and then lost to the too-large answer.
//
// render_paycheck_pdf is a read although it may store a copy: the copy is a
// layout of a check already printed, derived from stored figures, never the
// only record of anything. It is kept in its own transaction, so two first
// calls at once store one copy and answer the same bytes.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/commands/documents/record_printed.hpp"
#include "boundary/frame.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/payroll_records.hpp"
#include "models/payroll/payroll_requests.hpp"
#include "models/payroll/prevailing_wage.hpp"
#include "services/documents/check_print_record.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "services/payroll/prevailing_wage.hpp"

namespace qv::boundary {

namespace {

constexpr const char* kPaycheckDocRunsTable = "pay_runs";
// Room for the reply's envelope ({"id":..,"ok":..}) around the value.
constexpr std::size_t kReplyEnvelope = 64;

BoundaryError too_large_error(std::size_t reply_bytes) {
    const auto mb = static_cast<long long>(std::ceil(static_cast<double>(reply_bytes) / (1024.0 * 1024.0)));
    return boundary_error(std::string(codes::kValidation),
                          "These paychecks make a file too large to send over the network (" + std::to_string(mb) +
                              " MB). Print fewer at once, or print them on the host machine.");
}

RemoteResult remote_render_paychecks_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PaychecksArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto record = remote_record_printed(args);
    if (!record) return std::unexpected(std::move(record.error()));
    std::optional<BoundaryError> too_large;
    auto reply = documents::run_check_print(db, *record, [&]() -> Result<json::Value> {
        auto printed = payroll::print_paychecks_to_bytes(db, a->request);
        if (!printed) return fail(printed.error());
        json::Value out = json::Value::object();
        out.set("checks", record_result(printed->first));
        out.set("pdf", pdf_result_json(printed->second));
        const std::size_t size = json::write(out).size() + kReplyEnvelope;
        if (size > kMaxFrameBody) {
            too_large = too_large_error(size);
            return fail(AppError::validation(too_large->message));
        }
        return out;
    });
    if (too_large) return std::unexpected(std::move(*too_large));
    if (!reply) return std::unexpected(boundary_error_from_app_error(reply.error()));
    if (*record) announce_row_change(db, kPaycheckDocRunsTable, a->request.pay_run_id);
    return std::move(*reply);
}

// Keys read from an object only: [run, employee] is refused.
RemoteResult remote_render_paycheck_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StubArgs>(args.is_object() ? args : json::Value());
    if (!a) return std::unexpected(std::move(a.error()));
    auto copy = remote(payroll::paycheck_pdf_bytes_kept(db, a->pay_run_id, a->employee_id));
    if (!copy) return std::unexpected(std::move(copy.error()));
    documents::note_missing_letters(copy->missing_letters);
    return pdf_result_json(copy->pdf);
}

RemoteResult remote_render_pay_stub_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StubArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_pdf(documents::build_pay_stub_pdf(db, a->pay_run_id, a->employee_id));
}

// The service writes its own audit row; the run is announced.
RemoteResult remote_reissue_paycheck(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReissueArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto check = remote(payroll::record_paycheck_reissue(db, a->request));
    if (!check) return std::unexpected(std::move(check.error()));
    announce_row_change(db, kPaycheckDocRunsTable, a->request.pay_run_id);
    return record_result(*check);
}

RemoteResult remote_get_paycheck_reissues(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PayRunIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::list_paycheck_reissues(db, a->pay_run_id));
}

RemoteResult remote_get_prevailing_wage_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::build_prevailing_wage_report(db, a->start_date, a->end_date));
}

}  // namespace

void register_paycheck_document_handlers(RemoteHandlerBinder& binder) {
    binder.bind("render_paychecks_pdf", &remote_render_paychecks_pdf);
    binder.bind("render_paycheck_pdf", &remote_render_paycheck_pdf);
    binder.bind("render_pay_stub_pdf", &remote_render_pay_stub_pdf);
    binder.bind("reissue_paycheck", &remote_reissue_paycheck);
    binder.bind("get_paycheck_reissues", &remote_get_paycheck_reissues);
    binder.bind("get_prevailing_wage_report", &remote_get_prevailing_wage_report);
}

}  // namespace qv::boundary
