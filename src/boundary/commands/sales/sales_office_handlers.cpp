// The host's sales commands of the office table: sales receipts (listed,
// taken, voided), the donors of a giving period and a customer's payment
// terms. They call the services of the local commands; writes are audited
// and announced, and the terms change is refused while another session holds
// the customer.
#include <cstdint>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/handler.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/sales/sales_receipt.hpp"
#include "services/sales/customers.hpp"
#include "services/sales/giving.hpp"
#include "services/sales/sales_receipts.hpp"

namespace qv::boundary {

// Remote create_sales_receipt.
struct RemoteSalesReceiptArgs {
    models::SalesReceipt receipt;
};
QV_JSON_RECORD_DECLARE(RemoteSalesReceiptArgs);
QV_JSON_RECORD_NAMED(RemoteSalesReceiptArgs, "ReceiptArgs", field("receipt", &Self::receipt));

namespace {

constexpr const char* kReceiptsTable = "sales_receipts";
constexpr const char* kCustomersTable = "customers";

// Null args, or a null filter, list every receipt that is not void.
RemoteResult remote_get_sales_receipts(const SessionActor&, db::Database& db, json::Value args) {
    if (const json::Value* f = args.is_null() ? nullptr : args.find("filter"); f && f->is_null())
        args = json::Value::object();
    auto a = read_remote_args<models::SalesReceiptListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = remote(sales::list_receipts(db, a->filter));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

RemoteResult remote_create_sales_receipt(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteSalesReceiptArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = remote(sales::create_receipt(db, a->receipt));
    if (!stored) return std::unexpected(std::move(stored.error()));
    if (stored->id) record_remote_change(actor, db, kReceiptsTable, *stored->id);
    announce_row_change(db, kCustomersTable, stored->customer_id);
    return record_result(*stored);
}

RemoteResult remote_void_sales_receipt(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(sales::void_receipt(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kReceiptsTable, a->id);
    return json::Value();
}

RemoteResult remote_get_giving_donors(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto rows = remote(sales::list_giving_donors(db, a->start_date, a->end_date));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

// Negative terms would put due dates before invoice dates: refused with the
// local command's text before the lease is asked.
RemoteResult remote_set_customer_payment_terms(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TermsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (a->terms < 0)
        return std::unexpected(boundary_error_from_display_text("Validation error: Payment terms cannot be negative"));
    if (auto held = check_record_not_held(actor, db, kCustomersTable, a->customer_id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(sales::update_customer_payment_terms(db, a->customer_id, a->terms)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_update(actor, db, kCustomersTable, a->customer_id);
    return json::Value();
}

}  // namespace

void register_sales_office_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_sales_receipts", &remote_get_sales_receipts);
    binder.bind("create_sales_receipt", &remote_create_sales_receipt);
    binder.bind("void_sales_receipt", &remote_void_sales_receipt);
    binder.bind("get_giving_donors", &remote_get_giving_donors);
    binder.bind("set_customer_payment_terms", &remote_set_customer_payment_terms);
}

}  // namespace qv::boundary
