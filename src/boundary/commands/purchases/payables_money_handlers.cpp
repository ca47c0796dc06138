// The LAN host's commands that move money on the payables side: payments of
// one bill, the pay-bills run and its vendor payments, and vendor credits.
// None takes an edit lease or compares a row version. Each write leaves an
// audit row naming the remote user: the services of deletions and of the
// pay-bills run write theirs; a recorded bill payment is booked as a created
// "bill_payments" row; applying or refunding a credit audits the credit row.
// The bills whose balances moved are announced once the change committed.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/open_bill.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/purchases/vendor_payment.hpp"
#include "models/sales/payment_args.hpp"
#include "services/audit/row_audit.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/purchases/vendor_payments.hpp"

namespace qv::boundary {

namespace {

// Runs bill payments, the pay-bills run and vendor credits through the purchase services, then
// announces the rows that changed. Each handler stops at its first failed service call, so no
// audit or notice follows a change that did not happen. Where a payment is deleted, its bills are
// looked up beforehand, because the link to them goes with the payment. Commands that create one
// row answer with its id, the pay-bills run answers with the payments it made, and the other
// changes answer with an empty value.
constexpr std::string_view kPayablesBills = "bills";
constexpr std::string_view kPayablesBillPayments = "bill_payments";
constexpr std::string_view kPayablesCredits = "vendor_credits";
// Used for the vendor payment list when the request gives no limit. It is a default and not a
// ceiling: a larger limit in the request is passed on as it is.
constexpr std::int64_t kVendorPaymentDefaultLimit = 200;

// The audit row of a money movement on (table, id), unless the service wrote
// one, then its notice.
void audit_and_announce_payable(db::Database& db, std::string_view table, std::int64_t id) {
    // The audit goes first, so the notice is sent only once the audit step is done.
    ledger::audit_row_change(db, table, id, false);
    announce_row_change(db, table, id);
}

RemoteResult remote_record_bill_payment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillPaymentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The result reads the other way round from most calls here: a value is the reason for
    // refusal, and an empty one means the payment is valid. Checking first keeps a bad payment
    // from reaching the recording step.
    if (auto text = purchases::validate_bill_payment(a->payment))
        return std::unexpected(boundary_error(std::string(codes::kValidation), *text));
    auto id = remote(purchases::record_bill_payment_tx(db, a->payment));
    if (!id) return std::unexpected(std::move(id.error()));
    // The payment row is what gets booked. The bill is announced on its own in the next step,
    // because its balance moved although its row was not the one created.
    record_remote_create(actor, db, kPayablesBillPayments, *id);
    announce_row_change(db, kPayablesBills, a->payment.bill_id);
    return integer_result(*id);
}

RemoteResult remote_list_bill_payments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::fetch_bill_payments(db, a->bill_id));
}

RemoteResult remote_delete_bill_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PaymentIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Stays empty if the lookup fails or finds no payment. The delete is still attempted, so the
    // service decides the outcome, and only the notice is dropped.
    std::optional<std::int64_t> bill;
    // Must run before the delete, which removes the row that names the bill. The result has two
    // layers: whether the query worked, then whether a row was found. For payment 9 on bill 4,
    // bill becomes 4; for an unknown payment the inner layer is empty. The connection handle is a
    // temporary that ends with this initializer, so it is not held while the delete service runs.
    if (auto row = db::lock_connection(db)->query_optional("SELECT bill_id FROM bill_payments WHERE id = ?1",
                                                            [](const db::Stmt& st) { return st.get_int64(0); },
                                                            a->payment_id);
        row && *row)
        bill = **row;
    if (auto r = remote(purchases::delete_bill_payment_tx(db, a->payment_id)); !r)
        return std::unexpected(std::move(r.error()));
    if (bill) announce_row_change(db, kPayablesBills, *bill);
    return json::Value();
}

RemoteResult remote_bill_discount_offer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto offer = remote(purchases::compute_bill_discount_offer(db, a->bill_id));
    if (!offer) return std::unexpected(std::move(offer.error()));
    // Having no discount to offer is a normal answer and not an error, so the client gets an empty
    // value. The outer layer of offer carries failure, the inner one whether an offer exists.
    if (!*offer) return json::Value();
    return record_result(**offer);
}

// `limit` is read and ignored: the list is every open bill.
RemoteResult remote_get_bills_to_pay(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VendorFilterArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::list_bills_to_pay(db, a->vendor_id));
}

