#include "services/import/mapped_documents.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "db/connection.hpp"
#include "db/held_indexes.hpp"
#include "db/held_new_rows.hpp"
#include "models/import/import_result.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/import/mapped_import_rows.hpp"
#include "services/import/mapped_document_lines.hpp"
#include "services/import/mapped_record_lines.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/estimates.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

// The fields and words of one document kind.
struct MappedDocumentWords {
    std::string_view number_field;
    std::string_view party_field;
    std::string_view date_field;
    std::string_view second_date_field;
    std::string_view title;        // "Invoice", in messages
    std::string_view noun;         // "invoice", in duplicate messages
    std::string_view party;        // "customer" or "vendor"
    std::string_view date_label;
    std::string_view second_date_label;
};

const MappedDocumentWords& mapped_document_words(MappedDocumentKind kind) {
    static const MappedDocumentWords invoices{"invoice_number", "customer_name", "invoice_date", "due_date",
                                              "Invoice", "invoice", "customer", "Invoice date", "Due date"};
    static const MappedDocumentWords estimates{"estimate_number", "customer_name", "estimate_date", "expiry_date",
                                               "Estimate", "estimate", "customer", "Estimate date", "Expiry date"};
    static const MappedDocumentWords bills{"bill_number", "vendor_name", "bill_date", "due_date",
                                           "Bill", "bill", "vendor", "Bill date", "Due date"};
    switch (kind) {
        case MappedDocumentKind::Invoices: return invoices;
        case MappedDocumentKind::Estimates: return estimates;
        case MappedDocumentKind::Bills: return bills;
    }
    return invoices;
}

struct MappedDocumentGroup {
    std::string key;
    std::vector<std::size_t> rows;  // positions among the file's lines, file order
};

// Where each field a document reads sits among the file's mapped cells
// (MappedRecordLines::slot), looked up once per file.
struct MappedDocumentSlots {
    std::size_t number, party, date, second_date, status, notes;
    std::size_t item_description, description, quantity, unit_price, amount, tax_amount;
};

MappedDocumentSlots mapped_document_slots(const MappedRecordLines& lines, const MappedDocumentWords& w) {
    return {lines.slot(w.number_field),  lines.slot(w.party_field),       lines.slot(w.date_field),
            lines.slot(w.second_date_field), lines.slot("status"),         lines.slot("notes"),
            lines.slot("item_description"),  lines.slot("description"),    lines.slot("quantity"),
            lines.slot("unit_price"),        lines.slot("amount"),         lines.slot("tax_amount")};
}

// Line `i`'s cell of `slot`, none when not given.
std::optional<std::string_view> mapped_documents_given(const MappedRecordLines& lines, std::size_t i,
                                                       std::size_t slot) {
    const std::string_view cell = lines.cell(i, slot);
    if (cell.empty()) return std::nullopt;
    return cell;
}

// What the import reads once: the parties by their exact names (lowest id
// first: every vendor at the start; each customer name when the file first
// names it, found or not), the numbers in use, and for bills each vendor's
// expense account.
// Hashes a text however it is held, so a cell's view looks up a kept key.
struct MappedDocumentTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct MappedDocumentBooks {
    std::unordered_map<std::string, std::optional<std::int64_t>, MappedDocumentTextHash, std::equal_to<>> parties;
    std::unordered_set<std::string, MappedDocumentTextHash, std::equal_to<>> numbers;
    std::unordered_map<std::int64_t, std::optional<std::int64_t>> vendor_accounts;
    std::optional<std::optional<std::int64_t>> cost_of_goods_sold;
    std::string today;
};

