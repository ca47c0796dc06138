/*
 * Takes one transaction block from raw text rows to the facts its record is made of. Control
 * enters at import_iif_transaction, which checks the block's own text, then resolves its customer
 * or vendor, then has read_iif_lines turn the SPL rows into signed lines, and ends in
 * make_iif_record. Two kinds of failure stay apart throughout: a sentence about the block is a
 * normal outcome, while a service error comes back as a failed Result and stops everything. The
 * context is shared by all these steps and gathers the warnings.
 */
#include "services/import/iif_transactions.hpp"

#include <cmath>
#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/import/iif_lookup_rows.hpp"
#include "services/import/iif_lists.hpp"
#include "util/money.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// A present AMOUNT, QNTY or PRICE that does not read as a number.
std::optional<std::string> iif_transactions_unreadable(const IifLine& line) {
    // The order decides which fault is named: a row with a bad AMOUNT and a bad PRICE is reported
    // for its amount only.
    static constexpr std::pair<const char*, const char*> columns[] = {
        {"AMOUNT", "amount"}, {"QNTY", "quantity"}, {"PRICE", "price"}};
    for (const auto& [column, word] : columns) {
        const auto text = iif_field(line.row, column);
        // A missing or blank column passes, because iif_field gives none for both.
        if (text && !parse_iif_amount(text))
            return "Line " + std::to_string(line.line) + ": its " + word + " \"" + *text + "\" can't be read.";
    }
    return std::nullopt;
}

// Missing, blank and unreadable amounts all count as 0, so a typo looks like a zero here;
// iif_transactions_unreadable tells them apart.
double iif_transactions_amount(const IifRow& row) {
    return parse_iif_amount(iif_field(row, "AMOUNT")).value_or(0.0);
}

std::string iif_transactions_unmatched(std::string_view accnt) {
    return "Account \"" + std::string(accnt) + "\" isn't matched to one here — choose it under Accounts.";
}

}  // namespace

// Skip is answered before a table is chosen or the connection locked.
Result<bool> find_iif_import_key(db::Database& db, IifTransactionKind kind, std::string_view key) {
    if (kind == IifTransactionKind::Skip) return false;
    auto g = db::lock_connection(db);
    return repo::iif_external_ref_taken(g.conn(), iif_kind_table(kind), key);
}

std::optional<std::int64_t> iif_class_id(db::Database& db, const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // "Region:West" looks up "West", text without a colon is used whole, and "Region:" leaves an
    // empty name and so no class.
    const std::size_t colon = text->rfind(':');
    const std::string_view name =
        util::trim_unicode_space(colon == std::string::npos ? std::string_view(*text) : std::string_view(*text).substr(colon + 1));
    if (name.empty()) return std::nullopt;
    auto g = db::lock_connection(db);
    return repo::find_iif_class(g.conn(), name);
}

Result<IifLinesRead> read_iif_lines(IifImportContext& ctx, const std::vector<IifLine>& rows, IifSide side,
                                    double sign) {
    IifLinesRead out;
    double tax = 0;
    for (const auto& r : rows) {
        ++out.rows_read;
        const IifRow& row = r.row;
        IifImportLine line;
        // With sign -1 an AMOUNT of -120.00 becomes a line of 120.00. Everything below, tax
        // included, works on this signed, rounded value.
        line.amount = round_cents(iif_transactions_amount(row) * sign);
        const auto accnt = iif_field(row, "ACCNT");
        if (accnt) {
            auto res = resolve_iif_account(ctx, *accnt);
            if (!res) return fail(res.error());
            if (res->as == IifResolvedAs::Unresolved) {
                // rows_read already counts this row, so the caller can go on noting accounts from
                // the row after it.
                out.problem = iif_transactions_unmatched(*accnt);
                return out;
            }
            line.account = res->id;
        }
        if (side == IifSide::Sales) {
            const auto extra = iif_field(row, "EXTRA");
            // The EXTRA text decides first; the account's role is asked only when EXTRA doesn't
            // settle it and the account has an id.
            bool tax_row = extra && util::to_upper_utf8(*extra).find("AUTOSTAX") != std::string::npos;
            if (!tax_row && line.account) tax_row = account_role(ctx, *line.account) == "sales_tax_payable";
            if (tax_row) {
                tax += line.amount;
                if (auto price = iif_field(row, "PRICE"); price && price->ends_with('%'))
                    if (auto rate = parse_iif_amount(price)) out.set.tax_rate = *rate;
                // Tax rows add to the total and make no line, so a block with nothing but tax rows
                // ends as having no lines.
                continue;
            }
        }
        const auto qnty = parse_iif_amount(iif_field(row, "QNTY"));
        // The sign lives in the amount alone, so a QNTY of -3 becomes 3. A missing or zero
        // quantity becomes 1, which also keeps the division below from dividing by zero.
        line.quantity = qnty && *qnty != 0 ? std::fabs(*qnty) : 1.0;
        const double derived = line.amount / line.quantity;
        line.unit_price = derived;
        if (auto price = parse_iif_amount(iif_field(row, "PRICE"))) {
            line.unit_price = line.amount < 0 ? -std::fabs(*price) : std::fabs(*price);
            // The written price is kept only if it reproduces the amount: 4 at 25 for 100 stays
            // 25, but 4 at 25 for an amount of 90 gives way to the derived 22.50.
            if (std::fabs(line.quantity * line.unit_price - line.amount) > 0.01) line.unit_price = derived;
        }
        const auto item = iif_field(row, "INVITEM");
        if (item) {
            auto res = resolve_iif_item(ctx, *item,
                                        IifItemLine{line.account, std::fabs(derived), side == IifSide::Purchase});
            if (!res) return fail(res.error());
            // Unlike an unmatched account, an unmatched item doesn't end the block; the line goes
            // on without it.
            if (res->as == IifResolvedAs::Unresolved)
                ctx.warnings.push_back("Item \"" + *item +
                                       "\" isn't in the catalog; its lines come in as plain text (tick Create items "
                                       "to add it).");
            else line.item = *res;
        }
        // The first of memo, item and account that is present wins, so a description is never
        // empty.
        if (auto memo = iif_field(row, "MEMO")) line.description = *memo;
        else if (item) line.description = *item;
        else if (accnt) line.description = *accnt;
        else line.description = "Line";
        line.class_id = iif_class_id(*ctx.db, iif_field(row, "CLASS"));
        const auto taxable = iif_field(row, "TAXABLE");
        line.taxable = taxable && util::to_upper_utf8(*taxable) == "Y";
        out.set.lines.push_back(std::move(line));
    }
    if (out.set.lines.empty()) {
        out.problem = "It has no lines.";
        return out;
    }
    out.set.tax_total = round_cents(tax);
    return out;
}

