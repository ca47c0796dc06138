#include "services/sales/new_invoice.hpp"
#include "repositories/settings/settings_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/held_new_rows.hpp"
#include "db/ledger_totals.hpp"
#include "db/plain_refusals.hpp"
#include "db/row_ids.hpp"
#include "json/json.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/settings/document_numbers.hpp"
#include "services/sales/goods_in_return.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/sales/invoice_status.hpp"
#include "services/sales/invoice_sync.hpp"
#include "services/items/stock.hpp"
#include "services/ledger/currencies.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/sales/customers.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

Status validate_invoice_lines(const models::Invoice& inv) {
    if (inv.customer_id == 0) return fail(AppError::validation("Customer is required"));
    if (inv.line_items.empty()) return fail(AppError::validation("At least one line item is required"));
    if (auto r = check_amount_limit(inv.freight_amount, "Freight amount"); !r) return r;
    double sum = 0;
    for (std::size_t i = 0; i < inv.line_items.size(); ++i) {
        const auto& l = inv.line_items[i];
        // The label ("Line item 2 quantity") is made only for a value that fails.
        const auto n = [&](const char* what) { return "Line item " + std::to_string(i + 1) + " " + what; };
        if (!amount_within_limit(l.quantity)) return check_amount_limit(l.quantity, n("quantity"));
        if (!amount_within_limit(l.unit_price)) return check_amount_limit(l.unit_price, n("unit price"));
        if (!amount_within_limit(l.tax_amount)) return check_amount_limit(l.tax_amount, n("tax amount"));
        if (!percent_within_range(l.discount_percent))
            return require_percent_range(l.discount_percent, n("discount percent"));
        if (l.description.empty()) return fail(AppError::validation("Line item description is required"));
        if (!(l.quantity > 0))
            return fail(AppError::validation(
                "Line item quantity must be positive. To credit an amount back, use a negative unit price."));
        sum += (1.0 - l.discount_percent / 100.0) * (l.quantity * l.unit_price) + l.tax_amount;
    }
    if (sum < -0.005)
        return fail(AppError::validation("The credit lines on this invoice come to more than the charges, so the "
                                         "invoice totals less than nothing. Issue a credit memo instead."));
    return {};
}

Status resolve_invoice_currency(db::Database& db, models::Invoice& inv) {
    const std::string home = settings::home_currency_code(db);
    if (util::trim_blanks(inv.currency_code).empty()) inv.currency_code = home;
    if (!settings::is_foreign_currency(inv.currency_code, home)) {
        inv.exchange_rate = 1.0;
        return {};
    }
    auto rate = ledger::exchange_rate_for_date(db, inv.currency_code, home, inv.invoice_date);
    if (!rate)
        return fail(AppError::validation("No exchange rate on file for " + inv.currency_code + " to " + home + " on " +
                                         inv.invoice_date + ". Add one under Settings → Currencies before invoicing in " +
                                         inv.currency_code + "."));
    if (!(rate->rate > 0.0))
        return fail(AppError::validation("The " + inv.currency_code + " to " + home + " exchange rate on file is " +
                                         fmt::format("{}", rate->rate) + ", which cannot be used."));
    inv.exchange_rate = rate->rate;
    return {};
}

Result<std::optional<double>> freight_tax_rate_for_customer(db::Database& db, std::int64_t customer_id,
                                                            std::optional<std::int64_t> tax_rate_id) {
    // The same chain as the document's taxable lines: freight is taxed at the
    // rate its lines get, and only where that rate's jurisdiction taxes it.
    auto chain = load_sales_tax_chain(db, customer_id, tax_rate_id);
    if (!chain) return fail(chain.error());
    auto rate = freight_tax_rate(db, *chain);
    if (!rate) return fail(rate.error());
    if (!*rate) return std::optional<double>{};
    return std::optional<double>((*rate)->rate);
}

double invoice_line_net(const models::InvoiceLineItem& l) {
    return round_cents((1.0 - l.discount_percent / 100.0) * (l.quantity * l.unit_price));
}

