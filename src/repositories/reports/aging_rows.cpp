#include "repositories/reports/aging_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "util/money.hpp"

namespace qv::repo {

namespace {

// A late fee counts only as far as its receivable postings dated by ?1 (the
// fee's entry, or an entry reversing one) carry it; the stored fee is taken
// out of the total first. The two postings are summed apart so that each
// finds its rows through an index (source, then reversed entry); CROSS JOIN
// keeps that order, where the planner would otherwise start from every line
// on the receivables account once per invoice. Both need an entry of the fee
// on the invoice, so they are asked only of the invoices in the (small) set
// of late-fee entries' sources, found once; for the rest each is 0 as it
// would sum nothing. The fee's entries are found by (source type, source id)
// and only then read for their date (jd, the same row by id): asked of `je`
// itself, the date made an index led by type and date the covering choice,
// which walks every late-fee entry of the file for each invoice.
// Payments are summed from an index that holds their date and amount in the
// order of the payment rows.
//
// Only the invoices that can be open as of ?1 are aged: of the posted ones
// dated by ?1, those not settled by payments alone as stored (a balance, or a
// paid amount short of the total, beyond half a cent), those with a credit
// applied or a late-fee entry (few, found once), and those whose payment rows
// hold one dated after ?1 or do not add up to the stored paid amount (marked
// paid with nothing behind it, say: the walk ages them by the rows). A
// payment's date is never NULL (the table requires one). Any other posted
// invoice was paid in full by its payments, all dated by ?1 and the only ones
// it will have by then: open 0, dropped.
//
// Every posted invoice is tested in one pass over qv_perf_invoices_aging, in
// id order, without reading an invoice row: the index holds every column
// read here, and the date test is kept off the date indexes (+), which would
// read each row by id in date order. Both payment tests of a settled invoice
// are one probe of the payments index, in the same id order as the sums.
constexpr std::string_view kAgingReceivableItemsSql =
    "SELECT i.customer_id AS party, i.due_date AS due, "
    "i.total - COALESCE(i.late_fee_amount, 0) "
    "+ CASE WHEN i.id IN (SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "THEN COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries je "
    "CROSS JOIN journal_entries jd ON jd.id = je.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE je.source_type = 'late_fee' AND je.source_id = i.id AND jd.entry_date <= ?1 "
    "AND a.system_role = 'accounts_receivable'), 0) ELSE 0 END "
    "+ CASE WHEN i.id IN (SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "THEN COALESCE((SELECT SUM(l.debit_amount - l.credit_amount) FROM journal_entries f "
    "CROSS JOIN journal_entries je ON je.reverses_entry_id = f.id "
    "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = je.id CROSS JOIN accounts a ON a.id = l.account_id "
    "WHERE f.source_type = 'late_fee' AND f.source_id = i.id AND je.entry_date <= ?1 "
    "AND je.source_type IS NOT 'late_fee' AND a.system_role = 'accounts_receivable'), 0) ELSE 0 END "
    "- COALESCE((SELECT SUM(p.amount) FROM payments p "
    "WHERE p.invoice_id = i.id AND p.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.invoice_id = i.id AND ca.applied_date <= ?1), 0) AS open "
    "FROM invoices i WHERE i.status NOT IN ('void', 'draft') AND +i.invoice_date <= ?1 "
    "AND (ABS(i.balance_due) > 0.005 OR ABS(i.total - COALESCE(i.amount_paid, 0)) > 0.005 "
    "OR i.id IN (SELECT invoice_id FROM customer_credit_applications "
    "UNION SELECT source_id FROM journal_entries WHERE source_type = 'late_fee') "
    "OR (SELECT MAX(up.payment_date) > ?1 OR ABS(COALESCE(i.amount_paid, 0) - COALESCE(SUM(up.amount), 0)) > 0.005 "
    "FROM payments up WHERE up.invoice_id = i.id)) "
    "UNION ALL "
    "SELECT cc.customer_id, ?1, -(cc.amount "
    "- COALESCE((SELECT SUM(ca.amount) FROM customer_credit_applications ca "
    "WHERE ca.credit_id = cc.id AND ca.applied_date <= ?1), 0) "
    "- CASE WHEN cc.refund_date <= ?1 THEN COALESCE(cc.refunded_amount, 0) ELSE 0 END) "
    "FROM customer_credits cc WHERE COALESCE(cc.status, '') <> 'void' AND cc.credit_date <= ?1";

// Only the bills that can be open as of ?1 are read: those with a payment
// dated after ?1 (never NULL, as for invoice payments), those with any credit
// application (few), and the posted bills that all their payments leave open
// by more than half a cent, on the very terms the aging drops an item (the
// sum runs over the same index rows in the same order, so it is the same
// figure). Any other posted bill is open 0 as of ?1: it has no application,
// and its payments, all dated by ?1, are all it will have by then. The
// settled test reads a covering index of the bills and one of the payments,
// never a bill or payment row; the few candidates are then aged as before.
constexpr std::string_view kAgingPayableItemsSql =
    "SELECT b.vendor_id AS party, b.due_date AS due, b.total "
    "- COALESCE((SELECT SUM(bp.amount + COALESCE(bp.discount_amount, 0)) FROM bill_payments bp "
    "WHERE bp.bill_id = b.id AND bp.payment_date <= ?1), 0) "
    "- COALESCE((SELECT SUM(va.amount) FROM vendor_credit_applications va "
    "WHERE va.bill_id = b.id AND va.applied_date <= ?1), 0) AS open "
    "FROM bills b WHERE b.id IN (SELECT bill_id FROM bill_payments WHERE payment_date > ?1 "
    "UNION SELECT bill_id FROM vendor_credit_applications "
    "UNION SELECT u.id FROM bills u WHERE u.bill_date <= ?1 AND COALESCE(u.status, '') NOT IN ('void', 'draft') "
    "AND ABS(ROUND(u.total - COALESCE((SELECT SUM(up.amount + COALESCE(up.discount_amount, 0)) "
    "FROM bill_payments up WHERE up.bill_id = u.id), 0), 2)) > 0.005) "
    "AND COALESCE(b.status, '') NOT IN ('void', 'draft') AND b.bill_date <= ?1 "
    "UNION ALL "
    "SELECT vc.vendor_id, ?1, -(vc.amount "
    "- COALESCE((SELECT SUM(va.amount) FROM vendor_credit_applications va "
    "WHERE va.credit_id = vc.id AND va.applied_date <= ?1), 0) "
    "- CASE WHEN vc.refund_date <= ?1 THEN COALESCE(vc.refunded_amount, 0) ELSE 0 END) "
    "FROM vendor_credits vc WHERE COALESCE(vc.status, '') <> 'void' AND vc.credit_date <= ?1";

}  // namespace

// CROSS JOIN keeps the parties' sums first, each party's row then found by
// its id: with statistics of a small party table the planner would otherwise
// scan the sums once for each party row.
AgingSide receivables_aging_side() {
    return AgingSide{kAgingReceivableItemsSql, "CROSS JOIN customers c ON c.id = d.party", kCustomerReportNameSql};
}

AgingSide payables_aging_side() {
    return AgingSide{kAgingPayableItemsSql, "CROSS JOIN vendors v ON v.id = d.party", "v.company_name"};
}

std::string aging_sql(const AgingSide& side) {
    // The items are worked out once (MATERIALIZED): inlined, each open amount's
    // subqueries would run again for every use of it. Each item leaves with
    // its bucket; the caller sums them by party. A GROUP BY here would sort
    // every item by party, and that sort (a merge over records spread all
    // through memory) was what grew faster than the books.
    std::string s = "WITH items AS MATERIALIZED (";
    s += side.open_items;
    s += ") SELECT party, CASE WHEN julianday(?1) - julianday(due) <= 0 THEN 0 "
         "WHEN julianday(?1) - julianday(due) <= 30 THEN 1 WHEN julianday(?1) - julianday(due) <= 60 THEN 2 "
         "WHEN julianday(?1) - julianday(due) <= 90 THEN 3 WHEN julianday(?1) - julianday(due) > 90 THEN 4 END, "
         "ROUND(open, 2) FROM items";
    return s;
}

std::string aging_party_name_sql(const AgingSide& side) {
    std::string s = "SELECT ";
    s += side.name;
    s += " FROM (SELECT ?1 AS party) d ";
    s += side.party_join;
    return s;
}

DbResult<models::AgingRow> read_aging_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::AgingRow row;
    row.id = r.integer(0);
    row.name = r.text(1);
    row.current = r.money(2);
    row.days_1_30 = r.money(3);
    row.days_31_60 = r.money(4);
    row.days_61_90 = r.money(5);
    row.over_90 = r.money(6);
    row.total = r.money(7);
    return r.finish(std::move(row));
}

DbResult<std::vector<models::AgingRow>> select_aging_rows(db::Connection& c, const AgingSide& side,
                                                          std::string_view as_of) {
    // One party's sums, added in the order its items come (documents by id,
    // then credits): current, 1–30, 31–60, 61–90, over 90, and the total,
    // which also holds an item whose due date gives no bucket.
    struct PartySums {
        std::int64_t party = 0;
        double bucket[5] = {0, 0, 0, 0, 0};
        double total = 0;
    };
    // Parties are table ids, so most books index their sums directly by id:
    // one memory read per item, where a hash table takes three (an item's
    // party is anyone's, so each read misses the cache on a large book).
    // Ids beyond kDirectIds go to the hash table.
    constexpr std::int64_t kDirectIds = std::int64_t{1} << 22;
    std::vector<std::int32_t> slot;  // by party id: 1 + the party's place in sums, 0 none yet
    std::unordered_map<std::int64_t, std::size_t> far;
    std::vector<PartySums> sums;
    auto sums_of = [&](std::int64_t party) -> PartySums& {
        if (party >= 0 && party < kDirectIds) {
            const auto id = static_cast<std::size_t>(party);
            if (id >= slot.size()) slot.resize(std::max(id + 1, slot.size() * 2), 0);
            if (slot[id] == 0) {
                sums.push_back(PartySums{party});
                slot[id] = static_cast<std::int32_t>(sums.size());
            }
            return sums[static_cast<std::size_t>(slot[id] - 1)];
        }
        auto [where, added] = far.try_emplace(party, sums.size());
        if (added) sums.push_back(PartySums{party});
        return sums[where->second];
    };
    // The items are read first and summed after the statement is done: the
    // sums then have the cache to themselves.
    struct Item {
        std::int64_t party;
        double open;
        std::int32_t bucket;  // 0..4, or -1 for none
    };
    std::vector<Item> items;
    {
        auto st = c.prepare(aging_sql(side));
        if (!st) return std::unexpected(st.error());
        if (auto b = st->bind_all_borrowed(as_of); !b) return std::unexpected(b.error());
        for (;;) {
            auto has = st->step();
            if (!has) return std::unexpected(has.error());
            if (!*has) break;
            // An item without a party joins no party row; one without an
            // open amount, or open by half a cent or less, is not open.
            if (st->is_null(0) || st->is_null(2)) continue;
            const double open = st->get_double(2);
            if (!(std::fabs(open) > 0.005)) continue;
            const std::int64_t k = st->is_null(1) ? -1 : st->get_int64(1);
            items.push_back(Item{st->get_int64(0), open, k >= 0 && k < 5 ? static_cast<std::int32_t>(k) : -1});
        }
    }
    for (const Item& item : items) {
        PartySums& p = sums_of(item.party);
        if (item.bucket >= 0) p.bucket[item.bucket] += item.open;
        p.total += item.open;
    }
    std::erase_if(sums, [](const PartySums& p) { return !(std::fabs(p.total) > 0.005); });
    // Names are read in party order, each next to the one before in the
    // party table (random order would walk it from the top every time).
    std::sort(sums.begin(), sums.end(), [](const PartySums& a, const PartySums& b) { return a.party < b.party; });
    std::vector<std::pair<double, models::AgingRow>> named;
    named.reserve(sums.size());
    auto name = c.prepare(aging_party_name_sql(side));
    if (!name) return std::unexpected(name.error());
    for (const PartySums& p : sums) {
        if (auto b = name->bind(1, p.party); !b) return std::unexpected(b.error());
        auto has = name->step();
        if (!has) return std::unexpected(has.error());
        // A party without a row in its table is left out.
        if (*has) {
            rows::RowReader r(*name);
            models::AgingRow row;
            row.id = p.party;
            row.name = r.text(0);
            auto read = r.finish(std::move(row));
            if (!read) return std::unexpected(read.error());
            read->current = round_cents(p.bucket[0]);
            read->days_1_30 = round_cents(p.bucket[1]);
            read->days_31_60 = round_cents(p.bucket[2]);
            read->days_61_90 = round_cents(p.bucket[3]);
            read->over_90 = round_cents(p.bucket[4]);
            read->total = round_cents(p.total);
            named.emplace_back(p.total, std::move(*read));
        }
        name->reset();
    }
    // Largest total first; parties of equal total by id, so the order never
    // depends on how the items came.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<models::AgingRow> out;
    out.reserve(named.size());
    for (auto& [total, row] : named) out.push_back(std::move(row));
    return out;
}

}  // namespace qv::repo
