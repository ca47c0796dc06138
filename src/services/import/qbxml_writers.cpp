/*
 * Turns stored customers, vendors, items and documents into the qbXML record texts sent to the
 * peer. A writer loads its row, fails at once if that or a later read fails, and appends elements
 * to one string in a fixed order. Customer and vendor names pass through a lookup that prefers the
 * name the peer keeps, so records and references show a party under the same name. The functions
 * taking a list of ids hold the connection lock, wrap the single-record writers as callbacks and
 * leave the collecting to shared helpers.
 */
#include "services/import/qbxml_writers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "db/connection.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/sales_lines.hpp"
#include "models/purchases/vendor.hpp"
#include "repositories/import/qbwc_connection_rows.hpp"
#include "repositories/import/qbwc_peer_names.hpp"
#include "repositories/rows/row_read.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/customers.hpp"
#include "services/sales/invoice_payments.hpp"
#include "util/dates.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

std::string text_or_empty(const std::optional<std::string>& t) { return t ? *t : std::string(); }

// Makes the ids that come back in later requests: customer 42 is QV-C-42. The reference lookups
// recognise a record by its kind letters, so changing a prefix here breaks references the peer has
// already stored.
std::string id_text(std::string_view kind, std::int64_t id) { return "QV-" + std::string(kind) + "-" + std::to_string(id); }

std::string bool_text(bool b) { return b ? "true" : "false"; }

std::string ref_block(std::string_view name, const std::string& list_id, const std::optional<std::string>& full_name) {
    std::string out = xml_open_tag(name);
    out += xml_text_element("ListID", list_id);
    // No name means no FullName element at all, so the reference then rests on its ListID alone.
    if (full_name) out += xml_text_element("FullName", *full_name);
    out += xml_close_tag(name);
    return out;
}

// TxnID, TimeCreated, TimeModified, EditSequence "1", TxnNumber: the head of
// every transaction record.
std::string txn_head(std::string_view kind, std::int64_t id, const std::optional<std::string>& created,
                     const std::optional<std::string>& updated) {
    // The row id goes out twice, prefixed and bare: invoice 12 has TxnID QV-INV-12 and TxnNumber
    // 12.
    std::string out = xml_text_element("TxnID", id_text(kind, id));
    out += xml_text_element("TimeCreated", qbxml_time_text(created));
    out += xml_text_element("TimeModified", qbxml_time_text(updated));
    out += xml_text_element("EditSequence", "1");
    out += xml_text_element("TxnNumber", std::to_string(id));
    return out;
}

std::string shortest_number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end of the text comes from r.ptr. The shortest
    // form of a double fits well within 64 characters, which is why the error code is not looked
    // at.
    return std::string(buf, r.ptr);
}

// row_version, created_at, updated_at of a party row (and for customers the
// balance on the books).
struct PartyStamp {
    std::int64_t row_version = 0;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    double balance = 0;
};

// Reads columns by position, so the SQL must select row_version, created_at and updated_at in that
// order, and take the id as its only parameter. Pass with_balance only when a fourth column holds
// the balance: the customer query has one, the vendor query does not, and there the balance stays
// 0.
Result<PartyStamp> read_party_stamp(db::Database& db, std::string_view sql, std::int64_t id, bool with_balance) {
    auto g = db::lock_connection(db);
    auto row = g->query_row(
        sql,
        [&](db::Stmt& st) -> DbResult<PartyStamp> {
            PartyStamp p;
            auto v = db::read_int64(st, 0);
            if (!v) return std::unexpected(v.error());
            p.row_version = *v;
            auto c = db::read_optional_text(st, 1);
            if (!c) return std::unexpected(c.error());
            p.created_at = std::move(*c);
            auto u = db::read_optional_text(st, 2);
            if (!u) return std::unexpected(u.error());
            p.updated_at = std::move(*u);
            if (with_balance) {
                auto b = db::read_double(st, 3);
                if (!b) return std::unexpected(b.error());
                p.balance = *b;
            }
            return p;
        },
        id);
    if (!row) return fail(AppError::from_sqlite(row.error()));
    return std::move(*row);
}

}  // namespace

