// SalesOrderAdd and ReceivePaymentAdd. A sales order becomes an order of the
// sales-order service with its key; a received payment becomes one invoice
// payment per invoice it pays, the key on the first row. Money is only ever
// applied to the named customer's own invoices, and never more than the
// payment's total; every row of one request is stored in one transaction.
#include <cstdio>

#include "db/connection.hpp"
#include "models/sales/sales_lines.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/banking/external_refs.hpp"
#include "services/import/qbxml_document_steps.hpp"
#include "services/import/qbxml_handlers.hpp"
#include "services/import/qbxml_identifiers.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/import/qbxml_writers.hpp"
#include "services/import/xml_paths.hpp"
#include "services/sales/received_payment_bodies.hpp"
#include "services/sales/sales_orders.hpp"
#include "util/money.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// Always two decimals, so 12.5 reads "12.50". snprintf never writes past the buffer; a number too
// long for it would be cut off.
std::string two_decimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// An application the request names itself. txn_text keeps the TxnID as sent, so that a refusal
// inside the transaction can quote it back.
struct NamedApplication {
    std::string txn_text;
    std::int64_t invoice_id = 0;
    double amount = 0;
};

// The customer's open invoices (not draft, void or paid, more than half a
// cent due), oldest first: (id, balance due). Told by the standing, which
// selects the same invoices (a marked invoice settled, standing paid, owes
// nothing) from the customer/standing index alone.
Result<std::vector<std::pair<std::int64_t, double>>> open_invoices(db::Connection& conn, std::int64_t customer_id) {
    // The id breaks ties between invoices of one date, so the same payment is spread the same way
    // each time. Rows of half a cent or less are left out because the loop that applies the money
    // counts such a rest as nothing.
    auto r = conn.query_all(
        "SELECT id, balance_due FROM invoices WHERE customer_id = ?1 AND standing NOT IN ('draft', 'void', 'paid') "
        "AND balance_due > 0.005 ORDER BY invoice_date, id",
        [](db::Stmt& st) -> DbResult<std::pair<std::int64_t, double>> {
            auto id = db::read_int64(st, 0);
            if (!id) return std::unexpected(id.error());
            auto due = db::read_double(st, 1);
            if (!due) return std::unexpected(due.error());
            return std::pair{*id, *due};
        },
        customer_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

// An error means the query failed; an empty optional means there is no such invoice. The caller
// needs both told apart, as only the second is answered with a refusal.
Result<std::optional<std::int64_t>> invoice_customer(db::Connection& conn, std::int64_t invoice_id) {
    auto r = conn.query_optional("SELECT customer_id FROM invoices WHERE id = ?1",
                                 [](db::Stmt& st) { return db::read_int64(st, 0); }, invoice_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

RequestOutcome bad_transaction(const std::string& text) {
    return qbxml_refusal(3140, "There is an invalid reference to QuickBooks transaction \"" + text + "\" in the payment.");
}

}  // namespace

// Answers a repeated RefNumber with the order already stored, and otherwise reads lines, tax and
// dates in full before it writes. A refusal at any of those steps leaves nothing behind.
Result<RequestOutcome> qbxml_sales_order_add(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    auto customer = resolve_document_customer(ctx.db, record, "sales order");
    if (!customer) return fail(customer.error());
    if (!customer->id) return customer->refusal;

    const auto ref = xml_path_text(record, {"RefNumber"});
    std::optional<std::string> key;
    if (ref) {
        // Built from the connection, the kind of document and the RefNumber. Without a RefNumber
        // there is no key, so a request sent again can't be recognised and adds another order.
        key = qbxml_external_key(ctx.connection_id, "salesorder", *ref);
        auto found = find_by_external_ref(ctx.db, "sales_orders", *key);
        if (!found) return fail(found.error());
        if (*found) {
            // The answer is written from the stored order, not from the request, so the peer sees
            // what is on record even if it sent different lines this time.
            auto ret = write_sales_order_ret(ctx.db, **found);
            if (!ret) return fail(ret.error());
            return already_added_outcome(std::move(*ret), "sales order", **found,
                                         "Sales order " + *ref + " (already added)");
        }
    }
    auto lines = read_document_lines(ctx.db, record, "SalesOrderLineAdd");
    if (!lines) return fail(lines.error());
    if (lines->refusal) return std::move(*lines->refusal);
    auto tax = resolve_document_tax(ctx.db, record, *customer->id);
    if (!tax) return fail(tax.error());
    DateOrRefusal txn = read_qbxml_date(record, "TxnDate");
    if (txn.refusal) return std::move(*txn.refusal);
    DateOrRefusal ship = read_qbxml_date(record, "ShipDate");
    if (ship.refusal) return std::move(*ship.refusal);

    models::SalesOrder so;
    so.order_number = ref.value_or("");
    so.customer_id = *customer->id;
    so.order_date = txn_date_or_today(txn.date);
    so.expected_date = ship.date;
    so.customer_po_number = xml_path_text(record, {"PONumber"});
    if (auto method = read_qbxml_ref(record, "ShipMethodRef")) so.ship_via = method->full_name;
    so.notes = xml_path_text(record, {"Memo"});
    so.line_items = to_sales_order_lines(lines->lines, *tax);

    // The order and its key are stored together: if setting the key fails, the error ends the
    // transaction and no order stays behind that a repeat couldn't find. The lambda moves `so`
    // away, so it can run only once.
    auto stored = db::with_transaction(ctx.db, [&]() -> Result<models::SalesOrder> {
        auto saved = sales::insert_sales_order(ctx.db, std::move(so), sales::LineTaxes::AsCharged);
        if (!saved) return saved;
        if (key) {
            if (auto s = banking::set_external_ref(ctx.db, "sales_orders", saved->id.value_or(0), *key); !s)
                return fail(s.error());
        }
        return saved;
    });
    if (!stored) return fail(stored.error());
    const std::int64_t id = stored->id.value_or(0);
    auto ret = write_sales_order_ret(ctx.db, id);
    if (!ret) return fail(ret.error());
    // Labelled with the number of the stored order, since the request may have come without one.
    return added_outcome(std::move(*ret), "sales order", id, "Sales order " + stored->order_number);
}

// Works in two ways: with AppliedToTxnAdd entries it pays exactly the invoices named, without them
// it spreads TotalAmount over the customer's open invoices. Both fill the same ImportedPayment.
Result<RequestOutcome> qbxml_receive_payment_add(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    auto customer = resolve_document_customer(ctx.db, record, "payment");
    if (!customer) return fail(customer.error());
    if (!customer->id) return customer->refusal;
    const std::int64_t customer_id = *customer->id;

    const auto ref = xml_path_text(record, {"RefNumber"});
    std::optional<std::string> key;
    if (ref) {
        key = qbxml_external_key(ctx.connection_id, "payment", *ref);
        auto found = find_by_external_ref(ctx.db, "payments", *key);
        if (!found) return fail(found.error());
        if (*found) {
            auto ret = write_receive_payment_ret(ctx.db, **found, customer_id);
            if (!ret) return fail(ret.error());
            return already_added_outcome(std::move(*ret), "payment", **found, "Payment (already added)");
        }
    }
    DateOrRefusal txn = read_qbxml_date(record, "TxnDate");
    if (txn.refusal) return std::move(*txn.refusal);
    const std::string date = txn_date_or_today(txn.date);
    // Absent and 0 are kept apart: without a TotalAmount the named applications aren't held
    // against a total, while a given 0 is a limit like any other.
    const std::optional<double> given_total = read_number_child(record, "TotalAmount");
    const double total = given_total.value_or(0);

    std::vector<NamedApplication> named;
    for (const XmlElement& child : record.children) {
        if (!util::ascii_iequal(child.name, "AppliedToTxnAdd")) continue;
        const auto txn_id = xml_path_text(child, {"TxnID"});
        // An entry without a TxnID names nothing and is skipped. If that leaves `named` empty, the
        // payment is applied automatically.
        if (!txn_id) continue;
        // Both prefixes lead to an id in the invoices table, so INV and SR ids go through the same
        // ownership check later. Text that fits neither is refused at once with 3140.
        auto id = parse_list_id(*txn_id, "INV");
        if (!id) id = parse_list_id(*txn_id, "SR");
        if (!id) return bad_transaction(*txn_id);
        named.push_back({*txn_id, *id, read_number_child(child, "PaymentAmount").value_or(0)});
    }
    // Half a cent of slack absorbs rounding in the sum: against a total of 100.00, 60.00 and 40.00
    // pass, while 60.00 and 40.01 come to 100.01 and are refused.
    if (given_total) {
        double sum = 0;
        for (const auto& a : named) sum += a.amount;
        if (sum > total + 0.005)
            return qbxml_refusal(3000, "The payment's applications come to " + two_decimals(sum) +
                                           ", more than its total of " + two_decimals(total) + ".");
    }
    auto bank = find_deposit_bank_account(ctx.db, record);
    if (!bank) return fail(bank.error());

    sales::ImportedPayment payment;
    payment.payment_date = date;
    if (auto method = read_qbxml_ref(record, "PaymentMethodRef")) payment.payment_method = method->full_name;
    payment.reference_number = ref;
    payment.memo = xml_path_text(record, {"Memo"});
    payment.bank_account_id = *bank;
    payment.external_ref = key;

    // What the transaction hands back: a refusal with nothing stored, or the id of the first
    // payment row and the sum applied.
    struct Stored {
        std::optional<RequestOutcome> refusal;
        std::int64_t first = 0;
        double sum = 0;
    };
    // The ownership checks, the automatic application and the rows share one
    // transaction, so the invoices cannot change between check and write.
    auto stored = db::with_transaction(ctx.db, [&](db::Connection& conn) -> Result<Stored> {
        Stored out;
        if (!named.empty()) {
            for (const auto& a : named) {
                auto owner = invoice_customer(conn, a.invoice_id);
                if (!owner) return fail(owner.error());
                // A missing invoice and one of another customer get the same refusal, so the
                // answer doesn't reveal which of the two it was.
                if (!*owner || **owner != customer_id) return Stored{bad_transaction(a.txn_text), 0, 0};
                payment.applications.push_back({a.invoice_id, a.amount});
                out.sum += a.amount;
            }
        } else {
            auto open = open_invoices(conn, customer_id);
            if (!open) return fail(open.error());
            // Oldest invoice first: 150.00 against dues of 100.00 and 80.00 applies 100.00, then
            // 50.00, and stops with 0 remaining. Rounding to cents at each step keeps binary
            // fractions from piling up.
            double remaining = total;
            for (const auto& [id, due] : *open) {
                if (remaining <= 0.005) break;
                const double applied = round_cents(std::min(remaining, due));
                payment.applications.push_back({id, applied});
                out.sum += applied;
                remaining = round_cents(remaining - applied);
            }
            // Money left over is refused, not stored as credit: 200.00 against the same 180.00 of
            // dues leaves 20.00, and the applications collected so far are never written.
            if (remaining > 0.005)
                return Stored{qbxml_refusal(3000, "The payment of " + two_decimals(total) +
                                                      " is more than the customer's open invoices; record the rest "
                                                      "in Quorvane."),
                              0, 0};
        }
        // Catches named applications without a PaymentAmount, which count as 0, and an automatic
        // payment whose total is missing or 0.
        bool applies = false;
        for (const auto& a : payment.applications) applies = applies || a.amount > 0.005;
        if (!applies) return Stored{qbxml_refusal(3000, "The payment applies nothing."), 0, 0};
        auto first = sales::import_received_payment_tx(ctx.db, payment);
        if (!first) return fail(first.error());
        out.first = *first;
        return out;
    });
    if (!stored) return fail(stored.error());
    if (stored->refusal) return std::move(*stored->refusal);
    auto ret = write_receive_payment_ret(ctx.db, stored->first, customer_id);
    if (!ret) return fail(ret.error());
    // Shows the sum applied, which can be less than the total: a TotalAmount of 100.00 with one
    // application of 60.00 reads "Payment 60.00".
    return added_outcome(std::move(*ret), "payment", stored->first, "Payment " + two_decimals(stored->sum));
}

}  // namespace qv::imports
