// The remote commands that enter opening invoices and bills and move Opening
// Balance Equity. They call the services of the local commands; a new
// document is announced (table "invoices" or "bills" and its id) only after
// it was stored. The move announces nothing.
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/handler.hpp"
#include "json/record.hpp"
#include "models/ledger/account.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "services/ledger/opening_documents.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::boundary {

namespace {

RemoteResult announced_new_id(db::Database& db, std::string_view table, Result<std::int64_t> created) {
    auto id = remote(std::move(created));
    if (!id) return std::unexpected(std::move(id.error()));
    announce_row_change(db, table, *id);
    return integer_result(*id);
}

RemoteResult remote_add_opening_invoice(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::OpeningInvoiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return announced_new_id(db, "invoices", ledger::enter_opening_invoice(db, a->request));
}

RemoteResult remote_add_opening_bill(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::OpeningBillArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return announced_new_id(db, "bills", ledger::enter_opening_bill(db, a->request));
}

RemoteResult remote_close_opening_equity(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CloseEquityArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(ledger::move_opening_balance_equity(db, a->to_account_id, a->date)); !r)
        return std::unexpected(std::move(r.error()));
    return json::Value();
}

}  // namespace

void register_opening_document_handlers(RemoteHandlerBinder& binder) {
    binder.bind("add_opening_invoice", &remote_add_opening_invoice);
    binder.bind("add_opening_bill", &remote_add_opening_bill);
    binder.bind("close_opening_balance_equity", &remote_close_opening_equity);
}

}  // namespace qv::boundary