Status mapped_documents_load(db::Database& db, MappedDocumentKind kind, MappedDocumentBooks& books) {
    auto g = db::lock_connection(db);
    books.today = dates::local_today();
    const auto remember = [&](std::string_view value) { books.numbers.emplace(value); };
    if (kind == MappedDocumentKind::Bills) {
        if (auto r = repo::read_vendor_name_keys(g.conn(), [&](std::int64_t id, std::string_view name) {
                books.parties.emplace(std::string(name), id);
            });
            !r)
            return r;
        return repo::read_mapped_key_column(g.conn(), repo::MappedKeyColumn::BillNumber, remember);
    }
    return repo::read_mapped_key_column(g.conn(),
                                        kind == MappedDocumentKind::Invoices ? repo::MappedKeyColumn::InvoiceNumber
                                                                             : repo::MappedKeyColumn::EstimateNumber,
                                        remember);
}

// The party a document names: a vendor from those read at the start, a
// customer looked up the first time the file names it (a company holding
// many more customers than the file names reads only those).
Result<std::optional<std::int64_t>> mapped_documents_party(db::Connection& c, MappedDocumentKind kind,
                                                           MappedDocumentBooks& books, std::string_view name) {
    if (auto it = books.parties.find(name); it != books.parties.end()) return it->second;
    if (kind == MappedDocumentKind::Bills) return std::optional<std::int64_t>{};
    auto id = repo::find_customer_by_name_key(c, name);
    if (!id) return fail(id.error());
    books.parties.emplace(std::string(name), *id);
    return *id;
}

// The account a vendor's bill lines post to: its default expense account,
// else the cost-of-goods-sold account; none when neither exists.
Result<std::optional<std::int64_t>> mapped_documents_bill_account(db::Database& db, MappedDocumentBooks& books,
                                                                  std::int64_t vendor_id) {
    if (auto it = books.vendor_accounts.find(vendor_id); it != books.vendor_accounts.end()) return it->second;
    auto vendor = purchases::load_vendor(db, vendor_id);
    if (!vendor) return fail(vendor.error());
    std::optional<std::int64_t> account = vendor->default_expense_account_id;
    if (!account) {
        if (!books.cost_of_goods_sold) {
            auto g = db::lock_connection(db);
            auto cogs = repo::find_cost_of_goods_sold_account(g.conn());
            if (!cogs) return fail(cogs.error());
            books.cost_of_goods_sold = *cogs;
        }
        account = *books.cost_of_goods_sold;
    }
    books.vendor_accounts.emplace(vendor_id, account);
    return account;
}

// One document as checked: everything the record needs.
struct MappedDocumentPlan {
    std::int64_t party_id = 0;
    std::string number;
    std::string date;
    std::optional<std::string> second_date;
    std::string status;  // lower-cased
    std::optional<std::string> notes;
    std::vector<MappedDocumentLine> lines;
    std::optional<std::int64_t> bill_account;
};

bool mapped_documents_has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool mapped_documents_says_paid(std::string_view status) {
    return mapped_documents_has(status, "paid") && !mapped_documents_has(status, "unpaid");
}

AppError mapped_documents_named(const MappedDocumentWords& w, const std::string& key, const std::string& rest) {
    return AppError::validation(std::string(w.title) + " '" + key + "'" + rest);
}

