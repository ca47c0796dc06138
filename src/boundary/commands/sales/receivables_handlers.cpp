// The host's remote commands of received payments, returned checks,
// customer credits and write-offs. They call the services of the local
// commands and announce the invoices and credits they changed once the change
// has committed. Every one of them leaves an audit row naming the remote
// user: the payment, return and write-off services write theirs; a credit
// refunded or applied gets the audit entry of its row here; a void checks
// the credit's edit lease and is booked as an update of the credit.
#include <optional>
#include <vector>

#include "boundary/news_log.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/leases.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/commands/sales/invoice_id_args.hpp"
#include "db/connection.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "models/sales/return_check.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_credits.hpp"
#include "services/audit/row_audit.hpp"
#include "services/sales/received_payments.hpp"
#include "services/sales/returned_checks.hpp"
#include "services/sales/write_offs.hpp"

namespace qv::boundary {

// get_received_payments: none lists every customer's; no limit means 200.
struct RemoteReceiptListArgs {
    // Empty means no customer restriction, and the optional is passed to the service as it is.
    std::optional<std::int64_t> customer_id;
    // Stays empty when the client sends none; the default is put in by remote_received_payments,
    // not by the record reader.
    std::optional<std::int64_t> limit;
};
QV_JSON_RECORD_DECLARE(RemoteReceiptListArgs);
QV_JSON_RECORD_NAMED(RemoteReceiptListArgs, "ReceivedPaymentListArgs",
                     field("customer_id", &Self::customer_id, defaulted), field("limit", &Self::limit, defaulted));

// get_invoice_credits (and the other commands on one invoice): the invoice.
QV_JSON_RECORD_NAMED(RemoteInvoiceIdArgs, "InvoiceIdArgs", field("invoice_id", &Self::invoice_id));

namespace {

constexpr std::string_view kReceivablesInvoices = "invoices";
constexpr std::string_view kReceivablesCredits = "customer_credits";
// Used only when the request has no limit. A limit of 50 stays 50, and a missing one becomes 200.
constexpr std::int64_t kRemoteReceiptDefaultLimit = 200;

// Sends the notice alone, with no stamp or audit row. It suits changes whose service has already
// written the audit row; a credit that still needs one goes through audit_receivable_credit.
void announce_receivable(db::Database& db, std::string_view table, std::int64_t id) {
    announce_row_change(db, table, id);
}

// A credit whose money moved without an audit row of its service: its row's
// audit entry naming the remote user, then its notice.
void audit_receivable_credit(db::Database& db, std::int64_t credit_id) {
    // The audit entry comes before the notice, so a client that reacts to the notice finds the
    // entry already written. Call this after the service has succeeded, since it records a change
    // as made.
    ledger::audit_row_change(db, kReceivablesCredits, credit_id, false);
    announce_row_change(db, kReceivablesCredits, credit_id);
}

RemoteResult remote_open_invoices_for_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CustomerIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::get_open_invoices_for_payment(db, a->customer_id));
}

RemoteResult remote_receive_customer_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReceivePaymentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // One receipt can pay several invoices and leave a remainder as a credit, so the notices are
    // taken from the result and not from the request. A receipt with lines for invoices 4 and 9
    // and a new credit 2 gives three notices: invoices 4 and 9, then credit 2.
    auto r = remote(sales::receive_customer_payment(db, a->payment));
    if (!r) return std::unexpected(std::move(r.error()));
    for (const auto& line : r->lines) announce_receivable(db, kReceivablesInvoices, line.invoice_id);
    // The credit id is filled only when the receipt produced a credit; without one the
    // customer_credits table gets no notice.
    if (r->credit_id) announce_receivable(db, kReceivablesCredits, *r->credit_id);
    return record_result(*r);
}

RemoteResult remote_received_payments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteReceiptListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // value_or replaces a missing limit only, so a limit the client did send, zero included,
    // reaches the service unchanged.
    return remote_record(
        sales::get_received_payments(db, a->customer_id, a->limit.value_or(kRemoteReceiptDefaultLimit)));
}

RemoteResult remote_received_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::get_received_payment(db, a->id));
}

RemoteResult remote_delete_received_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The receipt is read before it is deleted because its lines name the invoices to announce,
    // and they cannot be read from it afterwards. If this read fails, the handler returns its
    // error and the delete is not tried.
    auto before = remote(sales::get_received_payment(db, a->id));
    if (!before) return std::unexpected(std::move(before.error()));
    // The outcome is kept in done so that one return serves both cases: success after the notices,
    // or the service's error with no notice sent.
    auto done = remote_null(sales::delete_received_payment(db, a->id));
    if (done)
        for (const auto& line : before->lines) announce_receivable(db, kReceivablesInvoices, line.invoice_id);
    return done;
}

RemoteResult remote_record_returned_check(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReturnCheckArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto r = remote(sales::record_returned_check(db, a->request));
    if (!r) return std::unexpected(std::move(r.error()));
    // A returned check can reopen several invoices and may add a new one for the fee. With
    // reopened invoices 5 and 6 and fee invoice 31, clients hear of 5, 6 and 31; without a fee the
    // last notice is left out.
    for (std::int64_t id : r->reopened_invoice_ids) announce_receivable(db, kReceivablesInvoices, id);
    if (r->fee_invoice_id) announce_receivable(db, kReceivablesInvoices, *r->fee_invoice_id);
    return record_result(*r);
}

RemoteResult remote_undo_returned_check(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::UndoReturnArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The check is identified by a source type together with a source id, so the id alone does not
    // say which record is meant. Both are passed on as sent.
    return remote_null(sales::undo_returned_check(db, a->source_type, a->source_id));
}

