// The host's printed documents of the receivables and banking desks:
// customer statements (one or a batch), credit memos, giving statements
// (one or a batch), gift receipts, deposit slips and Copy B of the
// year's 1099-NEC forms. Each reads its record,
// builds the figures and lays them out with the services of the local
// commands, and answers the PDF as one base64 text. Nothing here writes.
#include <cstdint>

#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "services/documents/deposit_slip_pdf.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/form_1099nec_pdf.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"

namespace qv::boundary {

namespace {

RemoteResult remote_render_customer_statement_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StatementArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto statement = remote(sales::build_customer_statement(db, a->customer_id, a->start_date, a->end_date));
    if (!statement) return std::unexpected(std::move(statement.error()));
    return remote_pdf(documents::build_statement_pdf(db, *statement));
}

RemoteResult remote_render_customer_statements_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StatementsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_pdf(documents::build_customer_statements_pdf(db, a->customer_ids, a->start_date, a->end_date));
}

RemoteResult remote_render_credit_memo_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CreditIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_pdf(documents::layout_credit_memo_pdf(db, a->credit_id));
}

RemoteResult remote_render_giving_statement_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StatementArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto statement = remote(sales::build_giving_statement(db, a->customer_id, a->start_date, a->end_date));
    if (!statement) return std::unexpected(std::move(statement.error()));
    return remote_pdf(documents::build_giving_pdf(db, *statement, false));
}

// {count, pdf}: the donors printed and the document.
RemoteResult remote_render_giving_batch_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto batch = remote(documents::build_giving_statements_pdf(db, a->start_date, a->end_date));
    if (!batch) return std::unexpected(std::move(batch.error()));
    json::Value out = json::Value::object();
    out.set("count", integer_result(static_cast<std::int64_t>(batch->count)));
    out.set("pdf", pdf_result_json(batch->pdf));
    return out;
}

RemoteResult remote_render_gift_receipt_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::GiftArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto receipt = remote(sales::build_gift_receipt(db, a->source_type, a->source_id));
    if (!receipt) return std::unexpected(std::move(receipt.error()));
    return remote_pdf(documents::build_giving_pdf(db, *receipt, true));
}

RemoteResult remote_render_deposit_slip_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_pdf(documents::build_deposit_slip_pdf(db, a->id));
}

// Copy B for every vendor at or above the year's threshold; not found when
// there is none.
RemoteResult remote_render_1099nec_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::YearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_pdf(documents::build_1099nec_copy_b_pdf(db, a->year));
}

}  // namespace

void register_document_output_handlers(RemoteHandlerBinder& binder) {
    binder.bind("render_customer_statement_pdf", &remote_render_customer_statement_pdf);
    binder.bind("render_customer_statements_pdf", &remote_render_customer_statements_pdf);
    binder.bind("render_credit_memo_pdf", &remote_render_credit_memo_pdf);
    binder.bind("render_giving_statement_pdf", &remote_render_giving_statement_pdf);
    binder.bind("render_giving_batch_pdf", &remote_render_giving_batch_pdf);
    binder.bind("render_gift_receipt_pdf", &remote_render_gift_receipt_pdf);
    binder.bind("render_deposit_slip_pdf", &remote_render_deposit_slip_pdf);
    binder.bind("render_1099nec_pdf", &remote_render_1099nec_pdf);
}

}  // namespace qv::boundary