// The header, the dates and the lines of one document, checked. The party
// and the number were settled by the caller.
Result<MappedDocumentPlan> mapped_documents_plan(db::Database& db, MappedDocumentKind kind,
                                                 const MappedRecordLines& lines, const MappedDocumentSlots& at,
                                                 const MappedDocumentGroup& doc, std::int64_t party_id,
                                                 const MappedColumnMarks& marks, MappedDocumentBooks& books) {
    const auto& w = mapped_document_words(kind);
    const std::size_t first = doc.rows.front();
    const std::size_t first_line = lines.line_number(first);
    const auto given = [&](std::size_t i, std::size_t slot) { return mapped_documents_given(lines, i, slot); };
    MappedDocumentPlan plan;
    plan.party_id = party_id;
    plan.number = std::string(lines.cell(first, at.number));
    auto date = read_mapped_date_cell(given(first, at.date), w.date_label);
    if (!date) return fail(mapped_import_refusal(first_line, date.error()));
    plan.date = date->value_or(books.today);
    auto second = read_mapped_date_cell(given(first, at.second_date), w.second_date_label);
    if (!second) return fail(mapped_import_refusal(first_line, second.error()));
    plan.second_date = *second;
    if (!plan.second_date && kind != MappedDocumentKind::Estimates) {
        const auto day = dates::parse_civil_date(plan.date);
        const auto due = day ? dates::add_days(*day, 30) : std::nullopt;
        plan.second_date = due ? dates::format_civil_date(*due) : plan.date;
    }
    plan.status = util::ascii_lower(lines.cell(first, at.status));
    if (kind != MappedDocumentKind::Estimates && mapped_documents_says_paid(plan.status))
        return fail(mapped_import_refusal(
            first_line, mapped_documents_named(w, doc.key,
                                               " is marked paid; a paid document needs its payment, which this file "
                                               "doesn't hold. Import it as unpaid and record the payment on it")));
    if (const auto notes = given(first, at.notes)) plan.notes = std::string(*notes);
    const bool taxed = kind != MappedDocumentKind::Bills;
    plan.lines.reserve(doc.rows.size());
    for (std::size_t k = 0; k < doc.rows.size(); ++k) {
        const std::size_t i = doc.rows[k];
        const MappedDocumentLineCells cells{given(i, at.item_description), given(i, at.description),
                                            given(i, at.quantity),         given(i, at.unit_price),
                                            given(i, at.amount),           given(i, at.tax_amount)};
        auto line = read_mapped_document_line(cells, static_cast<std::int32_t>(k + 1), taxed, marks);
        if (!line) return fail(mapped_import_refusal(lines.line_number(i), line.error()));
        plan.lines.push_back(std::move(*line));
    }
    if (kind == MappedDocumentKind::Bills) {
        auto account = mapped_documents_bill_account(db, books, party_id);
        if (!account) return fail(mapped_import_refusal(first_line, account.error()));
        if (!*account)
            return fail(mapped_import_refusal(
                first_line,
                mapped_documents_named(w, doc.key,
                                       ": vendor '" + std::string(lines.cell(first, at.party)) +
                                           "' has no default expense account, so its lines have nowhere to post. "
                                           "Set one on the vendor, then import again")));
        plan.bill_account = *account;
    }
    return plan;
}

models::Invoice mapped_documents_invoice(const MappedDocumentPlan& plan) {
    models::Invoice inv;
    inv.invoice_number = plan.number;
    inv.customer_id = plan.party_id;
    inv.invoice_date = plan.date;
    inv.due_date = plan.second_date.value_or(plan.date);
    // Sent unless the file says void or draft: an invoice brought over from
    // other books is on them, and a draft here would post nothing; a file that
    // calls it a draft keeps it one.
    const bool says_sent = mapped_documents_has(plan.status, "sent");
    inv.status = !says_sent && mapped_documents_has(plan.status, "void")    ? models::InvoiceStatus::Void
                 : !says_sent && mapped_documents_has(plan.status, "draft") ? models::InvoiceStatus::Draft
                                                                            : models::InvoiceStatus::Sent;
    inv.notes = plan.notes;
    for (const auto& l : plan.lines) {
        models::InvoiceLineItem line;
        line.description = l.description;
        line.quantity = l.quantity;
        line.unit_price = l.unit_price;
        line.discount_percent = 0;
        line.tax_amount = l.tax;
        line.line_total = l.amount + l.tax;
        line.line_order = l.order;
        inv.subtotal += l.amount;
        inv.tax_amount += l.tax;
        inv.line_items.push_back(std::move(line));
    }
    inv.total = inv.subtotal + inv.tax_amount;
    inv.amount_paid = 0;
    inv.balance_due = inv.total;
    return inv;
}

models::EstimateStatus mapped_documents_estimate_status(std::string_view status) {
    if (mapped_documents_has(status, "accept")) return models::EstimateStatus::Accepted;
    if (mapped_documents_has(status, "reject")) return models::EstimateStatus::Rejected;
    if (mapped_documents_has(status, "convert")) return models::EstimateStatus::Converted;
    if (mapped_documents_has(status, "expire")) return models::EstimateStatus::Expired;
    if (mapped_documents_has(status, "sent")) return models::EstimateStatus::Sent;
    return models::EstimateStatus::Draft;
}