Status charge_invoice_line_taxes(db::Database& db, models::Invoice& inv, LineTaxes taxes,
                                 const models::Invoice* stored) {
    if (taxes == LineTaxes::AsCharged) return {};
    auto chain = load_sales_tax_chain(db, inv.customer_id, inv.tax_rate_id);
    if (!chain) return fail(chain.error());
    const std::optional<StoredLines<models::InvoiceLineItem>> before =
        stored ? std::optional<StoredLines<models::InvoiceLineItem>>({stored->line_items, stored->discount_percent})
               : std::nullopt;
    return apply_line_taxes(*chain, inv.line_items, invoice_line_net, inv.discount_percent, taxes,
                            before ? &*before : nullptr);
}

Result<double> invoice_freight_tax(db::Database& db, models::Invoice& inv) {
    const double freight = round_cents(inv.freight_amount);
    if (std::fabs(freight) < 0.005) return 0.0;
    auto chain = load_sales_tax_chain(db, inv.customer_id, inv.tax_rate_id);
    if (!chain) return fail(chain.error());
    auto rate = freight_tax_rate(db, *chain);
    if (!rate) return fail(rate.error());
    if (!*rate) return 0.0;
    const double tax = round_cents(freight * (*rate)->rate / 100.0);
    // The rate that taxed the freight is the document's from now on, so its
    // collected tax stays with that rate's jurisdiction whatever the
    // customer's rate, the default or a retirement later say.
    if (std::fabs(tax) >= 0.005) inv.tax_rate_id = (*rate)->id;
    return tax;
}

Status require_invoice_rows(db::Database& db, const models::Invoice& inv) {
    auto g = db::lock_connection(db);
    if (auto r = db::require_rows(g.conn(), {{"customers", inv.customer_id, "Customer"},
                                             {"tax_rates", inv.tax_rate_id, "Tax rate"},
                                             {"estimates", inv.estimate_id, "Estimate"},
                                             {"sales_orders", inv.sales_order_id, "Sales order"},
                                             {"projects", inv.project_id, "Project"}});
        !r)
        return r;
    // A line's label ("Line item 2 product") is made only for a reference it has.
    for (std::size_t i = 0; i < inv.line_items.size(); ++i) {
        const auto& l = inv.line_items[i];
        const auto need = [&](const char* table, const std::optional<std::int64_t>& id, const char* word) -> Status {
            if (!id) return {};
            return db::require_row(g.conn(), table, *id, "Line item " + std::to_string(i + 1) + " " + word);
        };
        if (auto r = need("products", l.product_id, "product"); !r) return r;
        if (auto r = need("services", l.service_id, "service"); !r) return r;
        if (auto r = need("tax_rates", l.tax_rate_id, "tax rate"); !r) return r;
        if (auto r = need("classes", l.class_id, "class"); !r) return r;
        if (auto r = need("locations", l.location_id, "location"); !r) return r;
    }
    return {};
}

void recalculate_invoice_totals(models::Invoice& inv, double freight_tax) {
    inv.freight_amount = round_cents(inv.freight_amount);
    double nets = 0;
    double taxes = 0;
    for (auto& l : inv.line_items) {
        const double net = invoice_line_net(l);
        l.tax_amount = round_cents(l.tax_amount);
        l.line_total = round_cents(l.tax_amount + net);
        nets += net;
        taxes += l.tax_amount;
    }
    inv.subtotal = round_cents(nets);
    inv.tax_amount = round_cents(freight_tax + taxes);
    inv.discount_amount = round_cents(inv.discount_percent / 100.0 * inv.subtotal);
    inv.total = round_cents(inv.subtotal - inv.discount_amount + inv.freight_amount + inv.tax_amount);
    inv.balance_due = round_cents(inv.total - inv.amount_paid);
}