// Gives a single-record result the optional shape the collecting helpers expect. A failure stays a
// failure and is never turned into an empty optional, so an unreadable row is reported rather than
// passed off as absent.
Result<std::optional<std::string>> as_collected(Result<std::string> record) {
    if (!record) return fail(record.error());
    return std::optional<std::string>(std::move(*record));
}

// Two decimals whatever the amount: 12.5 becomes 12.50 and 0 becomes 0.00. snprintf is bounded by
// the buffer, so a huge value would be cut short instead of running past it.
std::string xml_amount_element(std::string_view name, double amount) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", amount);
    return xml_text_element(name, buf);
}

std::string xml_address_block(std::string_view block, const std::optional<std::string>& line1,
                              const std::optional<std::string>& line2, const std::optional<std::string>& city,
                              const std::optional<std::string>& state, const std::optional<std::string>& postal_code) {
    auto has = [](const std::optional<std::string>& t) { return t && !t->empty(); };
    // Only the two lines and the city decide whether there is an address. A state or postal code
    // alone gives an empty string, which the callers append without effect; a city alone gives the
    // block, with the absent parts passed on as empty text.
    if (!has(line1) && !has(line2) && !has(city)) return {};
    std::string out = xml_open_tag(block);
    out += xml_text_element("Addr1", text_or_empty(line1));
    out += xml_text_element("Addr2", text_or_empty(line2));
    out += xml_text_element("City", text_or_empty(city));
    out += xml_text_element("State", text_or_empty(state));
    out += xml_text_element("PostalCode", text_or_empty(postal_code));
    out += xml_close_tag(block);
    return out;
}

std::string qbxml_time_text(const std::optional<std::string>& stored) {
    // A row without a stored time is given the present local time, so its text differs from one
    // call to the next.
    if (!stored) return dates::local_timestamp_now();
    std::string out = *stored;
    // Stored times part the day from the clock time with a space, where the XML form has a T.
    for (char& c : out)
        if (c == ' ') c = 'T';
    return out;
}

// The name a customer carries here: the company name unless it is missing or blank, else first and
// last name. The company name is trimmed only for the test and returned as stored. Trimming the
// joined name removes the space left by a missing part: "Ann" with no last name gives "Ann", and
// no names at all give an empty string.
std::string customer_display_name(const models::Customer& customer) {
    if (customer.company_name && !util::trim_unicode_space(*customer.company_name).empty())
        return *customer.company_name;
    const std::string joined = text_or_empty(customer.first_name) + " " + text_or_empty(customer.last_name);
    return std::string(util::trim_unicode_space(joined));
}

// The name the peer keeps for this customer wins; own_name is used only when none is kept. A
// failed read is an error and does not fall back to own_name, since the peer would then see the
// customer under another name.
Result<std::string> qbxml_customer_name(db::Database& db, std::int64_t customer_id, std::string own_name) {
    auto g = db::lock_connection(db);
    auto kept = repo::read_peer_customer_name(g.conn(), customer_id);
    if (!kept) return fail(kept.error());
    return kept->value_or(std::move(own_name));
}

// The same choice for vendors, from the names kept for them.
Result<std::string> qbxml_vendor_name(db::Database& db, std::int64_t vendor_id, std::string own_name) {
    auto g = db::lock_connection(db);
    auto kept = repo::read_peer_vendor_name(g.conn(), vendor_id);
    if (!kept) return fail(kept.error());
    return kept->value_or(std::move(own_name));
}