models::Estimate mapped_documents_estimate(const MappedDocumentPlan& plan) {
    models::Estimate est;
    est.estimate_number = plan.number;
    est.customer_id = plan.party_id;
    est.estimate_date = plan.date;
    est.expiry_date = plan.second_date;
    est.status = mapped_documents_estimate_status(plan.status);
    est.notes = plan.notes;
    for (const auto& l : plan.lines) {
        models::EstimateLineItem line;
        line.description = l.description;
        line.quantity = l.quantity;
        line.unit_price = l.unit_price;
        line.discount_percent = 0;
        line.tax_amount = l.tax;
        line.line_total = l.amount + l.tax;
        line.line_order = l.order;
        est.subtotal += l.amount;
        est.tax_amount += l.tax;
        est.line_items.push_back(std::move(line));
    }
    est.total = est.subtotal + est.tax_amount;
    return est;
}

// Bill lines post as sent, so each is rounded to cents here.
models::Bill mapped_documents_bill(const MappedDocumentPlan& plan) {
    models::Bill bill;
    bill.bill_number = plan.number;
    bill.vendor_id = plan.party_id;
    bill.bill_date = plan.date;
    bill.due_date = plan.second_date.value_or(plan.date);
    bill.status = models::BillStatus::Unpaid;
    bill.notes = plan.notes;
    for (const auto& l : plan.lines) {
        models::BillLineItem line;
        line.account_id = plan.bill_account.value_or(0);
        line.description = l.description;
        line.quantity = l.quantity;
        line.unit_price = l.unit_price;
        line.line_total = round_cents(l.amount);
        line.line_order = l.order;
        bill.subtotal += line.line_total;
        bill.line_items.push_back(std::move(line));
    }
    bill.subtotal = round_cents(bill.subtotal);
    bill.tax_amount = 0;
    bill.total = bill.subtotal;
    bill.amount_paid = 0;
    bill.balance_due = bill.total;
    return bill;
}

// Each customer's rate chain as the run's documents find it, read once per
// run: the second pass changes no customer, rate or setting it reads.
using MappedDocumentRates = std::unordered_map<std::int64_t, std::optional<sales::SalesLineRate>>;

// A document whose file gave no tax on any line takes the rate chain on
// every taxable line (the file's lines name no item, so all of them).
template <class Line>
Status mapped_documents_apply_tax(db::Database& db, MappedDocumentRates& rates, std::int64_t customer_id,
                                  std::vector<Line>& lines) {
    if (!sales::lines_untaxed(lines)) return {};
    auto known = rates.find(customer_id);
    if (known == rates.end()) {
        auto rate = sales::sales_line_tax_rate(db, customer_id, std::nullopt);
        if (!rate) return fail(rate.error());
        known = rates.emplace(customer_id, std::move(*rate)).first;
    }
    // The file's documents carry no document discount.
    return sales::tax_unrated_lines(db, known->second, lines,
                                    [](const Line& l) { return l.quantity * l.unit_price; }, 0.0);
}

Status mapped_documents_create(db::Database& db, MappedDocumentKind kind, const MappedDocumentPlan& plan,
                               MappedDocumentRates& rates) {
    switch (kind) {
        case MappedDocumentKind::Invoices: {
            models::Invoice inv = mapped_documents_invoice(plan);
            if (auto t = mapped_documents_apply_tax(db, rates, plan.party_id, inv.line_items); !t) return t;
            auto saved = sales::save_new_invoice(db, std::move(inv));
            if (!saved) return fail(saved.error());
            return {};
        }
        case MappedDocumentKind::Estimates: {
            models::Estimate est = mapped_documents_estimate(plan);
            if (auto t = mapped_documents_apply_tax(db, rates, plan.party_id, est.line_items); !t) return t;
            auto saved = sales::insert_estimate(db, std::move(est), sales::LineTaxes::AsCharged);
            if (!saved) return fail(saved.error());
            return {};
        }
        case MappedDocumentKind::Bills: {
            models::Bill bill = mapped_documents_bill(plan);
            if (bill.bill_number.empty()) {
                auto number = purchases::compute_next_bill_number(db);
                if (!number) return fail(number.error());
                bill.bill_number = std::move(*number);
            }
            auto saved = purchases::create_bill_tx(db, std::move(bill));
            if (!saved) return fail(saved.error());
            return {};
        }
    }
    return {};
}

