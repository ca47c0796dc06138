// InvoiceAdd and SalesReceiptAdd: a sales document pushed by the remote
// service becomes an invoice made by the invoice service (so it is numbered,
// taxed and posted as one typed in); a sales receipt is that invoice paid in
// full at once. The invoice, its external key and the payment are stored in
// one transaction; a RefNumber sent again answers with the first document.
#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "services/banking/external_refs.hpp"
#include "services/import/qbxml_document_steps.hpp"
#include "services/import/qbxml_handlers.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/import/qbxml_writers.hpp"
#include "services/import/xml_paths.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/new_invoice.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::imports {

namespace {

// Collects the numbered address lines that are present, then adds city, state and postal code as
// one last line joined by spaces. Addr1 "Dock 4", City "Lakeside" and PostalCode "100" without a
// State give two lines, "Dock 4" and "Lakeside 100". An address with no text gives none, not an
// empty string.
std::optional<std::string> ship_to_text(const XmlElement& record) {
    const XmlElement* ship = find_child_ignore_case(record, "ShipAddress");
    if (!ship) return std::nullopt;
    std::vector<std::string> lines;
    for (int n = 1; n <= 5; ++n)
        if (auto l = xml_numbered_text(*ship, n)) lines.push_back(std::move(*l));
    std::string place;
    for (std::string_view part : {"City", "State", "PostalCode"}) {
        if (auto t = xml_path_text(*ship, {part})) {
            if (!place.empty()) place += ' ';
            place += *t;
        }
    }
    if (!place.empty()) lines.push_back(std::move(place));
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Runs every check that can refuse the request before the transaction opens, so a refusal returns
// before store_qbxml_invoice is reached. Two kinds of bad end must stay apart: fail() carries an
// error of the program or database, while a refusal is a normal result holding a status for the
// peer.
Result<RequestOutcome> add_invoice_or_sales_receipt(QbxmlContext& ctx, const XmlElement& request, bool as_sr) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    const std::string_view kind = as_sr ? "sales receipt" : "invoice";
    auto customer = resolve_document_customer(ctx.db, record, kind);
    if (!customer) return fail(customer.error());
    if (!customer->id) return customer->refusal;
    const std::int64_t customer_id = *customer->id;

    const auto ref = xml_path_text(record, {"RefNumber"});
    std::optional<std::string> key;
    // Without a RefNumber the key stays none: neither check below runs, the invoice number is
    // passed on empty and store_qbxml_invoice sets no external reference.
    if (ref) {
        key = qbxml_external_key(ctx.connection_id, as_sr ? "salesreceipt" : "invoice", *ref);
        auto found = find_by_external_ref(ctx.db, "invoices", *key);
        if (!found) return fail(found.error());
        if (*found) {
            auto ret = write_invoice_ret(ctx.db, **found, as_sr);
            if (!ret) return fail(ret.error());
            return already_added_outcome(std::move(*ret), "invoice", **found, "Invoice " + *ref + " (already added)");
        }
        // This count must come after the key lookup. A document sent again already holds its own
        // number, so counting first would refuse it instead of answering with the stored one. What
        // is left to catch here is a number taken by an invoice that the key does not find.
        auto used = [&]() -> Result<std::int64_t> {
            auto g = db::lock_connection(ctx.db);
            return sales::count_invoices_with_number(g.conn(), *ref);
        }();
        if (!used) return fail(used.error());
        if (*used > 0) return qbxml_refusal(3000, "Invoice number " + *ref + " is already used in Quorvane.");
    }

    auto lines = read_document_lines(ctx.db, record, as_sr ? "SalesReceiptLineAdd" : "InvoiceLineAdd");
    if (!lines) return fail(lines.error());
    if (lines->refusal) return std::move(*lines->refusal);
    auto tax = resolve_document_tax(ctx.db, record, customer_id);
    if (!tax) return fail(tax.error());

    DateOrRefusal txn = read_qbxml_date(record, "TxnDate");
    if (txn.refusal) return std::move(*txn.refusal);
    DateOrRefusal due = read_qbxml_date(record, "DueDate");
    if (due.refusal) return std::move(*due.refusal);
    // Settled before the due date, which may be derived from it, and used again as the payment
    // date of a sales receipt.
    const std::string txn_date = txn_date_or_today(txn.date);
    std::string due_date;
    // A stated due date wins; otherwise a sales receipt is due on its own date, and an invoice's
    // date is worked out from the customer and the transaction date.
    if (due.date) {
        due_date = *due.date;
    } else if (as_sr) {
        due_date = txn_date;
    } else {
        auto d = sales::invoice_due_date(ctx.db, customer_id, txn_date);
        if (!d) return fail(d.error());
        due_date = std::move(*d);
    }

    models::Invoice inv;
    inv.invoice_number = ref.value_or("");
    inv.customer_id = customer_id;
    inv.invoice_date = txn_date;
    inv.due_date = due_date;
    inv.status = models::InvoiceStatus::Sent;
    inv.notes = xml_path_text(record, {"Memo"});
    if (auto ship = read_qbxml_ref(record, "ShipMethodRef")) inv.ship_via = ship->full_name;
    inv.customer_po_number = xml_path_text(record, {"PONumber"});
    inv.ship_to = ship_to_text(record);
    std::int32_t order = 0;
    sales::LineTaxes taxes = sales::LineTaxes::Checked;
    for (const DocumentLine& l : lines->lines) {
        // One line with a stated tax is enough to switch the whole document to AsCharged; Checked
        // stays only when no line states one.
        if (l.stated_tax) taxes = sales::LineTaxes::AsCharged;
        models::InvoiceLineItem li;
        // A line whose item was not resolved sets neither id and is kept by its description,
        // quantity and rate.
        if (l.item.kind == ItemRefKind::Kind::Product) li.product_id = l.item.id;
        if (l.item.kind == ItemRefKind::Kind::Service) li.service_id = l.item.id;
        li.line_order = order++;
        li.description = l.description;
        li.quantity = l.quantity;
        li.unit_price = l.rate;
        li.discount_percent = 0;
        // The net is taken from li as filled so far, so quantity, unit price and discount must be
        // set above this line.
        const DocumentLineTax charged = document_line_tax(*tax, l, sales::invoice_line_net(li));
        li.tax_rate_id = charged.tax_rate_id;
        li.tax_amount = charged.tax_amount;
        inv.line_items.push_back(std::move(li));
    }

    // inv is moved away inside the lambda, so nothing below may read it; the stored invoice, with
    // its id and number, comes back as saved.
    auto saved = db::with_transaction(ctx.db, [&]() -> Result<models::Invoice> {
        return store_qbxml_invoice(ctx.db, std::move(inv), taxes, key, as_sr, record, txn_date);
    });
    if (!saved) return fail(saved.error());
    const std::int64_t id = saved->id.value_or(0);
    auto ret = write_invoice_ret(ctx.db, id, as_sr);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "invoice", id, "Invoice " + saved->invoice_number);
}

}  // namespace