Result<std::string> write_customer_ret(db::Database& db, std::int64_t customer_id) {
    auto c = sales::load_customer(db, customer_id);
    if (!c) return fail(c.error());
    // The posted invoices by their standing (the same invoices as by their
    // status): the balance is summed in the customer/standing index alone.
    auto stamp = read_party_stamp(
        db,
        "SELECT row_version, created_at, updated_at, COALESCE((SELECT SUM(balance_due) FROM invoices WHERE "
        "customer_id = ?1 AND standing NOT IN ('draft','void')), 0) FROM customers WHERE id = ?1",
        customer_id, true);
    // The balance sums what is still due on invoices that are neither draft nor void: 100 and 40
    // posted with 30 in draft give 140. COALESCE turns the NULL sum of a customer without such
    // invoices into 0, so read_double always has a number to read.
    if (!stamp) return fail(stamp.error());
    auto name = qbxml_customer_name(db, customer_id, customer_display_name(*c));
    if (!name) return fail(name.error());
    std::string out = xml_open_tag("CustomerRet");
    out += xml_text_element("ListID", id_text("C", customer_id));
    out += xml_text_element("TimeCreated", qbxml_time_text(stamp->created_at));
    out += xml_text_element("TimeModified", qbxml_time_text(stamp->updated_at));
    // Customers and vendors send their row version here, unlike transactions and items, which send
    // a constant 1.
    out += xml_text_element("EditSequence", std::to_string(stamp->row_version));
    // Name and FullName are equal and Sublevel is 0 because customers are written flat: no parent
    // and no "Parent:Child" path.
    out += xml_text_element("Name", *name);
    out += xml_text_element("FullName", *name);
    out += xml_text_element("IsActive", bool_text(c->is_active));
    out += xml_text_element("Sublevel", "0");
    out += xml_text_element("CompanyName", text_or_empty(c->company_name));
    out += xml_text_element("FirstName", text_or_empty(c->first_name));
    out += xml_text_element("LastName", text_or_empty(c->last_name));
    out += xml_address_block("BillAddress", c->billing_address_line1, c->billing_address_line2, c->billing_city,
                             c->billing_state, c->billing_postal_code);
    out += xml_address_block("ShipAddress", c->shipping_address_line1, c->shipping_address_line2, c->shipping_city,
                             c->shipping_state, c->shipping_postal_code);
    out += xml_text_element("Phone", text_or_empty(c->phone));
    // The mobile number travels as AltPhone in both directions; read_customer_fields takes it from
    // the same element.
    out += xml_text_element("AltPhone", text_or_empty(c->mobile));
    out += xml_text_element("Email", text_or_empty(c->email));
    out += xml_text_element("AccountNumber", text_or_empty(c->customer_number));
    // With no jobs below a customer there is one sum, so both balance elements carry it.
    out += xml_amount_element("Balance", stamp->balance);
    out += xml_amount_element("TotalBalance", stamp->balance);
    out += xml_close_tag("CustomerRet");
    return out;
}

Result<std::string> write_vendor_ret(db::Database& db, std::int64_t vendor_id) {
    auto v = purchases::load_vendor(db, vendor_id);
    if (!v) return fail(v.error());
    // Three columns only, hence false: asking for a balance here would read a column the query
    // does not have.
    auto stamp = read_party_stamp(db, "SELECT row_version, created_at, updated_at FROM vendors WHERE id = ?1",
                                  vendor_id, false);
    if (!stamp) return fail(stamp.error());
    auto name = qbxml_vendor_name(db, vendor_id, v->company_name);
    if (!name) return fail(name.error());
    std::string out = xml_open_tag("VendorRet");
    out += xml_text_element("ListID", id_text("V", vendor_id));
    out += xml_text_element("TimeCreated", qbxml_time_text(stamp->created_at));
    out += xml_text_element("TimeModified", qbxml_time_text(stamp->updated_at));
    out += xml_text_element("EditSequence", std::to_string(stamp->row_version));
    out += xml_text_element("Name", *name);
    out += xml_text_element("IsActive", bool_text(v->is_active));
    out += xml_text_element("CompanyName", v->company_name);
    out += xml_address_block("VendorAddress", v->address_line1, v->address_line2, v->city, v->state, v->postal_code);
    out += xml_text_element("Phone", text_or_empty(v->phone));
    out += xml_text_element("Email", text_or_empty(v->email));
    out += xml_text_element("Contact", text_or_empty(v->contact_name));
    out += xml_text_element("IsVendorEligibleFor1099", bool_text(v->is_1099_eligible));
    out += xml_close_tag("VendorRet");
    return out;
}