Status ensure_invoice_number_unique(db::Database& db, std::string_view number, std::optional<std::int64_t> exclude_id) {
    if (util::trim_blanks(number).empty()) return {};
    auto g = db::lock_connection(db);
    auto n = rows::mapped(g->query_row("SELECT COUNT(*) FROM invoices WHERE invoice_number = ?1 AND id IS NOT ?2",
                                       [](const db::Stmt& st) { return st.get_int64(0); }, number, exclude_id));
    if (!n) return fail(n.error());
    // An invoice held for its batch's end (db/held_new_rows.hpp) counts as written.
    if (*n == 0)
        if (const db::HeldNewRows* held = db::held_new_rows_kept(g.conn()))
            if (held->invoice_numbers.contains(std::string(number))) *n = 1;
    if (*n > 0)
        return fail(AppError::validation("Invoice number " + std::string(number) +
                                         " is already used by another invoice. Invoice numbers must be unique."));
    return {};
}

std::optional<std::string> line_attributes_json(const std::vector<models::LineAttribute>& attributes) {
    std::vector<models::LineAttribute> kept;
    for (const auto& a : attributes)
        if (!util::trim_blanks(a.label).empty() || !util::trim_blanks(a.value).empty()) kept.push_back(a);
    if (kept.empty()) return std::nullopt;
    return json::write(kept);
}

namespace {

// Invoice lines go in by INSERTs of up to this many rows each: one
// statement (with its statement journal, which the line triggers make every
// insert keep) per group instead of per line. The texts for 1 to this many
// rows are made once.
constexpr std::size_t kInvoiceLinesPerInsert = 8;
constexpr int kInvoiceLineColumns = 15;

const std::string& invoice_lines_insert_sql(std::size_t rows) {
    static const std::array<std::string, kInvoiceLinesPerInsert + 1> texts = [] {
        std::array<std::string, kInvoiceLinesPerInsert + 1> out;
        const std::string one = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        for (std::size_t n = 1; n <= kInvoiceLinesPerInsert; ++n) {
            out[n] =
                "INSERT INTO invoice_line_items (invoice_id, product_id, service_id, line_order, description, "
                "quantity, unit_price, discount_percent, tax_rate_id, tax_amount, line_total, attributes, "
                "sales_order_line_item_id, class_id, location_id) VALUES " + one;
            for (std::size_t k = 1; k < n; ++k) out[n] += ", " + one;
        }
        return out;
    }();
    return texts[rows];
}

// Inserts `lines` (their invoice_id set) in list order: the same rows, ids
// and trigger work as one INSERT per line. Their new ids, in list order: the
// table keys by AUTOINCREMENT, so the rows of one INSERT take consecutive ids
// ending at the last one inserted.
//
// `may_hold`: the invoice is new, so in a bulk run's batch with the derived
// sets paused its lines may wait for the batch's end (db/held_new_rows.hpp),
// their ids given now.
Result<std::vector<std::int64_t>> insert_invoice_lines(db::Database& db,
                                                       const std::vector<models::InvoiceLineItem>& lines,
                                                       bool may_hold = false) {
    std::vector<std::int64_t> ids;
    ids.reserve(lines.size());
    auto g = db::lock_connection(db);
    // Asked only inside a run that holds rows: an ordinary save reads nothing more.
    db::HeldNewRows* held = may_hold ? db::held_new_rows(g.conn()) : nullptr;
    if (held && db::ledger_totals_pause_mark(g.conn())) {
        for (const auto& l : lines) {
            db::MultiRowInsert::Value row[] = {db::multi_row_value(l.invoice_id),
                                                     db::multi_row_value(l.product_id),
                                                     db::multi_row_value(l.service_id),
                                                     static_cast<std::int64_t>(l.line_order),
                                                     l.description,
                                                     l.quantity,
                                                     l.unit_price,
                                                     l.discount_percent,
                                                     db::multi_row_value(l.tax_rate_id),
                                                     l.tax_amount,
                                                     l.line_total,
                                                     db::multi_row_value(line_attributes_json(l.attributes)),
                                                     db::multi_row_value(l.sales_order_line_item_id),
                                                     db::multi_row_value(l.class_id),
                                                     db::multi_row_value(l.location_id),
                                                     std::int64_t{0}};
            auto id = db::hold_new_line(g.conn(), *held, held->invoice_lines, row);
            if (!id) return fail(AppError::from_sqlite(id.error()));
            ids.push_back(*id);
        }
        return ids;
    }
    for (std::size_t at = 0; at < lines.size(); at += kInvoiceLinesPerInsert) {
        const std::size_t rows = std::min(kInvoiceLinesPerInsert, lines.size() - at);
        auto st = g->prepare(invoice_lines_insert_sql(rows));
        if (!st) return fail(AppError::from_sqlite(st.error()));
        for (std::size_t k = 0; k < rows; ++k) {
            const auto& l = lines[at + k];
            const int first = static_cast<int>(k) * kInvoiceLineColumns;
            DbResult<void> b = st->bind(first + 1, l.invoice_id);
            if (b) b = st->bind(first + 2, l.product_id);
            if (b) b = st->bind(first + 3, l.service_id);
            if (b) b = st->bind(first + 4, l.line_order);
            if (b) b = st->bind(first + 5, l.description);
            if (b) b = st->bind(first + 6, l.quantity);
            if (b) b = st->bind(first + 7, l.unit_price);
            if (b) b = st->bind(first + 8, l.discount_percent);
            if (b) b = st->bind(first + 9, l.tax_rate_id);
            if (b) b = st->bind(first + 10, l.tax_amount);
            if (b) b = st->bind(first + 11, l.line_total);
            if (b) b = st->bind(first + 12, line_attributes_json(l.attributes));
            if (b) b = st->bind(first + 13, l.sales_order_line_item_id);
            if (b) b = st->bind(first + 14, l.class_id);
            if (b) b = st->bind(first + 15, l.location_id);
            if (!b) return fail(AppError::from_sqlite(b.error()));
        }
        if (auto r = st->run(); !r) return fail(AppError::from_sqlite(r.error()));
        const std::int64_t last = g->last_insert_rowid();
        for (std::size_t k = 0; k < rows; ++k) ids.push_back(last - static_cast<std::int64_t>(rows - 1 - k));
    }
    return ids;
}

}  // namespace

