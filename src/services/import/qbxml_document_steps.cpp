/*
 * Turns the parts shared by qbXML document adds into values the add handlers can store. A
 * request's lines are read into DocumentLine values with quantity, rate and item settled. The
 * document's tax rate is then resolved once, and the line converters combine both into order rows,
 * rounding each total before tax is taken from it. What the web service sent wrong comes back as a
 * refusal inside a successful result, while a failed lookup or statement comes back as an error,
 * so callers test the error first, then the refusal, and only then use the value.
 */
#include "services/import/qbxml_document_steps.hpp"

#include "db/connection.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/sales_lines.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/banking/external_refs.hpp"
#include "services/import/xml_paths.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/purchases/bills.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::imports {

// Stops at the first item that cannot be resolved, so `lines` may hold the earlier lines when
// `refusal` is set and must not be used then.
Result<LinesOrRefusal> read_document_lines(db::Database& db, const XmlElement& element,
                                           std::string_view line_element) {
    LinesOrRefusal out;
    bool any = false;
    for (const XmlElement& child : element.children) {
        if (!util::ascii_iequal(child.name, line_element)) continue;
        any = true;
        DocumentLine line;
        const auto item_ref = read_qbxml_ref(child, "ItemRef");
        if (item_ref) {
            auto item = resolve_item_ref(db, item_ref->id, item_ref->full_name);
            if (!item) return fail(item.error());
            // A reference that names nothing is refused, but a line with no ItemRef at all is
            // accepted and keeps an empty item.
            if (!item->found()) {
                const std::string shown = item_ref->full_name ? *item_ref->full_name : item_ref->id.value_or("");
                out.refusal = qbxml_refusal(3140, "There is an invalid reference to QuickBooks Item \"" + shown + "\".");
                return out;
            }
            line.item = *item;
        }
        const auto quantity = read_number_child(child, "Quantity");
        auto rate = read_number_child(child, "Rate");
        // Cost stands in only when Rate is missing or unreadable as a number; with both present,
        // Rate wins.
        if (!rate) rate = read_number_child(child, "Cost");
        const auto amount = read_number_child(child, "Amount");
        // Kept as a lambda because it reads the database: only the branches that lack both a rate
        // and a usable amount call it.
        auto price = [&]() { return item_sales_price(db, line.item); };
        // Quantity and rate together settle the line and Amount is not consulted. The branches
        // below fill in whichever of the two is missing.
        if (quantity && rate) {
            line.quantity = *quantity;
            line.rate = *rate;
        } else if (quantity) {
            line.quantity = *quantity;
            // Quantity 3 with Amount 100 gives a rate of 33.333..., left unrounded so that 3 times
            // the rate still rounds to 100.00. A zero quantity cannot be divided by and takes the
            // item's own price instead.
            if (amount && *quantity != 0) {
                line.rate = *amount / *quantity;
            } else {
                auto p = price();
                if (!p) return fail(p.error());
                line.rate = *p;
            }
        } else if (rate) {
            line.quantity = 1;
            line.rate = *rate;
        } else if (amount) {
            // An amount alone becomes one unit at that price, so the line total equals the amount.
            line.quantity = 1;
            line.rate = *amount;
        } else if (line.item.found()) {
            // An item with no figures is sold as one unit at its stored price. A line with neither
            // item nor figures keeps quantity 0 and rate 0, which leaves a text-only line.
            auto p = price();
            if (!p) return fail(p.error());
            line.quantity = 1;
            line.rate = *p;
        }
        if (auto desc = xml_path_text(child, {"Desc"})) line.description = std::move(*desc);
        else if (item_ref && item_ref->full_name) line.description = *item_ref->full_name;
        const auto code = read_qbxml_ref(child, "SalesTaxCodeRef");
        // Lines are taxable unless the code's name starts with "non" in any case, such as "Non" or
        // "NON"; a missing code, or one without a FullName, counts as taxable.
        line.taxable = !(code && code->full_name && util::ascii_lower(*code->full_name).starts_with("non"));
        line.stated_tax = read_number_child(child, "TaxAmount");
        out.lines.push_back(std::move(line));
    }
    if (!any) out.refusal = qbxml_refusal(3000, "The transaction has no lines.");
    return out;
}