Result<std::vector<std::string>> write_vendor_rets(db::Database& db, const std::vector<std::int64_t>& ids) {
    // The lock is held over the whole collection, while write_vendor_ret takes it again for each
    // vendor, so lock_connection has to allow nesting on one thread. The callback ignores the
    // connection it is handed because the writer starts from db.
    auto g = db::lock_connection(db);
    return collect_vendor_rets(g.conn(), ids, [&](db::Connection&, std::int64_t id) {
        return as_collected(write_vendor_ret(db, id));
    });
}

// One invoice row serves both record kinds, and the caller's flag picks the form. Invoice 12 goes
// out as InvoiceRet with QV-INV-12 or as SalesReceiptRet with QV-SR-12. The flag is not checked
// against the row.
Result<std::string> write_invoice_ret(db::Database& db, std::int64_t invoice_id, bool as_sales_receipt) {
    auto inv = repo::peek_invoice(db, invoice_id);
    if (!inv) return fail(inv.error());
    const std::string_view element = as_sales_receipt ? "SalesReceiptRet" : "InvoiceRet";
    std::string out = xml_open_tag(element);
    out += txn_head(as_sales_receipt ? "SR" : "INV", invoice_id, inv->created_at, inv->updated_at);
    // The name loaded with the invoice is only the fallback for the kept one. When both are
    // missing the text is empty and the reference carries the ListID alone.
    auto customer = qbxml_customer_name(db, inv->customer_id, std::string(text_or_empty(inv->customer_name)));
    if (!customer) return fail(customer.error());
    out += ref_block("CustomerRef", id_text("C", inv->customer_id),
                     customer->empty() ? std::nullopt : std::optional<std::string>(*customer));
    out += xml_text_element("TxnDate", inv->invoice_date);
    out += xml_text_element("RefNumber", inv->invoice_number);
    out += xml_text_element("DueDate", inv->due_date);
    out += xml_amount_element("Subtotal", inv->subtotal);
    out += xml_amount_element("SalesTaxTotal", inv->tax_amount);
    out += xml_amount_element("TotalAmount", inv->total);
    // A sales receipt is paid when it is made, so the applied amount, the open balance and the
    // paid flag belong to invoices only.
    if (!as_sales_receipt) {
        out += xml_amount_element("AppliedAmount", -inv->amount_paid);
        out += xml_amount_element("BalanceRemaining", inv->balance_due);
        // Half a cent of tolerance for sums held as doubles: a balance of 0.004 counts as paid,
        // 0.01 does not, and a balance below zero does.
        out += xml_text_element("IsPaid", bool_text(inv->balance_due <= 0.005));
    }
    out += xml_close_tag(element);
    return out;
}

// Built like an invoice record, with the same head and customer reference, but without a due date
// or payment amounts.
Result<std::string> write_sales_order_ret(db::Database& db, std::int64_t order_id) {
    auto so = repo::load_sales_order(db, order_id);
    if (!so) return fail(so.error());
    std::string out = xml_open_tag("SalesOrderRet");
    out += txn_head("SO", order_id, so->created_at, so->updated_at);
    auto customer = qbxml_customer_name(db, so->customer_id, std::string(text_or_empty(so->customer_name)));
    if (!customer) return fail(customer.error());
    out += ref_block("CustomerRef", id_text("C", so->customer_id),
                     customer->empty() ? std::nullopt : std::optional<std::string>(*customer));
    out += xml_text_element("TxnDate", so->order_date);
    out += xml_text_element("RefNumber", so->order_number);
    out += xml_amount_element("Subtotal", so->subtotal);
    out += xml_amount_element("SalesTaxTotal", so->tax_amount);
    out += xml_amount_element("TotalAmount", so->total);
    out += xml_text_element("IsManuallyClosed", "false");
    out += xml_text_element("IsFullyInvoiced", "false");
    out += xml_close_tag("SalesOrderRet");
    return out;
}