RemoteResult remote_pay_bills(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PayBillsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto paid = remote(purchases::run_pay_bills(db, a->request));
    if (!paid) return std::unexpected(std::move(paid.error()));
    // Sends one notice per paid line, without merging repeats. Two payments, one with lines on
    // bills 4 and 5 and one on bill 7, give notices for 4, 5 and 7 in that order. An empty run
    // announces nothing.
    for (const auto& payment : *paid)
        for (const auto& line : payment.lines) announce_row_change(db, kPayablesBills, line.bill_id);
    return record_result(*paid);
}

RemoteResult remote_get_vendor_payments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VendorFilterArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Without a limit 200 is passed to the service; with a limit of 50, 50 is passed.
    return remote_record(
        purchases::list_vendor_payments(db, a->vendor_id, a->limit.value_or(kVendorPaymentDefaultLimit)));
}

RemoteResult remote_get_vendor_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::load_vendor_payment(db, a->id));
}

RemoteResult remote_delete_vendor_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Keeps the payment's lines in memory, since they cannot be loaded once it is deleted. If the
    // load fails the command ends here and nothing is deleted.
    auto before = remote(purchases::load_vendor_payment(db, a->id));
    if (!before) return std::unexpected(std::move(before.error()));
    if (auto r = remote(purchases::delete_vendor_payment_tx(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // Uses the lines read earlier and runs only after the delete succeeded.
    for (const auto& line : before->lines) announce_row_change(db, kPayablesBills, line.bill_id);
    return json::Value();
}

RemoteResult remote_list_vendor_credits(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VendorCreditListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::load_vendor_credits(db, a->vendor_id));
}

RemoteResult remote_issue_vendor_credit(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IssueVendorCreditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(purchases::issue_vendor_credit_tx(db, a->credit));
    if (!id) return std::unexpected(std::move(id.error()));
    // No bill is announced, as issuing a credit names none; the new credit is booked on its own.
    record_remote_create(actor, db, kPayablesCredits, *id);
    return integer_result(*id);
}

RemoteResult remote_apply_vendor_credit(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ApplyVendorCreditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(purchases::apply_vendor_credit_to_bill(db, a->credit_id, a->bill_id, a->amount)); !r)
        return std::unexpected(std::move(r.error()));
    // Applying a credit touches two records. The credit gets the audit step and a notice, while
    // the bill gets only a notice from this handler.
    audit_and_announce_payable(db, kPayablesCredits, a->credit_id);
    announce_row_change(db, kPayablesBills, a->bill_id);
    return json::Value();
}

RemoteResult remote_refund_vendor_credit(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RefundVendorCreditArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(purchases::record_vendor_credit_refund(db, a->credit_id, a->refund_date, a->bank_account_id,
                                                               a->amount));
        !r)
        return std::unexpected(std::move(r.error()));
    // Only the credit is audited and announced: a refund goes to a bank account and the request
    // names no bill.
    audit_and_announce_payable(db, kPayablesCredits, a->credit_id);
    return json::Value();
}

}  // namespace

// Maps the command names clients send to the handlers above, which cannot be reached from outside
// this file in any other way. Keep the strings stable, as they are part of the interface.
void register_payables_money_handlers(RemoteHandlerBinder& binder) {
    binder.bind("record_bill_payment", &remote_record_bill_payment);
    binder.bind("list_bill_payments", &remote_list_bill_payments);
    binder.bind("delete_bill_payment", &remote_delete_bill_payment);
    binder.bind("bill_discount_offer", &remote_bill_discount_offer);
    binder.bind("get_bills_to_pay", &remote_get_bills_to_pay);
    binder.bind("pay_bills", &remote_pay_bills);
    binder.bind("get_vendor_payments", &remote_get_vendor_payments);
    binder.bind("get_vendor_payment", &remote_get_vendor_payment);
    binder.bind("delete_vendor_payment", &remote_delete_vendor_payment);
    binder.bind("list_vendor_credits", &remote_list_vendor_credits);
    binder.bind("issue_vendor_credit", &remote_issue_vendor_credit);
    binder.bind("apply_vendor_credit", &remote_apply_vendor_credit);
    binder.bind("refund_vendor_credit", &remote_refund_vendor_credit);
}

}  // namespace qv::boundary