// The chain decides first and the customer tax code is looked at afterwards, because the code may
// cancel a fallback rate but not a rate the request named.
Result<std::optional<DocumentTax>> resolve_document_tax(db::Database& db, const XmlElement& element,
                                                        std::int64_t customer_id) {
    std::optional<std::int64_t> named;
    // A reference that matches no stored rate leaves `named` empty, so the chain goes on as if the
    // request had named none.
    if (auto ref = read_qbxml_ref(element, "ItemSalesTaxRef")) named = find_tax_rate_ref(db, ref->id, ref->full_name);
    auto chain = sales::sales_line_tax_rate(db, customer_id, named);
    if (!chain) return fail(chain.error());
    if (!*chain) return std::optional<DocumentTax>{};
    const auto& rate = **chain;
    // Comparing ids shows whether the chain really chose the named rate or passed over it for
    // another one.
    const bool named_rate = named && rate.id == *named;
    if (auto code = read_qbxml_ref(element, "CustomerSalesTaxCodeRef");
        !named_rate && code && code->full_name && util::ascii_lower(*code->full_name).starts_with("non"))
        return std::optional<DocumentTax>{};
    return std::optional<DocumentTax>(DocumentTax{rate.id, rate.rate});
}

// Expects `net` already rounded to cents. The stated tax is tested before the rate and the taxable
// flag, so a line stating 1.50 keeps 1.50 even on a document without a rate, then with no rate id.
DocumentLineTax document_line_tax(const std::optional<DocumentTax>& tax, const DocumentLine& line, double net) {
    if (line.stated_tax)
        return DocumentLineTax{tax ? std::optional<std::int64_t>(tax->tax_rate_id) : std::nullopt,
                               round_cents(*line.stated_tax)};
    if (!tax || !line.taxable) return {};
    return DocumentLineTax{tax->tax_rate_id, sales::sales_line_tax(net, tax->percent)};
}

// Reads the item afresh on each call; an item of neither kind is priced at 0 without touching the
// database.
Result<double> item_sales_price(db::Database& db, const ItemRefKind& item) {
    using Kind = ItemRefKind::Kind;
    if (item.kind == Kind::Product) {
        auto p = items::load_product(db, item.id);
        if (!p) return fail(p.error());
        return p->unit_price;
    }
    if (item.kind == Kind::Service) {
        auto s = items::load_service(db, item.id);
        if (!s) return fail(s.error());
        return s->default_price;
    }
    return 0.0;
}

// With connection 4 and ref 1001 the key starts "qbwc:4:" and ends ":1001", so the same ref on
// another connection gives a different key. The ref goes in unchanged, and a repeated request
// therefore builds the same key, which find_by_external_ref can look up.
std::string qbxml_external_key(std::int64_t connection_id, std::string_view kind, std::string_view ref) {
    return "qbwc:" + std::to_string(connection_id) + ":" + std::string(kind) + ":" + std::string(ref);
}