Result<std::string> write_bill_ret(db::Database& db, std::int64_t bill_id) {
    auto b = purchases::load_bill(db, bill_id);
    if (!b) return fail(b.error());
    std::string out = xml_open_tag("BillRet");
    out += txn_head("BILL", bill_id, b->created_at, b->updated_at);
    auto vendor = qbxml_vendor_name(db, b->vendor_id, text_or_empty(b->vendor_name));
    if (!vendor) return fail(vendor.error());
    out += ref_block("VendorRef", id_text("V", b->vendor_id),
                     vendor->empty() ? std::nullopt : std::optional<std::string>(*vendor));
    out += xml_text_element("TxnDate", b->bill_date);
    out += xml_text_element("DueDate", b->due_date);
    // AmountDue is the whole bill, not what is left of it: a bill of 200 with 150 still due gives
    // AmountDue 200.00, OpenAmount 150.00 and IsPaid false.
    out += xml_amount_element("AmountDue", b->total);
    out += xml_text_element("RefNumber", text_or_empty(b->reference_number));
    out += xml_text_element("IsPaid", bool_text(b->balance_due <= 0.005));
    out += xml_amount_element("OpenAmount", b->balance_due);
    out += xml_close_tag("BillRet");
    return out;
}

Result<std::string> write_purchase_order_ret(db::Database& db, std::int64_t order_id) {
    auto po = purchases::load_purchase_order(db, order_id);
    if (!po) return fail(po.error());
    std::string out = xml_open_tag("PurchaseOrderRet");
    out += txn_head("PO", order_id, po->created_at, po->updated_at);
    // As for bills, the vendor's kept name comes before the name loaded with the order, and an
    // empty result leaves the ListID alone.
    auto vendor = qbxml_vendor_name(db, po->vendor_id, text_or_empty(po->vendor_name));
    if (!vendor) return fail(vendor.error());
    out += ref_block("VendorRef", id_text("V", po->vendor_id),
                     vendor->empty() ? std::nullopt : std::optional<std::string>(*vendor));
    out += xml_text_element("TxnDate", po->order_date);
    out += xml_text_element("RefNumber", po->po_number);
    out += xml_amount_element("TotalAmount", po->total);
    out += xml_text_element("IsManuallyClosed", "false");
    out += xml_text_element("IsFullyReceived", "false");
    out += xml_close_tag("PurchaseOrderRet");
    return out;
}

// The caller supplies the customer, and nothing here compares it with the payment, so it must be
// the one the payment was made for. The reference carries no FullName, which saves the name
// lookup. The head is written out by hand because this record has no time elements, which txn_head
// would add.
Result<std::string> write_receive_payment_ret(db::Database& db, std::int64_t payment_id, std::int64_t customer_id) {
    auto p = sales::load_payment(db, payment_id);
    if (!p) return fail(p.error());
    std::string out = xml_open_tag("ReceivePaymentRet");
    out += xml_text_element("TxnID", id_text("PMT", payment_id));
    out += xml_text_element("EditSequence", "1");
    out += xml_text_element("TxnNumber", std::to_string(payment_id));
    out += ref_block("CustomerRef", id_text("C", customer_id), std::nullopt);
    out += xml_text_element("TxnDate", p->payment_date);
    out += xml_text_element("RefNumber", text_or_empty(p->reference_number));
    out += xml_amount_element("TotalAmount", p->amount);
    out += xml_text_element("UnusedPayment", "0.00");
    out += xml_text_element("UnusedCredits", "0.00");
    out += xml_close_tag("ReceivePaymentRet");
    return out;
}

