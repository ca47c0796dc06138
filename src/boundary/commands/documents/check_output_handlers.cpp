// The host's check documents and check settings: a single check, vendor
// checks (marked printed, each payment announced), a batch of register
// checks (numbered, marked and laid out in one transaction, so a failed
// layout leaves no number and no printed mark; both prints lay out without
// recording for record_printed false), the alignment test page, the
// next check number and the alignment settings.
#include <cstdint>
#include <vector>

#include "boundary/commands/documents/record_printed.hpp"
#include "boundary/handler.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "json/record.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/check_printing.hpp"
#include "models/purchases/purchase_args.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/banking/check_numbers.hpp"
#include "services/banking/register_check_printing.hpp"
#include "services/documents/check_documents.hpp"
#include "services/purchases/vendor_check_printing.hpp"

namespace qv::boundary {

// get_next_check_number: the bank account meant (only that field).
struct BankAccountArgs {
    std::int64_t bank_account_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(BankAccountArgs);
QV_JSON_RECORD(BankAccountArgs, field("bank_account_id", &Self::bank_account_id));

namespace {

RemoteResult check_pdf_result(Result<documents::CheckPdfBytes> bytes) {
    auto b = remote(std::move(bytes));
    if (!b) return std::unexpected(std::move(b.error()));
    return pdf_result_json(*b);
}

RemoteResult remote_render_check_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CheckArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return check_pdf_result(
        documents::build_check_pdf(db, a->payee, a->payee_address, a->amount, a->date, a->memo, a->check_number));
}

// Marked printed with the document laid out, under the rule of every check
// print (documents::run_check_print): with record_printed false neither is
// kept, and nothing is announced.
RemoteResult remote_render_vendor_checks_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto record = remote_record_printed(args);
    if (!record) return std::unexpected(std::move(record.error()));
    auto bytes = remote(purchases::print_vendor_checks(db, a->ids, *record));
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (*record)
        for (const auto id : a->ids) announce_row_change(db, "vendor_payments", id);
    return pdf_result_json(*bytes);
}

// {pdf, printed}: the document and each check printed with its number, in
// printing order. Numbering, marks and layout are one transaction (joining a
// caller's), kept only when recorded; then each printed entry and the
// account are announced.
RemoteResult remote_render_register_checks_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PrintRegisterArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto record = remote_record_printed(args);
    if (!record) return std::unexpected(std::move(record.error()));
    auto done = remote(banking::print_register_checks(db, a->request, *record));
    if (!done) return std::unexpected(std::move(done.error()));
    if (*record) {
        for (const auto& p : done->first) announce_row_change(db, "journal_entries", p.journal_entry_id);
        announce_row_change(db, "bank_accounts", a->request.bank_account_id);
    }
    json::Value out = json::Value::object();
    out.set("pdf", pdf_result_json(done->second));
    out.set("printed", record_result(done->first));
    return out;
}

RemoteResult remote_render_check_alignment_test_pdf(const SessionActor&, db::Database& db, json::Value) {
    return check_pdf_result(documents::build_check_alignment_test_pdf(db));
}

// The next number as text, or null when none can be derived.
RemoteResult remote_get_next_check_number(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<BankAccountArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto n = remote(banking::next_check_number(db, a->bank_account_id));
    if (!n) return std::unexpected(std::move(n.error()));
    return *n ? json::Value(**n) : json::Value();
}

RemoteResult remote_get_check_alignment(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(banking::load_check_alignment(db));
}

RemoteResult remote_save_check_alignment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AlignmentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(banking::store_check_alignment(db, a->alignment));
}

}  // namespace

void register_check_output_handlers(RemoteHandlerBinder& binder) {
    binder.bind("render_check_pdf", &remote_render_check_pdf);
    binder.bind("render_vendor_checks_pdf", &remote_render_vendor_checks_pdf);
    binder.bind("render_register_checks_pdf", &remote_render_register_checks_pdf);
    binder.bind("render_check_alignment_test_pdf", &remote_render_check_alignment_test_pdf);
    binder.bind("get_next_check_number", &remote_get_next_check_number);
    binder.bind("get_check_alignment", &remote_get_check_alignment);
    binder.bind("save_check_alignment", &remote_save_check_alignment);
}

}  // namespace qv::boundary
