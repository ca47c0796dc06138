#include "services/sales/invoice_sync.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/held_new_rows.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_status.hpp"
#include "services/sales/invoice_posting.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "services/sales_tax/collected_rows.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/money.hpp"

namespace qv::sales {

Status link_invoice_journal_entry(db::Database& db, std::int64_t invoice_id, std::int64_t entry_id) {
    auto g = db::lock_connection(db);
    return rows::written(g->execute("UPDATE invoices SET journal_entry_id = ?1, updated_at = datetime('now') WHERE id = ?2",
                                    entry_id, invoice_id));
}

Status unlink_invoice_journal_entry(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    return rows::written(
        g->execute("UPDATE invoices SET journal_entry_id = NULL, updated_at = datetime('now') WHERE id = ?1", invoice_id));
}

Result<std::int64_t> count_invoice_payments(db::Database& db, std::int64_t invoice_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row("SELECT COUNT(*) FROM payments WHERE invoice_id = ?1",
                                     [](const db::Stmt& st) { return st.get_int64(0); }, invoice_id));
}

namespace {

Status reverse_invoice_entry(db::Database& db, const models::Invoice& inv) {
    auto rev = ledger::reverse_posted_entry(db, *inv.journal_entry_id, "Reversal of Invoice " + inv.invoice_number);
    if (!rev) return fail(rev.error());
    return unlink_invoice_journal_entry(db, *inv.id);
}

}  // namespace

Result<std::optional<std::int64_t>> sync_invoice_journal_entry(db::Database& db, std::int64_t invoice_id) {
    auto inv = repo::load_invoice(db, invoice_id);
    if (!inv) return fail(inv.error());
    return sync_invoice_journal_entry(db, *inv);
}

Result<std::optional<std::int64_t>> sync_invoice_journal_entry(db::Database& db, models::Invoice& stored) {
    if (!stored.id) return fail(AppError::validation("Invoice has no ID"));
    const std::int64_t invoice_id = *stored.id;
    const bool posted = invoice_status_posted(stored.status);
    if (stored.journal_entry_id) {
        if (!posted) {
            auto n = count_invoice_payments(db, invoice_id);
            if (!n) return fail(n.error());
            if (*n > 0) return std::optional<std::int64_t>{};
        } else {
            auto current = ledger::load_journal_entry(db, *stored.journal_entry_id);
            if (!current) return fail(current.error());
            auto wanted = ledger::build_invoice_entry(db, stored);
            if (!wanted) return fail(wanted.error());
            if (ledger::same_invoice_posting(*current, *wanted)) return std::optional<std::int64_t>{};
        }
        {
            auto g = db::lock_connection(db);
            if (auto c = ledger::ensure_document_changeable(g.conn(), *stored.journal_entry_id,
                                                            "invoice " + stored.invoice_number);
                !c)
                return fail(c.error());
        }
        if (auto r = reverse_invoice_entry(db, stored); !r) return fail(r.error());
        // The reversal rewrote the row: read what it says now.
        auto fresh = repo::load_invoice(db, invoice_id);
        if (!fresh) return fail(fresh.error());
        stored = std::move(*fresh);
    }
    if (!posted) return std::optional<std::int64_t>{};
    if (stored.journal_entry_id) return std::optional<std::int64_t>{};
    auto id = post_new_invoice_entry(db, stored);
    if (!id || !*id) return id;
    if (auto l = link_invoice_journal_entry(db, invoice_id, **id); !l) return fail(l.error());
    stored.journal_entry_id = **id;
    return id;
}

Result<std::optional<std::int64_t>> post_new_invoice_entry(db::Database& db, const models::Invoice& invoice) {
    if (!invoice_status_posted(invoice.status)) return std::optional<std::int64_t>{};
    auto entry = ledger::build_invoice_entry(db, invoice);
    if (!entry) return fail(entry.error());
    // An invoice of nothing (every line within half a cent of zero) moves no
    // money: it stays sent without an entry instead of failing the save.
    if (entry->lines.empty()) return std::optional<std::int64_t>{};
    auto id = ledger::post_journal_entry(db, *entry, {.generated_number_prefix = "JE-"});
    if (!id) return fail(id.error());
    return std::optional<std::int64_t>(*id);
}

Status record_invoice_sales_tax(db::Database& db, std::int64_t invoice_id) {
    auto inv = repo::load_invoice(db, invoice_id);
    if (!inv) return fail(inv.error());
    return record_invoice_sales_tax(db, *inv);
}