Result<RequestOutcome> write_transaction_rets(db::Database& db, std::string_view query_name,
                                              const std::vector<std::int64_t>& ids, bool named_by_reference,
                                              const std::vector<std::string>& not_found) {
    // Adapts a writer to the callback type. The writer is captured by value because the callback
    // outlives this call; db is captured by reference, which holds because the callbacks are used
    // before the function returns.
    auto builder = [&](auto write) -> QbxmlRetBuilder {
        return [&db, write](db::Connection&, std::int64_t id) { return as_collected(write(db, id)); };
    };
    // The entries are matched to the struct's members by position and all have the same type, so a
    // swapped pair would still compile and answer one query with another kind of record. Keep the
    // order: invoice, sales receipt, sales order, purchase order, bill.
    const QbxmlTransactionBuilders builders{
        builder([](db::Database& d, std::int64_t id) { return write_invoice_ret(d, id, false); }),
        builder([](db::Database& d, std::int64_t id) { return write_invoice_ret(d, id, true); }),
        builder([](db::Database& d, std::int64_t id) { return write_sales_order_ret(d, id); }),
        builder([](db::Database& d, std::int64_t id) { return write_purchase_order_ret(d, id); }),
        builder([](db::Database& d, std::int64_t id) { return write_bill_ret(d, id); }),
    };
    // Held until the answer is built; the writers called below lock the same connection again.
    auto g = db::lock_connection(db);
    auto records = collect_transaction_rets(g.conn(), query_name, ids, builders);
    if (!records) return fail(records.error());
    return outcome_query(*records, named_by_reference, not_found);
}

Result<std::string> build_item_ret(db::Database& db, std::int32_t kind, std::int64_t id) {
    // The code or sku is the item's name for the peer, since resolve_item_ref looks an item up by
    // it; a missing or blank one gives way to the plain name. The sku is returned untrimmed.
    auto item_name = [](const std::optional<std::string>& code, const std::string& name) {
        if (code && !util::trim_unicode_space(*code).empty()) return *code;
        return name;
    };
    // Any kind other than the service one falls through to the product branch, so the id must then
    // be a product's.
    if (kind == kQbxmlServiceItem) {
        auto s = items::load_service(db, id);
        if (!s) return fail(s.error());
        const std::string name = item_name(s->code, s->name);
        std::string out = xml_open_tag("ItemServiceRet");
        out += xml_text_element("ListID", id_text("S", id));
        out += xml_text_element("TimeCreated", qbxml_time_text(s->created_at));
        out += xml_text_element("TimeModified", qbxml_time_text(s->updated_at));
        out += xml_text_element("EditSequence", "1");
        out += xml_text_element("Name", name);
        out += xml_text_element("FullName", name);
        out += xml_text_element("IsActive", bool_text(s->is_active));
        out += xml_open_tag("SalesOrPurchase");
        out += xml_text_element("Desc", s->name);
        out += xml_amount_element("Price", s->default_price);
        out += xml_close_tag("SalesOrPurchase");
        out += xml_close_tag("ItemServiceRet");
        return out;
    }
    auto p = items::load_product(db, id);
    if (!p) return fail(p.error());
    const std::string name = item_name(p->sku, p->name);
    // Inventory tracking decides both the element name and, below, how the prices are laid out.
    const std::string_view element = p->track_inventory ? "ItemInventoryRet" : "ItemNonInventoryRet";
    std::string out = xml_open_tag(element);
    out += xml_text_element("ListID", id_text("P", id));
    out += xml_text_element("TimeCreated", qbxml_time_text(p->created_at));
    out += xml_text_element("TimeModified", qbxml_time_text(p->updated_at));
    out += xml_text_element("EditSequence", "1");
    out += xml_text_element("Name", name);
    out += xml_text_element("FullName", name);
    out += xml_text_element("IsActive", bool_text(p->is_active));
    // The same four elements serve both product forms, so they are built once: directly in the
    // record for a tracked product, wrapped in SalesAndPurchase for an untracked one.
    std::string prices = xml_text_element("SalesDesc", p->name);
    prices += xml_amount_element("SalesPrice", p->unit_price);
    prices += xml_text_element("PurchaseDesc", p->name);
    prices += xml_amount_element("PurchaseCost", p->cost_price);
    if (p->track_inventory) {
        out += prices;
        // A quantity is not money and keeps its own precision: 2.125 on hand stays 2.125, where
        // the amount format would cut it to two decimals. Untracked products send no quantity.
        out += xml_text_element("QuantityOnHand", shortest_number(p->quantity_on_hand));
    } else {
        out += xml_open_tag("SalesAndPurchase") + prices + xml_close_tag("SalesAndPurchase");
    }
    out += xml_close_tag(element);
    return out;
}

}  // namespace qv::imports