Result<std::int64_t> insert_invoice_line(db::Database& db, const models::InvoiceLineItem& l) {
    auto ids = insert_invoice_lines(db, {l});
    if (!ids) return fail(ids.error());
    return ids->front();
}

Result<std::int64_t> count_invoices_with_number(db::Connection& conn, std::string_view number) {
    return rows::mapped(conn.query_row("SELECT COUNT(*) FROM invoices WHERE invoice_number = ?1",
                                       [](const db::Stmt& st) { return st.get_int64(0); }, number));
}

namespace {

// The record as its row reads right after insert_invoice's INSERT: the
// columns written from `inv`, every other column at its default (no entry,
// no late fee, no reminders, no sent/viewed/paid times), the line attributes
// as line_attributes_json keeps them. Lines get their ids as they are
// inserted.
models::Invoice invoice_as_inserted(const models::Invoice& inv) {
    models::Invoice s = inv;
    s.sent_at.reset();
    s.viewed_at.reset();
    s.paid_at.reset();
    s.journal_entry_id.reset();
    s.customer_name.reset();
    s.last_reminder_sent_at.reset();
    s.reminder_count = 0;
    s.next_reminder_date.reset();
    s.late_fee_amount = 0;
    s.late_fee_applied_at.reset();
    s.created_at.reset();
    s.updated_at.reset();
    for (auto& l : s.line_items) {
        l.id.reset();
        std::erase_if(l.attributes, [](const models::LineAttribute& a) {
            return util::trim_blanks(a.label).empty() && util::trim_blanks(a.value).empty();
        });
    }
    return s;
}

// insert_invoice with the import key, when there is one, written by the
// INSERT itself (see save_new_imported_invoice).
Status insert_invoice_keyed(db::Database& db, models::Invoice& inv, std::optional<std::string_view> import_key) {
    // In a run that holds parent rows (db/held_new_rows.hpp) the row waits for
    // the batch's end, unless it is the table's first ever.
    db::HeldNewRows* held = nullptr;
    {
        auto g = db::lock_connection(db);
        if ((held = db::held_new_parents(g.conn())) && db::ledger_totals_pause_mark(g.conn())) {
            auto holds = held->invoices.holds_next(g.conn());
            if (!holds) return fail(AppError::from_sqlite(holds.error()));
            if (!*holds) held = nullptr;
        } else {
            held = nullptr;
        }
        // A number to be made reads the numbers in use; a row written now
        // takes the next id: the held rows go first.
        if (!held || inv.invoice_number.empty())
            if (auto f = db::flush_held_parents_first(g.conn()); !f) return fail(AppError::from_sqlite(f.error()));
    }
    if (inv.invoice_number.empty()) {
        auto n = settings::next_document_number(db, settings::DocumentKind::Invoice);
        if (!n) return fail(n.error());
        inv.invoice_number = *n;
    }
    // The overdue rule as loading the invoice would apply it right after
    // (repo::mark_invoice_overdue): an open invoice already past due is
    // stored overdue at once, and the mark counts as the write it would have
    // been (the row-version trigger raises row_version by one per update), so
    // the row reads exactly as the insert and the mark left it.
    const bool overdue = repo::invoice_falls_overdue(inv.status, inv.due_date, inv.balance_due, dates::local_today());
    const std::string status(invoice_status_word(overdue ? models::InvoiceStatus::Overdue : inv.status));
    // Its standing: the status without the mark (the file's triggers make it
    // again where the row's figures say otherwise).
    const std::string standing(invoice_status_word(inv.status));
    // The import key likewise counts as the stamp it replaces (one update,
    // which left updated_at alone).
    std::int64_t row_version = (overdue ? 1 : 0) + (import_key ? 1 : 0);
    // The row's id is known before it is written (db::next_autoincrement_id)
    // and the INSERT names it. So the entry is posted first, from the record
    // as it will read, and the row goes in linked to it. The link counts as
    // the update it replaces (one row_version step, updated_at set when it is
    // written).
    std::int64_t id = 0;
    {
        auto g = db::lock_connection(db);
        auto next = held ? held->invoices.next_id(g.conn()) : db::next_autoincrement_id(g.conn(), "invoices");
        if (!next) return fail(AppError::from_sqlite(next.error()));
        id = *next;
    }
    inv.id = id;
    // The entry and the collected tax work from `stored`: the record as its
    // row will read (line ids, the overdue status, the entry), kept in memory
    // instead of read back.
    models::Invoice stored = invoice_as_inserted(inv);
    if (overdue) stored.status = models::InvoiceStatus::Overdue;
    auto entry = post_new_invoice_entry(db, stored);
    if (!entry) return fail(entry.error());
    if (*entry) {
        stored.journal_entry_id = **entry;
        inv.journal_entry_id = **entry;
        ++row_version;
    }
    if (held) {
        auto g = db::lock_connection(db);
        const auto text = [](const std::optional<std::string>& t) { return db::multi_row_value(t); };
        db::MultiRowInsert::Value row[] = {
            inv.invoice_number, inv.customer_id, db::multi_row_value(inv.estimate_id), inv.invoice_date,
            inv.due_date, status, inv.subtotal, inv.tax_amount, inv.discount_amount, inv.discount_percent, inv.total,
            inv.amount_paid, inv.balance_due, text(inv.notes), text(inv.terms), text(inv.footer),
            db::multi_row_value(inv.project_id), db::multi_row_value(inv.sales_order_id),
            db::multi_row_value(inv.tax_rate_id), text(inv.ship_via), inv.freight_amount, inv.currency_code,
            inv.exchange_rate, text(inv.customer_po_number), text(inv.expected_date), text(inv.bill_to),
            text(inv.ship_to), row_version,
            import_key ? db::MultiRowInsert::Value(std::string(*import_key)) : db::MultiRowInsert::Value(nullptr),
            db::multi_row_value(stored.journal_entry_id), db::multi_row_value(inv.goods_services_value), standing};
        auto added = held->invoices.take(g.conn(), row);
        if (!added) return fail(AppError::from_sqlite(added.error()));
        if (*added != id) return fail(AppError::database("A held invoice took id " + std::to_string(*added) +
                                                         " instead of " + std::to_string(id)));
        held->invoice_numbers.insert(inv.invoice_number);
        if (import_key) held->invoice_keys.emplace(*import_key);
    } else {
        auto g = db::lock_connection(db);
        auto r = g->execute(
            "INSERT INTO invoices (id, invoice_number, customer_id, estimate_id, invoice_date, due_date, status, "
            "subtotal, tax_amount, discount_amount, discount_percent, total, amount_paid, balance_due, notes, terms, "
            "footer, project_id, sales_order_id, tax_rate_id, ship_via, freight_amount, currency_code, exchange_rate, "
            "customer_po_number, expected_date, bill_to, ship_to, row_version, external_ref, journal_entry_id, "
            "goods_services_value, standing) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
            "?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33)",
            id, inv.invoice_number, inv.customer_id, inv.estimate_id, inv.invoice_date, inv.due_date, status,
            inv.subtotal, inv.tax_amount, inv.discount_amount, inv.discount_percent, inv.total, inv.amount_paid,
            inv.balance_due, inv.notes, inv.terms, inv.footer, inv.project_id, inv.sales_order_id, inv.tax_rate_id,
            inv.ship_via, inv.freight_amount, inv.currency_code, inv.exchange_rate, inv.customer_po_number,
            inv.expected_date, inv.bill_to, inv.ship_to, row_version, import_key, stored.journal_entry_id,
            inv.goods_services_value, standing);
        if (!r) return fail(AppError::from_sqlite(r.error()));
    }
    for (auto& l : inv.line_items) l.invoice_id = id;
    auto line_ids = insert_invoice_lines(db, inv.line_items, true);
    if (!line_ids) return fail(line_ids.error());
    // Then each product line's stock, in line order.
    for (std::size_t i = 0; i < inv.line_items.size(); ++i) {
        const auto& l = inv.line_items[i];
        stored.line_items[i].invoice_id = id;
        stored.line_items[i].id = (*line_ids)[i];
        if (l.product_id) {
            auto s = items::adjust_product_stock(db, *l.product_id, "sale", -l.quantity, std::string("invoice"), id,
                                                 std::nullopt);
            if (!s) return fail(s.error());
        }
    }
    // Its id is new (db::next_autoincrement_id): no collected-tax row names it yet.
    return record_new_invoice_sales_tax(db, stored);
}

}  // namespace