Result<std::optional<std::int64_t>> find_by_external_ref(db::Database& db, std::string_view table,
                                                         std::string_view key) {
    // The table name comes from the handlers, never from the request; it is
    // still checked against the known list before it is put into SQL.
    if (!banking::carries_external_ref(table))
        return fail(AppError::validation("Unknown table for an outside reference: " + std::string(table)));
    auto g = db::lock_connection(db);
    // SQL parameters can stand for values but not for table names, so the name is joined into the
    // text while the key is bound.
    auto r = g->query_optional("SELECT id FROM " + std::string(table) + " WHERE external_ref = ?1",
                               [](db::Stmt& st) { return db::read_int64(st, 0); }, key);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// Takes the connection rather than the database so that the count can run under a lock the caller
// already has, together with the statements that depend on it.
Result<std::int64_t> count_po_number(db::Connection& conn, std::string_view number) {
    auto r = conn.query_row("SELECT COUNT(*) FROM purchase_orders WHERE po_number = ?1",
                            [](db::Stmt& st) { return db::read_int64(st, 0); }, number);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

DateOrRefusal read_qbxml_date(const XmlElement& element, std::string_view child) {
    DateOrRefusal out;
    const auto text = xml_path_text(element, {child});
    if (!text) return out;
    std::string_view day = *text;
    // "2024-03-05T23:30:00-08:00" becomes "2024-03-05": the day is taken as written, with no shift
    // between time zones.
    if (day.size() > 10 && day[10] == 'T') day = day.substr(0, 10);
    if (!dates::parse_civil_date(day)) {
        // Quotes the whole text as received, not the part cut at the "T".
        out.refusal = qbxml_refusal(3000, "The " + std::string(child) + " \"" + *text + "\" isn't a date (YYYY-MM-DD).");
        return out;
    }
    out.date = std::string(day);
    return out;
}

std::string txn_date_or_today(const std::optional<std::string>& date) { return date ? *date : dates::local_today(); }

// The element's text is handed on as written; unlike read_qbxml_date, nothing here parses it as a
// day.
std::optional<std::string> due_date_or_element(const std::optional<std::string>& due, const XmlElement& element) {
    if (due) return due;
    return xml_path_text(element, {"DueDate"});
}

std::string due_date_from_terms(const std::optional<std::string>& due, std::string_view txn_date,
                                std::optional<std::int32_t> terms_days) {
    if (due) return *due;
    const auto day = dates::parse_civil_date(txn_date);
    if (!day) return std::string(txn_date);
    // The 30 days apply only when terms are absent; terms of 0 keep the same day. Without terms,
    // 2024-01-31 gives 2024-03-01.
    const auto later = dates::add_days(*day, terms_days.value_or(30));
    if (!later) return std::string(txn_date);
    return dates::format_civil_date(*later);
}

RequestOutcome added_outcome(std::string record, std::string_view kind, std::int64_t id, std::string label) {
    return outcome_added(std::move(record), id, std::move(label), std::string(kind));
}

RequestOutcome already_added_outcome(std::string record, std::string_view kind, std::int64_t id, std::string label) {
    // Built as a normal add, with only the message changed, so the answer carries the existing
    // record and id in the same form as a first add.
    RequestOutcome o = added_outcome(std::move(record), kind, id, std::move(label));
    o.status_message = "Already added on an earlier sync.";
    return o;
}

// Takes the creation's result as it came, so a failed creation passes its error through and no
// bill is loaded.
Result<std::string> bill_label(db::Database& db, const Result<std::int64_t>& created) {
    if (!created) return fail(created.error());
    auto bill = purchases::load_bill(db, *created);
    if (!bill) return fail(bill.error());
    return "Bill " + bill->bill_number;
}

std::vector<models::SalesOrderLineItem> to_sales_order_lines(const std::vector<DocumentLine>& lines,
                                                             const std::optional<DocumentTax>& tax) {
    std::vector<models::SalesOrderLineItem> out;
    out.reserve(lines.size());
    std::int32_t order = 0;
    for (const DocumentLine& l : lines) {
        models::SalesOrderLineItem s;
        if (l.item.kind == ItemRefKind::Kind::Product) s.product_id = l.item.id;
        if (l.item.kind == ItemRefKind::Kind::Service) s.service_id = l.item.id;
        s.line_order = order++;
        s.description = l.description;
        s.quantity = l.quantity;
        s.unit_price = l.rate;
        // Rounded before the tax is worked out, since document_line_tax needs the net in cents: 3
        // at 33.333... gives 100.00, and a rate of 8.25 is then applied to that figure.
        s.line_total = round_cents(l.quantity * l.rate);
        const DocumentLineTax charged = document_line_tax(tax, l, s.line_total);
        s.tax_rate_id = charged.tax_rate_id;
        s.tax_amount = charged.tax_amount;
        out.push_back(std::move(s));
    }
    return out;
}

// Purchase order lines carry no tax, and only products are linked by id; a service line keeps its
// description, quantity and price.
std::vector<models::PurchaseOrderLineItem> to_purchase_order_lines(const std::vector<DocumentLine>& lines) {
    std::vector<models::PurchaseOrderLineItem> out;
    out.reserve(lines.size());
    std::int32_t order = 0;
    for (const DocumentLine& l : lines) {
        models::PurchaseOrderLineItem p;
        if (l.item.kind == ItemRefKind::Kind::Product) p.product_id = l.item.id;
        p.line_order = order++;
        p.description = l.description;
        p.quantity = l.quantity;
        p.unit_price = l.rate;
        p.line_total = round_cents(l.quantity * l.rate);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace qv::imports