// The most new lines (invoice and journal lines together) a run holds
// before it writes them.
constexpr std::size_t kMappedHeldLinesAtMost = 4096;

// The tables whose list indexes a run of `kind` may hold back.
std::span<const std::string_view> mapped_documents_held_tables(MappedDocumentKind kind) {
    static constexpr std::string_view invoices[] = {"invoices", "journal_entries"};
    static constexpr std::string_view bills[] = {"bills", "journal_entries"};
    if (kind == MappedDocumentKind::Invoices) return invoices;
    if (kind == MappedDocumentKind::Bills) return bills;
    return {};
}

// document_group_key's rule over a row's three cells (empty: not given):
// the number, else "{party}|{date}" made in `scratch`.
std::string_view mapped_documents_group_key(std::string_view number, std::string_view party, std::string_view date,
                                            std::string& scratch) {
    if (!number.empty()) return number;
    scratch.assign(party);
    scratch += '|';
    scratch += date;
    return scratch;
}

}  // namespace

std::string document_group_key(MappedDocumentKind kind, const MappedValues& row) {
    const auto& w = mapped_document_words(kind);
    const auto cell = [&](std::string_view field) {
        const std::string* text = mapped_cell(row, field);
        return text ? std::string_view(*text) : std::string_view();
    };
    std::string scratch;
    return std::string(
        mapped_documents_group_key(cell(w.number_field), cell(w.party_field), cell(w.date_field), scratch));
}