Status insert_invoice(db::Database& db, models::Invoice& inv) { return insert_invoice_keyed(db, inv, std::nullopt); }

Result<std::string> invoice_due_date(db::Database& db, std::int64_t customer_id, std::string_view invoice_date) {
    auto c = sales::load_customer(db, customer_id);
    if (!c) return fail(c.error());
    return invoice_due_date_after_terms(c->payment_terms, invoice_date);
}

Result<std::string> invoice_due_date_after_terms(std::optional<std::int32_t> payment_terms,
                                                 std::string_view invoice_date) {
    auto from = dates::parse_civil_date(invoice_date);
    if (!from) from = dates::parse_civil_date(dates::local_today());
    if (!from) return fail(AppError::validation("Invoice date must be a valid date in YYYY-MM-DD format"));
    auto due = dates::add_days(*from, payment_terms.value_or(30));
    if (!due) return fail(AppError::validation("Due date must be a valid date in YYYY-MM-DD format"));
    return dates::format_civil_date(*due);
}

namespace {

Result<models::Invoice> save_new_invoice_unordered(db::Database& db, models::Invoice inv,
                                                   std::optional<std::string_view> import_key, LineTaxes taxes) {
    if (auto r = validate_invoice_lines(inv); !r) return fail(r.error());
    if (auto r = parse_calendar_date_field(inv.invoice_date, "Invoice date"); !r) return fail(r.error());
    if (auto r = resolve_invoice_currency(db, inv); !r) return fail(r.error());
    // A new invoice has no payments yet: what it owes is its total.
    inv.amount_paid = 0;
    const bool settle = inv.status == models::InvoiceStatus::Paid || inv.status == models::InvoiceStatus::Partial;
    return db::with_transaction(db, [&]() -> Result<models::Invoice> {
        {
            auto g = db::lock_connection(db);
            if (auto o = ledger::ensure_document_date_open(g.conn(), inv.invoice_date, "an invoice"); !o)
                return fail(o.error());
        }
        if (auto u = ensure_invoice_number_unique(db, inv.invoice_number, std::nullopt); !u) return fail(u.error());
        // The rows the invoice names first: a line's unknown rate is refused
        // by name, not passed over by the tax rule.
        if (auto r = require_invoice_rows(db, inv); !r) return fail(r.error());
        if (auto r = charge_invoice_line_taxes(db, inv, taxes, nullptr); !r) return fail(r.error());
        auto freight_tax = invoice_freight_tax(db, inv);
        if (!freight_tax) return fail(freight_tax.error());
        recalculate_invoice_totals(inv, *freight_tax);
        if (auto v = settle_goods_in_return(inv.goods_services_value, inv.total, "invoice"); !v) return fail(v.error());
        if (auto r = insert_invoice_keyed(db, inv, import_key); !r) return fail(r.error());
        if (settle) {
            // It reads the invoice back: a held one is written first.
            {
                auto g = db::lock_connection(db);
                if (auto f = db::flush_held_parents_first(g.conn()); !f) return fail(AppError::from_sqlite(f.error()));
            }
            auto fresh = refresh_invoice_balance(db, *inv.id);
            if (!fresh) return fail(fresh.error());
            inv.amount_paid = fresh->amount_paid;
            inv.balance_due = fresh->balance_due;
            inv.status = fresh->status;
        }
        return inv;
    });
}

// Every new invoice's road: a closed period named before what else it lacks.
Result<models::Invoice> save_new_invoice_keyed(db::Database& db, models::Invoice inv,
                                               std::optional<std::string_view> import_key, LineTaxes taxes) {
    const std::string date = inv.invoice_date;
    return ledger::closed_period_first(save_new_invoice_unordered(db, std::move(inv), import_key, taxes),
                                       [&] { return new_invoice_date_open(db, date); });
}

}  // namespace