// Opens no transaction of its own and must be called inside one: when the key or the payment
// fails, the invoice is already saved, and only the caller's transaction can take it back.
Result<models::Invoice> store_qbxml_invoice(db::Database& db, models::Invoice invoice, sales::LineTaxes taxes,
                                            const std::optional<std::string>& key, bool as_sales_receipt,
                                            const XmlElement& request, const std::string& payment_date) {
    auto saved = sales::save_new_invoice(db, std::move(invoice), taxes);
    if (!saved) return saved;
    const std::int64_t id = saved->id.value_or(0);
    if (key) {
        if (auto s = banking::set_external_ref(db, "invoices", id, *key); !s) return fail(s.error());
    }
    // The total comes from the saved invoice, which is also the amount paid. Half a cent is the
    // limit: a receipt of 0.00 gets no payment, one of 0.01 does.
    if (as_sales_receipt && saved->total > 0.005) {
        auto bank = find_deposit_bank_account(db, request);
        if (!bank) return fail(bank.error());
        models::Payment p;
        p.invoice_id = id;
        p.payment_date = payment_date;
        p.amount = saved->total;
        if (auto method = read_qbxml_ref(request, "PaymentMethodRef")) p.payment_method = method->full_name;
        p.reference_number = xml_path_text(request, {"CheckNumber"});
        p.bank_account_id = *bank;
        // Exactly one target is set: the bank account when one was found, else undeposited funds.
        p.to_undeposited_funds = !*bank;
        p.returned = false;
        if (auto r = sales::record_invoice_payment(db, std::move(p)); !r) return fail(r.error());
    }
    return saved;
}

Result<RequestOutcome> qbxml_invoice_add(QbxmlContext& ctx, const XmlElement& request) {
    return add_invoice_or_sales_receipt(ctx, request, false);
}

Result<RequestOutcome> qbxml_sales_receipt_add(QbxmlContext& ctx, const XmlElement& request) {
    return add_invoice_or_sales_receipt(ctx, request, true);
}

}  // namespace qv::imports