Status import_mapped_documents(db::Database& db, MappedDocumentKind kind, const MappedRecordLines& lines,
                               models::ImportResult& result, bool& held_lines, db::RunHeldIndexes& held) {
    const auto& w = mapped_document_words(kind);
    const MappedDocumentSlots at = mapped_document_slots(lines, w);
    // The documents in the order of their first rows; a line that maps to
    // nothing belongs to none.
    std::vector<MappedDocumentGroup> docs;
    {
        std::unordered_map<std::string, std::size_t, MappedDocumentTextHash, std::equal_to<>> by_key;
        std::string key;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines.maps_nothing(i)) continue;
            const std::string_view looked_up =
                mapped_documents_group_key(lines.cell(i, at.number), lines.cell(i, at.party), lines.cell(i, at.date), key);
            auto it = by_key.find(looked_up);
            if (it == by_key.end()) {
                it = by_key.emplace(std::string(looked_up), docs.size()).first;
                docs.push_back(MappedDocumentGroup{std::string(looked_up), {}});
            }
            docs[it->second].rows.push_back(i);
        }
    }
    result.total_rows = docs.size();
    // Every money cell of the kept lines votes its column's decimal mark.
    MappedColumnMarks marks;
    {
        std::vector<std::pair<std::string_view, std::size_t>> money;
        for (const std::string_view field : kMappedMoneyFields)
            if (const std::size_t slot = lines.slot(field); slot != MappedRecordLines::kNoSlot)
                money.emplace_back(field, slot);
        if (!money.empty())
            for (std::size_t i = 0; i < lines.size(); ++i)
                for (const auto& [field, slot] : money)
                    if (const std::string_view cell = lines.cell(i, slot); !cell.empty())
                        marks.add_cell(field, cell, lines.line_number(i));
    }

    MappedDocumentBooks books;
    if (auto r = mapped_documents_load(db, kind, books); !r) return r;

    // First pass: every document checked, nothing written; the plans kept for the second.
    auto g = db::lock_connection(db);
    std::vector<std::pair<std::size_t, MappedDocumentPlan>> to_create;  // document, its plan
    to_create.reserve(docs.size());
    for (std::size_t d = 0; d < docs.size(); ++d) {
        const auto& doc = docs[d];
        const std::size_t first = doc.rows.front();
        const std::size_t first_line = lines.line_number(first);
        const std::string_view party = lines.cell(first, at.party);
        if (party.empty())
            return fail(mapped_import_refusal(
                first_line, mapped_documents_named(w, doc.key, ": " + std::string(w.party) + " name is required")));
        auto found = mapped_documents_party(g.conn(), kind, books, party);
        if (!found) return fail(found.error());
        if (!*found)
            return fail(mapped_import_refusal(
                first_line, mapped_documents_named(w, doc.key, ": " + std::string(w.party) + " '" +
                                                                   std::string(party) + "' not found (import " +
                                                                   std::string(w.party) + "s first)")));
        const std::string_view number = lines.cell(first, at.number);
        if (!number.empty() && books.numbers.contains(number)) {
            ++result.skipped;
            result.errors.push_back(
                {0, "Duplicate: " + std::string(w.noun) + " '" + std::string(number) + "' already exists"});
            continue;
        }
        auto plan = mapped_documents_plan(db, kind, lines, at, doc, **found, marks, books);
        if (!plan) return fail(plan.error());
        if (!number.empty()) books.numbers.emplace(number);
        to_create.emplace_back(d, std::move(*plan));
    }

    // The list indexes of what the second pass writes are held back until it
    // has written it all, when it writes at least as many documents as the
    // tables hold rows (db/held_indexes.hpp): dropped in the run's
    // transaction, so a refusal leaves them as they were, and built again
    // once it has committed.
    if (auto h = held.hold_in_open_transaction(g.conn(), mapped_documents_held_tables(kind), to_create.size(),
                                               db::HeldIndexes::WithListIndexes);
        !h)
        return fail(AppError::from_sqlite(h.error()));
    // Second pass: the documents created in the order of their first rows.
    // An invoice run's new lines wait for the end of the pass, written many
    // to a statement (db/held_new_rows.hpp: the pass reads none of them back;
    // the derived sets are paused by the caller), and so do its invoices and
    // their entries (the reads of them the save path makes are answered from
    // the held rows; the pass's own duplicate check reads the numbers kept in
    // memory from the first).
    db::HeldNewRows held_rows;
    held_rows.parents = kind == MappedDocumentKind::Invoices;
    const db::HeldNewRowsScope held_scope(db, held_rows);
    if (held_lines && kind == MappedDocumentKind::Invoices) db::accept_held_new_rows(g.conn(), true);
    MappedDocumentRates rates;
    for (const auto& [d, plan] : to_create) {
        const auto& doc = docs[d];
        if (auto made = mapped_documents_create(db, kind, plan, rates); !made) {
            // While rows are held, a save may first write those of the
            // documents before it (db/held_new_rows.hpp), so its failure may
            // be theirs: the run is then written again with nothing held,
            // and the refusal names the document that fails there.
            if (held_rows.accepting) held_lines = false;
            return fail(mapped_import_refusal(lines.line_number(doc.rows.front()),
                                              mapped_documents_named(w, doc.key, ": " + mapped_import_reason(made.error()))));
        }
        ++result.imported;
        // Written every few thousand lines, so a long file holds little in memory.
        if (held_rows.invoice_lines.size() + held_rows.entry_lines.size() >= kMappedHeldLinesAtMost)
            if (auto f = db::flush_held_new_rows(g.conn()); !f) {
                held_lines = false;
                return fail(AppError::from_sqlite(f.error()));
            }
    }
    if (auto f = db::flush_held_new_rows(g.conn()); !f) {
        held_lines = false;
        return fail(AppError::from_sqlite(f.error()));
    }
    db::accept_held_new_rows(g.conn(), false);
    return {};
}

}  // namespace qv::imports