RemoteResult remote_list_customer_credits(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CustomerCreditListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::fetch_customer_credits(db, a->customer_id));
}

RemoteResult remote_refund_customer_credit(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RefundCustomerCreditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The refund changes the balance of an existing credit, so on success that credit's row is
    // audited and announced under the id from the request. A failed refund skips both and returns
    // the service's error.
    auto done = remote_null(sales::refund_customer_credit_balance(db, a->refund));
    if (done) audit_receivable_credit(db, a->refund.credit_id);
    return done;
}

RemoteResult remote_issue_customer_credit(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IssueCustomerCreditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service answers with the new credit's id. It is needed twice: to book the row as created
    // in customer_credits, and as the whole reply.
    auto id = remote(sales::issue_customer_credit_tx(db, a->credit));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kReceivablesCredits, *id);
    return integer_result(*id);
}

RemoteResult remote_apply_customer_credit(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ApplyCustomerCreditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Applying a credit touches two rows. The credit gets an audit entry and a notice, the invoice
    // a notice alone, and neither happens when the service refuses.
    auto done = remote_null(sales::apply_customer_credit(db, a->credit_id, a->invoice_id, a->amount));
    if (done) {
        audit_receivable_credit(db, a->credit_id);
        announce_receivable(db, kReceivablesInvoices, a->invoice_id);
    }
    return done;
}

RemoteResult remote_apply_customer_credits(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ApplyCreditsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The whole list goes to the service in a single call, and the loop below starts only after
    // that call has succeeded, so a failed request sends no notice for any of its uses.
    auto done = remote_null(sales::apply_customer_credits_tx(db, a->uses, a->customer_id));
    if (done)
        for (const auto& use : a->uses) {
            // Bookkeeping runs once per use and does not merge repeats. Credit 7 used on invoices
            // 1 and 2 announces both invoices and calls audit_receivable_credit for credit 7
            // twice.
            announce_receivable(db, kReceivablesInvoices, use.invoice_id);
            audit_receivable_credit(db, use.credit_id);
        }
    return done;
}

// A credit another user holds open is not voided under them; a void made
// stamps the remote user as the credit's last writer.
RemoteResult remote_void_customer_credit(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CreditIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The lease is checked before the void, so a refusal leaves the credit untouched. The table
    // name is copied into a std::string because the constant is a string_view, which does not
    // convert implicitly.
    if (auto held = check_record_not_held(actor, db, std::string(kReceivablesCredits), a->credit_id))
        return std::unexpected(std::move(*held));
    auto done = remote_null(sales::void_credit_memo(db, a->credit_id));
    // A void keeps its credit row, so it is booked as an update and not as a removal.
    if (done) record_remote_update(actor, db, kReceivablesCredits, a->credit_id);
    return done;
}

RemoteResult remote_write_off_invoice(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::WriteOffArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A write-off is stored as a row of customer_credits, and the id returned is that row's. The
    // notices therefore go to two tables, and the reply is the id that reverse_write_off later
    // takes as its credit_id.
    auto id = remote(sales::write_off_invoice_balance(db, a->request));
    if (!id) return std::unexpected(std::move(id.error()));
    announce_receivable(db, kReceivablesInvoices, a->request.invoice_id);
    announce_receivable(db, kReceivablesCredits, *id);
    return integer_result(*id);
}

RemoteResult remote_reverse_write_off(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CreditIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    std::optional<std::int64_t> invoice;
    // The invoice is read from the credit's applications before the reversal, so the notice does
    // not depend on those rows still being there afterwards. If there are several, the one with
    // the lowest id is taken. The temporary guard has released the connection before the service
    // is called.
    if (auto rows = db::lock_connection(db)->query_optional(
            "SELECT invoice_id FROM customer_credit_applications WHERE credit_id = ?1 ORDER BY id LIMIT 1",
            [](const db::Stmt& st) { return st.get_int64(0); }, a->credit_id);
        rows && *rows)
        invoice = **rows;
    auto done = remote_null(sales::reverse_bad_debt_write_off(db, a->credit_id));
    // A notice needs both a reversal that succeeded and an invoice that was found. A credit
    // without applications can still be reversed; it just has no invoice to announce.
    if (done && invoice) announce_receivable(db, kReceivablesInvoices, *invoice);
    return done;
}

RemoteResult remote_invoice_credits(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteInvoiceIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::invoice_credit_applications(db, a->invoice_id));
}

}  // namespace

// Command names and handler names do not match one to one: get_open_invoices_for_payment is served
// by remote_open_invoices_for_payment. Search by the quoted name to find what a client calls; a
// handler missing from this list cannot be reached.
void register_receivables_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_open_invoices_for_payment", &remote_open_invoices_for_payment);
    binder.bind("receive_customer_payment", &remote_receive_customer_payment);
    binder.bind("get_received_payments", &remote_received_payments);
    binder.bind("get_received_payment", &remote_received_payment);
    binder.bind("delete_received_payment", &remote_delete_received_payment);
    binder.bind("record_returned_check", &remote_record_returned_check);
    binder.bind("undo_returned_check", &remote_undo_returned_check);
    binder.bind("list_customer_credits", &remote_list_customer_credits);
    binder.bind("refund_customer_credit", &remote_refund_customer_credit);
    binder.bind("issue_customer_credit", &remote_issue_customer_credit);
    binder.bind("apply_customer_credit", &remote_apply_customer_credit);
    binder.bind("apply_customer_credits", &remote_apply_customer_credits);
    binder.bind("void_customer_credit", &remote_void_customer_credit);
    binder.bind("write_off_invoice", &remote_write_off_invoice);
    binder.bind("reverse_write_off", &remote_reverse_write_off);
    binder.bind("get_invoice_credits", &remote_invoice_credits);
}

}  // namespace qv::boundary
