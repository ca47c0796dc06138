#include "services/import/mapped_documents.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "db/connection.hpp"
#include "db/held_indexes.hpp"
#include "models/import/import_result.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/import/mapped_import_rows.hpp"
#include "services/import/mapped_document_lines.hpp"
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
    std::vector<std::size_t> rows;  // positions in the row list, file order
};

// What the import reads once: the parties by their exact names (lowest id
// first: every vendor at the start; each customer name when the file first
// names it, found or not), the numbers in use, and for bills each vendor's
// expense account.
struct MappedDocumentBooks {
    std::unordered_map<std::string, std::optional<std::int64_t>> parties;
    std::unordered_set<std::string> numbers;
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
                                                           MappedDocumentBooks& books, const std::string& name) {
    if (auto it = books.parties.find(name); it != books.parties.end()) return it->second;
    if (kind == MappedDocumentKind::Bills) return std::optional<std::int64_t>{};
    auto id = repo::find_customer_by_name_key(c, name);
    if (!id) return fail(id.error());
    books.parties.emplace(name, *id);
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
                                                 const std::vector<MappedRow>& rows, const MappedDocumentGroup& doc,
                                                 std::int64_t party_id, const MappedColumnMarks& marks,
                                                 MappedDocumentBooks& books) {
    const auto& w = mapped_document_words(kind);
    const MappedRow& first = rows[doc.rows.front()];
    MappedDocumentPlan plan;
    plan.party_id = party_id;
    plan.number = mapped_text(first.values, w.number_field).value_or(std::string());
    auto date = read_mapped_date(first.values, w.date_field, w.date_label);
    if (!date) return fail(mapped_import_refusal(first.line, date.error()));
    plan.date = date->value_or(books.today);
    auto second = read_mapped_date(first.values, w.second_date_field, w.second_date_label);
    if (!second) return fail(mapped_import_refusal(first.line, second.error()));
    plan.second_date = *second;
    if (!plan.second_date && kind != MappedDocumentKind::Estimates) {
        const auto day = dates::parse_civil_date(plan.date);
        const auto due = day ? dates::add_days(*day, 30) : std::nullopt;
        plan.second_date = due ? dates::format_civil_date(*due) : plan.date;
    }
    plan.status = util::ascii_lower(mapped_text(first.values, "status").value_or(std::string()));
    if (kind != MappedDocumentKind::Estimates && mapped_documents_says_paid(plan.status))
        return fail(mapped_import_refusal(
            first.line, mapped_documents_named(w, doc.key,
                                               " is marked paid; a paid document needs its payment, which this file "
                                               "doesn't hold. Import it as unpaid and record the payment on it")));
    plan.notes = mapped_text(first.values, "notes");
    const bool taxed = kind != MappedDocumentKind::Bills;
    for (std::size_t i = 0; i < doc.rows.size(); ++i) {
        const MappedRow& row = rows[doc.rows[i]];
        auto line = read_mapped_document_line(row.values, static_cast<std::int32_t>(i + 1), taxed, marks);
        if (!line) return fail(mapped_import_refusal(row.line, line.error()));
        plan.lines.push_back(std::move(*line));
    }
    if (kind == MappedDocumentKind::Bills) {
        auto account = mapped_documents_bill_account(db, books, party_id);
        if (!account) return fail(mapped_import_refusal(first.line, account.error()));
        if (!*account)
            return fail(mapped_import_refusal(
                first.line,
                mapped_documents_named(w, doc.key,
                                       ": vendor '" + mapped_text(first.values, w.party_field).value_or("") +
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

// The tables whose list indexes a run of `kind` may hold back.
std::span<const std::string_view> mapped_documents_held_tables(MappedDocumentKind kind) {
    static constexpr std::string_view invoices[] = {"invoices", "journal_entries"};
    static constexpr std::string_view bills[] = {"bills", "journal_entries"};
    if (kind == MappedDocumentKind::Invoices) return invoices;
    if (kind == MappedDocumentKind::Bills) return bills;
    return {};
}

}  // namespace

std::string document_group_key(MappedDocumentKind kind, const MappedValues& row) {
    const auto& w = mapped_document_words(kind);
    if (const std::string* number = mapped_cell(row, w.number_field)) return *number;
    return mapped_text(row, w.party_field).value_or("") + "|" + mapped_text(row, w.date_field).value_or("");
}

Status import_mapped_documents(db::Database& db, MappedDocumentKind kind, std::vector<MappedRow> rows,
                               models::ImportResult& result) {
    const auto& w = mapped_document_words(kind);
    std::vector<MappedDocumentGroup> docs;
    {
        std::unordered_map<std::string, std::size_t> by_key;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string key = document_group_key(kind, rows[i].values);
            auto [it, fresh] = by_key.try_emplace(key, docs.size());
            if (fresh) docs.push_back(MappedDocumentGroup{std::move(key), {}});
            docs[it->second].rows.push_back(i);
        }
    }
    result.total_rows = docs.size();
    MappedColumnMarks marks;
    for (const MappedRow& row : rows) marks.add(row.values, row.line);

    MappedDocumentBooks books;
    if (auto r = mapped_documents_load(db, kind, books); !r) return r;

    // First pass: every document checked, nothing written; the plans kept for the second.
    auto g = db::lock_connection(db);
    std::vector<std::pair<std::size_t, MappedDocumentPlan>> to_create;  // document, its plan
    for (std::size_t d = 0; d < docs.size(); ++d) {
        const auto& doc = docs[d];
        const MappedRow& first = rows[doc.rows.front()];
        const std::string* party = mapped_cell(first.values, w.party_field);
        if (!party)
            return fail(mapped_import_refusal(
                first.line, mapped_documents_named(w, doc.key, ": " + std::string(w.party) + " name is required")));
        auto found = mapped_documents_party(g.conn(), kind, books, *party);
        if (!found) return fail(found.error());
        if (!*found)
            return fail(mapped_import_refusal(
                first.line, mapped_documents_named(w, doc.key, ": " + std::string(w.party) + " '" + *party +
                                                                   "' not found (import " + std::string(w.party) +
                                                                   "s first)")));
        const std::string* number = mapped_cell(first.values, w.number_field);
        if (number && books.numbers.contains(*number)) {
            ++result.skipped;
            result.errors.push_back(
                {0, "Duplicate: " + std::string(w.noun) + " '" + *number + "' already exists"});
            continue;
        }
        auto plan = mapped_documents_plan(db, kind, rows, doc, **found, marks, books);
        if (!plan) return fail(plan.error());
        if (number) books.numbers.insert(*number);
        to_create.emplace_back(d, std::move(*plan));
    }

    // The list indexes of what the second pass writes are held back until it
    // has written it all, when it writes at least as many documents as the
    // tables hold rows (db/held_indexes.hpp); in the run's transaction, so a
    // refusal leaves them as they were.
    auto held = g.conn().autocommit() ? DbResult<db::HeldInTransaction>{}
                                      : db::hold_in_transaction(g.conn(), mapped_documents_held_tables(kind),
                                                                to_create.size(), db::HeldIndexes::WithListIndexes);
    if (!held) return fail(AppError::from_sqlite(held.error()));
    // Second pass: the documents created in the order of their first rows.
    MappedDocumentRates rates;
    for (const auto& [d, plan] : to_create) {
        const auto& doc = docs[d];
        if (auto made = mapped_documents_create(db, kind, plan, rates); !made)
            return fail(mapped_import_refusal(rows[doc.rows.front()].line,
                                              mapped_documents_named(w, doc.key, ": " + mapped_import_reason(made.error()))));
        ++result.imported;
    }
    if (auto b = db::build_held_in_transaction(g.conn(), *held); !b) return fail(AppError::from_sqlite(b.error()));
    return {};
}

}  // namespace qv::imports