Status new_invoice_date_open(db::Database& db, std::string_view date) {
    if (!dates::parse_civil_date(date)) return {};
    auto g = db::lock_connection(db);
    return ledger::ensure_document_date_open(g.conn(), date, "an invoice");
}

Result<models::Invoice> save_new_invoice(db::Database& db, models::Invoice inv, LineTaxes taxes) {
    return save_new_invoice_keyed(db, std::move(inv), std::nullopt, taxes);
}

Result<models::Invoice> save_new_imported_invoice(db::Database& db, models::Invoice inv, std::string_view import_key) {
    return save_new_invoice_keyed(db, std::move(inv), import_key, LineTaxes::AsCharged);
}

Result<models::Invoice> create_invoice_from_estimate_tx(db::Database& db, std::int64_t estimate_id,
                                                        models::Invoice invoice) {
    auto saved = save_new_invoice(db, std::move(invoice));
    if (!saved) return saved;
    if (!saved->id) return fail(AppError::validation("Created invoice missing ID"));
    auto g = db::lock_connection(db);
    auto r = g->execute(
        "UPDATE estimates SET status = 'converted', converted_to_invoice_id = ?1, converted_at = datetime('now'), "
        "updated_at = datetime('now') WHERE id = ?2",
        *saved->id, estimate_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return saved;
}

}  // namespace qv::sales