namespace {

// `fresh`: the invoice's id is new, so it holds no rows yet.
Status write_invoice_sales_tax(db::Database& db, const models::Invoice& stored, bool fresh) {
    if (!stored.id) return fail(AppError::validation("Invoice has no ID"));
    const std::int64_t invoice_id = *stored.id;
    const models::Invoice* inv = &stored;
    if (!fresh) {
        auto g = db::lock_connection(db);
        if (auto d = rows::written(g->execute("DELETE FROM sales_tax_collected WHERE invoice_id = ?1", invoice_id)); !d)
            return d;
    }
    if (!inv->journal_entry_id) return {};
    // Without a rated or taxed line and without freight no row is written
    // whatever the rates and the customer say: they are not read.
    const bool rated = std::any_of(inv->line_items.begin(), inv->line_items.end(), [](const auto& l) {
        return l.tax_rate_id || std::fabs(l.tax_amount) >= 0.005;
    });
    if (!rated && !(std::fabs(inv->freight_amount) > 0.005)) return {};
    // Each row follows the jurisdiction of the rate that charged the tax as
    // that rate stands now, retired rates included: a rate given a
    // jurisdiction later brings its sales with it (tax_rates re-records them).
    std::map<std::int64_t, std::int64_t> jurisdiction_of;
    {
        auto g = db::lock_connection(db);
        auto pairs = sales_tax::rate_jurisdictions(g.conn());
        if (!pairs) return fail(pairs.error());
        jurisdiction_of = std::move(*pairs);
    }
    auto chain = load_sales_tax_chain(db, inv->customer_id, inv->tax_rate_id);
    if (!chain) return fail(chain.error());

    std::vector<sales_tax::TaxedLine> taxed;
    double line_tax = 0;
    // A line's taxable sale is its net less its share of the invoice's
    // discount: what the customer pays for, as its tax was charged.
    const std::vector<double> bases = line_taxable_bases(
        inv->line_items, [](const models::InvoiceLineItem& l) { return l.line_total - l.tax_amount; },
        inv->discount_percent);
    for (std::size_t i = 0; i < inv->line_items.size(); ++i) {
        const auto& line = inv->line_items[i];
        line_tax += line.tax_amount;
        std::optional<std::int64_t> rate = line.tax_rate_id;
        // A line that carries tax without a rate (as an import charged it)
        // is stamped with the rate the rule gives it.
        if (!rate && chain->chain && std::fabs(line.tax_amount) >= 0.005 && line.id) {
            auto g = db::lock_connection(db);
            // A line still held for its batch's end (db/held_new_rows.hpp) is
            // stamped there, with the row-version step the UPDATE's trigger adds.
            if (db::HeldNewRows* held = db::held_new_rows_kept(g.conn()))
                if (auto* stamp = held->invoice_lines.find(*line.id, "tax_rate_id")) {
                    *stamp = chain->chain->id;
                    auto* version = held->invoice_lines.find(*line.id, "row_version");
                    *version = std::get<std::int64_t>(*version) + 1;
                    rate = chain->chain->id;
                    taxed.push_back({rate, bases[i], line.tax_amount});
                    continue;
                }
            if (auto s = rows::written(g->execute("UPDATE invoice_line_items SET tax_rate_id = ?1 WHERE id = ?2",
                                                  chain->chain->id, *line.id));
                !s)
                return s;
            rate = chain->chain->id;
        }
        taxed.push_back({rate, bases[i], line.tax_amount});
    }
    // Freight tax as the invoice charged it (its tax beyond its lines'), by
    // the rate that charged it: the invoice's own (the save makes the rate
    // that taxed the freight the invoice's), else the rule's for it.
    const double freight_tax = round_cents(inv->tax_amount - line_tax);
    const std::optional<std::int64_t> freight_rate =
        inv->tax_rate_id ? inv->tax_rate_id
                         : (chain->chain ? std::optional<std::int64_t>(chain->chain->id) : std::nullopt);
    if (std::fabs(inv->freight_amount) > 0.005 && std::fabs(freight_tax) >= 0.005 && freight_rate)
        taxed.push_back({freight_rate, inv->freight_amount, freight_tax});
    // The rows are the home currency's, as the invoice's entry posts them.
    const double rate = inv->exchange_rate > 0 ? inv->exchange_rate : 1.0;
    const auto collected = sales_tax::collected_tax_by_jurisdiction(taxed, chain->exempt, jurisdiction_of);
    // The rows name the invoice: one held for its batch's end (db/held_new_rows.hpp) is written first.
    if (!collected.empty()) {
        auto g = db::lock_connection(db);
        if (auto f = db::flush_held_parents_first(g.conn()); !f) return fail(AppError::from_sqlite(f.error()));
    }
    for (const auto& t : collected) {
        models::SalesTaxCollected row;
        row.invoice_id = invoice_id;
        row.jurisdiction_id = t.jurisdiction_id;
        row.taxable_amount = round_cents(t.taxable * rate);
        row.tax_amount = round_cents(t.tax * rate);
        row.invoice_date = inv->invoice_date;
        if (auto r = sales_tax::insert_sales_tax_collected(db, row); !r) return fail(r.error());
    }
    return {};
}

}  // namespace

Status record_invoice_sales_tax(db::Database& db, const models::Invoice& stored) {
    return write_invoice_sales_tax(db, stored, false);
}

Status record_new_invoice_sales_tax(db::Database& db, const models::Invoice& stored) {
    return write_invoice_sales_tax(db, stored, true);
}

}  // namespace qv::sales