Status note_iif_account_uses(IifImportContext& ctx, const IifTransactionBlock& block, IifTransactionKind kind,
                             std::size_t from) {
    if (!ctx.preview) return {};
    const bool journal = kind == IifTransactionKind::JournalEntry;
    const std::size_t count = block.splits.size() + (journal ? 1 : 0);
    // Positions match the order of reading: a journal entry with two SPL rows has 0 for TRNS and 1
    // and 2 for the splits.
    for (std::size_t pos = from; pos < count; ++pos) {
        const IifRow& row = journal ? (pos == 0 ? block.trns.row : block.splits[pos - 1].row) : block.splits[pos].row;
        if (journal && std::fabs(round_cents(iif_transactions_amount(row))) < 0.005) continue;
        // Only the call's effect on the context is wanted; an unresolved account is no error here.
        if (const auto accnt = iif_field(row, "ACCNT"))
            if (auto res = resolve_iif_account(ctx, *accnt); !res) return fail(res.error());
    }
    return {};
}

Result<IifBlockOutcome> import_iif_transaction(IifImportContext& ctx, const IifTransactionBlock& block,
                                               IifTransactionKind kind, std::string_view key, bool read_well) {
    using IifTxKind = IifTransactionKind;
    const IifRow& trns = block.trns.row;
    IifBlockFacts facts;
    facts.block = &block;
    facts.kind = kind;
    facts.key = key;
    // A problem met before the lines are read: the preview still lists their accounts.
    const auto refused_unread = [&](std::string sentence) -> Result<IifBlockOutcome> {
        if (auto noted = note_iif_account_uses(ctx, block, kind, 0); !noted) return fail(noted.error());
        return IifBlockOutcome::refused(std::move(sentence));
    };

    const auto date_text = iif_field(trns, "DATE");
    const auto date = read_iif_date(date_text);
    // The checks of the text come before any customer, vendor or item is resolved.
    if (!date) return refused_unread("Its date \"" + date_text.value_or("") + "\" can't be read.");
    facts.date = *date;

    if (!read_well) {
        if (auto bad = iif_transactions_unreadable(block.trns)) return refused_unread(*bad);
        for (const auto& s : block.splits)
            if (auto bad = iif_transactions_unreadable(s)) return refused_unread(*bad);
    }

    // Must follow the readability check, since an unreadable amount would be summed as 0. TRNS 108
    // with splits of -100 and -8 passes; without the -8 it is off by 8.00. Purchase and sales
    // orders are exempt.
    if (!read_well && kind != IifTxKind::PurchaseOrder && kind != IifTxKind::SalesOrder) {
        double sum = iif_transactions_amount(trns);
        for (const auto& s : block.splits) sum += iif_transactions_amount(s.row);
        if (std::fabs(sum) > 0.005)
            return refused_unread(fmt::format("Its lines don't balance (off by {:.2f}).", sum));
    }

    const auto name = iif_field(trns, "NAME");
    if (iif_customer_kind(kind)) {
        if (!name) return refused_unread("It names no customer.");
        auto res = resolve_iif_customer(ctx, *name);
        if (!res) return fail(res.error());
        if (res->as == IifResolvedAs::Unresolved)
            return refused_unread("Customer \"" + iif_customer_name(*name) +
                                  "\" isn't here — tick Create customers, or add them first.");
        facts.party_id = res->id;
    } else if (iif_vendor_kind(kind)) {
        if (!name) return refused_unread("It names no vendor.");
        auto res = resolve_iif_vendor(ctx, *name);
        if (!res) return fail(res.error());
        if (res->as == IifResolvedAs::Unresolved)
            return refused_unread("Vendor \"" + *name + "\" isn't here — tick Create vendors, or add them first.");
        facts.party_id = res->id;
    }

    if (kind != IifTxKind::JournalEntry) {
        const bool sales = iif_customer_kind(kind);
        // Sales kinds and vendor credits flip the sign; the other kinds keep the amounts as
        // written.
        const double sign = sales || kind == IifTxKind::VendorCredit ? -1.0 : 1.0;
        auto lines = read_iif_lines(ctx, block.splits, sales ? IifSide::Sales : IifSide::Purchase, sign);
        if (!lines) return fail(lines.error());
        if (lines->problem) {
            // Starts after the rows already resolved: a problem in the third row gives 3, the
            // position of the fourth.
            if (auto noted = note_iif_account_uses(ctx, block, kind, lines->rows_read); !noted)
                return fail(noted.error());
            return IifBlockOutcome::refused(*lines->problem);
        }
        facts.lines = std::move(lines->set);
    }
    return make_iif_record(ctx, facts);
}

}  // namespace qv::imports
