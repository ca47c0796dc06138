/*
 * Gathers the spending with each vendor as transaction rows, on the cash or the accrual basis, and
 * then lists them or sums them per vendor. Under one hold of the connection lock, a bill collector
 * chosen by the basis and then the entry collector append to a shared VxCollector, which also
 * carries the vendor filter. On the cash basis a bill counts through the money that moved, scaled
 * to its expense part by bill_expense_share; on the accrual basis it counts at its total. The
 * summary sorts rows into its figures by their kind text and bill id, so changing a kind string in
 * a collector changes the summary too.
 */
#include "services/reports/vendor_expenses.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "db/connection.hpp"
#include "repositories/reports/vendor_expense_rows.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// Amounts are doubles, so a difference that should be 0 can come out as a tiny fraction. Comparing
// with half a cent treats such a remainder as nothing.
constexpr double kVxHalfCent = 0.005;

// Present and holding a character that is not white space.
bool vx_has_text(const std::optional<std::string>& s) {
    return s && s->find_first_not_of(" \t\n\r\f\v") != std::string::npos;
}

// The order of the tests matters: the source type wins over the register fields, so a reversal
// that has a bank account is still "Void".
std::string vx_entry_kind(const repo::VendorExpenseEntryRow& e) {
    if (e.source_type == "bank_transaction") return "Bank feed";
    if (e.source_type == "vendor_credit") return "Vendor credit";
    if (e.source_type == "reversal") return "Void";
    // Either field alone marks a register entry, so a bank account without an entry type gives
    // "Register".
    if (e.bank_account_id || e.entry_type) {
        if (e.entry_type == "withdrawal") return "Withdrawal";
        if (e.entry_type == "check") return "Check";
        return "Register";
    }
    return "Journal entry";
}

// Receives the rows of one collecting run; no vendor means all vendors. add does not filter by
// itself, so each collector must ask wanted first.
struct VxCollector {
    std::optional<std::int64_t> vendor;
    std::vector<VendorExpenseCollected> rows;

    bool wanted(std::int64_t vid) const { return !vendor || *vendor == vid; }
    void add(std::int64_t vid, const std::string& name, models::VendorExpenseTransaction tx) {
        rows.push_back(VendorExpenseCollected{vid, name, std::move(tx)});
    }
};

// Builds the row for money that moved on a bill. All of it counts as paid, and outstanding is left
// alone. The bill id keeps the row out of the summary's other amounts.
models::VendorExpenseTransaction vx_cash_bill_row(std::string date, std::string kind,
                                                  std::optional<std::string> number, double amount,
                                                  std::int64_t bill_id) {
    models::VendorExpenseTransaction tx;
    tx.date = std::move(date);
    tx.kind = std::move(kind);
    tx.number = std::move(number);
    tx.amount = round_cents(amount);
    tx.paid = tx.amount;
    tx.bill_id = bill_id;
    return tx;
}

Status vx_collect_cash_bills(db::Connection& conn, std::string_view from, std::string_view to, VxCollector& out) {
    // Shared by the three loops, so a bill paid in several parts and then refunded is apportioned
    // once.
    BillExpenseCache cache;
    auto payments = repo::select_vendor_bill_payments(conn, from, to);
    if (!payments) return fail(payments.error());
    for (auto& [vid, name, amount, total, bill, date, number] : *payments) {
        if (!out.wanted(vid)) continue;
        // The total needs no test here, since bill_expense_share returns 0.0 for a bill total of
        // half a cent or less.
        auto share = bill_expense_share(conn, bill, amount, total, cache);
        if (!share) return fail(share.error());
        out.add(vid, name, vx_cash_bill_row(std::move(date), "Bill payment", std::move(number), *share, bill));
    }
    auto paid = repo::select_vendor_paid_bills(conn, from, to);
    if (!paid) return fail(paid.error());
    for (auto& [vid, name, bill, amount_paid, total, recorded, date, number] : *paid) {
        // Payments get rows of their own, so only the paid amount beyond the recorded part is
        // added: 500.00 paid with 300.00 recorded leaves 200.00. A fully recorded bill leaves
        // about 0 and is skipped.
        const double unrecorded = amount_paid - recorded;
        if (!out.wanted(vid) || total <= kVxHalfCent || unrecorded <= kVxHalfCent) continue;
        auto share = bill_expense_share(conn, bill, unrecorded, total, cache);
        if (!share) return fail(share.error());
        out.add(vid, name, vx_cash_bill_row(std::move(date), "Paid bill", std::move(number), *share, bill));
    }
    auto refunds = repo::select_vendor_refunds(conn, from, to);
    if (!refunds) return fail(refunds.error());
    for (auto& [vid, name, bill, total, refunded, date, number] : *refunds) {
        if (!out.wanted(vid) || total <= kVxHalfCent || refunded <= kVxHalfCent) continue;
        auto share = bill_expense_share(conn, bill, refunded, total, cache);
        if (!share) return fail(share.error());
        // Negated so that a refund lowers both the amount and the paid figure: a share of 80.00
        // becomes -80.00.
        out.add(vid, name, vx_cash_bill_row(std::move(date), "Refund", std::move(number), -*share, bill));
    }
    return {};
}

Status vx_collect_accrual_bills(db::Connection& conn, std::string_view from, std::string_view to,
                                VxCollector& out) {
    auto bills = repo::select_vendor_accrual_bills(conn, from, to);
    if (!bills) return fail(bills.error());
    for (auto& b : *bills) {
        if (!out.wanted(b.vendor_id)) continue;
        models::VendorExpenseTransaction tx;
        tx.date = std::move(b.bill_date);
        tx.kind = "Bill";
        tx.number = std::move(b.bill_number);
        tx.memo = std::move(b.notes);
        // Paid is what payments settled; a vendor credit applied to the bill
        // is no payment, so its part stays outstanding here and the credit's
        // own row takes it off.
        tx.amount = round_cents(b.total);
        tx.paid = round_cents(b.paid);
        // Subtracted in cents after both are rounded, so paid and outstanding add up to the amount
        // exactly: 100.00 less 33.33 is 66.67.
        tx.outstanding = from_cents(to_cents(tx.amount) - to_cents(tx.paid));
        tx.bill_id = b.bill_id;
        out.add(b.vendor_id, b.vendor_name, std::move(tx));
    }
    return {};
}

Status vx_collect_entries(db::Connection& conn, std::string_view from, std::string_view to, bool cash,
                          VxCollector& out) {
    auto entries = repo::select_vendor_expense_entries(conn, from, to, cash);
    if (!entries) return fail(entries.error());
    for (auto& e : *entries) {
        // The absolute value keeps negative expenses in; only entries that come to nothing are
        // dropped.
        if (!out.wanted(e.vendor_id) || std::abs(e.expense) < kVxHalfCent) continue;
        models::VendorExpenseTransaction tx;
        tx.date = e.entry_date;
        tx.kind = vx_entry_kind(e);
        // A blank check number falls back to the entry number, and below a blank memo falls back
        // to the description.
        tx.number = vx_has_text(e.check_number) ? e.check_number : e.entry_number;
        tx.memo = vx_has_text(e.memo) ? e.memo : e.description;
        tx.amount = round_cents(e.expense);
        // A vendor credit is no payment: it lowers what is owed (what is
        // open of it, and what it settled of bills); the part the vendor
        // refunded in cash is neither paid nor owed, it is refunded.
        if (e.of_credit) {
            // For an amount of -100.00 and a share of 0.25, refunded is -25.00 and outstanding
            // -75.00. Taking outstanding as the remainder in cents keeps the two equal to the
            // amount whatever the share rounds to.
            tx.refunded = round_cents(tx.amount * e.credit_refunded_share);
            tx.outstanding = from_cents(to_cents(tx.amount) - to_cents(tx.refunded));
        } else {
            tx.paid = tx.amount;
        }
        // No bill id is set on these rows, which is what places them among the summary's other
        // transactions.
        tx.journal_entry_id = e.journal_entry_id;
        tx.bank_account_id = e.bank_account_id;
        tx.register_entry_type = e.entry_type;
        out.add(e.vendor_id, e.vendor_name, std::move(tx));
    }
    return {};
}

}  // namespace

// Returns the part of `amount` that falls on the bill's expenses, by scaling the whole bill's
// expense amounts by amount / bill_total. For a bill of 1,000.00 with expenses of 800.00, a
// payment of 250.00 has ratio 0.25 and gives 200.00. The result is not rounded; the cash rows
// round it.
Result<double> bill_expense_share(db::Connection& conn, std::int64_t bill_id, double amount, double bill_total,
                                  BillExpenseCache& cache) {
    if (bill_total <= kVxHalfCent) return 0.0;
    // The key is the bill id alone, so calls that share a cache must pass the same total for a
    // bill and read the same state of the books.
    auto it = cache.find(bill_id);
    if (it == cache.end()) {
        purchases::AccountLocationTotals whole;
        // A ratio of exactly 1: the cached amounts are the bill's own.
        if (auto s = purchases::apportion_bill_payment_expenses(conn, bill_id, bill_total, bill_total, whole); !s)
            return fail(s.error());
        // Reached only when apportioning succeeded, so a failure leaves no partial entry in the
        // cache.
        it = cache.emplace(bill_id, std::move(whole)).first;
    }
    const double ratio = amount / bill_total;
    double share = 0.0;
    for (const auto& [key, v] : it->second) share += v.amount * ratio;
    return share;
}

Result<std::vector<VendorExpenseCollected>> collect_vendor_expense_rows(db::Database& db,
                                                                       std::string_view start_date,
                                                                       std::string_view end_date, bool cash,
                                                                       std::optional<std::int64_t> vendor) {
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    VxCollector out{vendor, {}};
    // Bills go in before entries, an order the listing keeps for rows with equal date and kind. A
    // failure in either collector discards the rows gathered so far.
    auto bills = cash ? vx_collect_cash_bills(conn, start_date, end_date, out)
                      : vx_collect_accrual_bills(conn, start_date, end_date, out);
    if (!bills) return fail(bills.error());
    if (auto s = vx_collect_entries(conn, start_date, end_date, cash, out); !s) return fail(s.error());
    return std::move(out.rows);
}

models::ExpenseByVendorReport summarize_vendor_expenses(const std::vector<VendorExpenseCollected>& rows,
                                                        std::string_view start_date, std::string_view end_date,
                                                        bool cash) {
    // Sums in home cents: each row is a document's home amount to the cent,
    // so a vendor's figures add up as its documents were posted.
    struct VxCents {
        std::int64_t total = 0, paid = 0, outstanding = 0, other = 0, credit = 0, refunded = 0;
    };
    // Ordered by vendor id, so vendors with equal totals stay in id order through the stable sort
    // below.
    std::map<std::int64_t, models::VendorExpenseSummary> by_vendor;
    std::map<std::int64_t, VxCents> cents;
    for (const auto& row : rows) {
        auto [it, added] = by_vendor.try_emplace(row.vendor_id);
        auto& s = it->second;
        auto& c = cents[row.vendor_id];
        if (added) {
            s.vendor_id = row.vendor_id;
            s.vendor_name = row.vendor_name;
        }
        // Counts rows, not distinct bills: on the cash basis a bill paid in two payments adds 2.
        // "Paid bill" and "Refund" rows match neither branch, as they carry a bill id, and enter
        // only the sums below.
        if (row.tx.kind == "Bill" || row.tx.kind == "Bill payment") {
            s.bill_count += 1;
        } else if (!row.tx.bill_id) {
            // Credits are a subset of the other amounts: a vendor credit of -50.00 lowers both
            // figures.
            if (row.tx.kind == "Vendor credit") c.credit += to_cents(row.tx.amount);
            s.other_count += 1;
            c.other += to_cents(row.tx.amount);
        }
        c.total += to_cents(row.tx.amount);
        c.paid += to_cents(row.tx.paid);
        c.outstanding += to_cents(row.tx.outstanding);
        c.refunded += to_cents(row.tx.refunded);
    }
    for (auto& [id, s] : by_vendor) {
        const VxCents& c = cents[id];
        s.total_amount = from_cents(c.total);
        s.paid_amount = from_cents(c.paid);
        s.outstanding = from_cents(c.outstanding);
        s.other_amount = from_cents(c.other);
        s.credit_amount = from_cents(c.credit);
        s.refunded_amount = from_cents(c.refunded);
    }
    models::ExpenseByVendorReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    r.basis = cash ? "cash" : "accrual";
    // The cash basis leaves out vendors whose rows cancel to 0.00, while the accrual basis lists
    // them. The summaries are moved out, so by_vendor must not be read after this loop.
    for (auto& [id, s] : by_vendor)
        if (!cash || std::abs(s.total_amount) > kVxHalfCent) r.vendors.push_back(std::move(s));
    std::stable_sort(r.vendors.begin(), r.vendors.end(),
                     [](const auto& a, const auto& b) { return a.total_amount > b.total_amount; });
    std::int64_t total_cents = 0;
    // Added from the listed vendors, so the report's total matches its lines.
    for (const auto& v : r.vendors) total_cents += to_cents(v.total_amount);
    r.total_expenses = from_cents(total_cents);
    return r;
}

Result<models::ExpenseByVendorReport> expense_by_vendor_report(db::Database& db, std::string_view start_date,
                                                               std::string_view end_date, bool cash) {
    auto rows = collect_vendor_expense_rows(db, start_date, end_date, cash, std::nullopt);
    if (!rows) return fail(rows.error());
    return summarize_vendor_expenses(*rows, start_date, end_date, cash);
}

Result<std::vector<models::VendorExpenseTransaction>> list_vendor_expense_transactions(
    db::Database& db, std::int64_t vendor_id, std::string_view start_date, std::string_view end_date, bool cash) {
    auto rows = collect_vendor_expense_rows(db, start_date, end_date, cash, vendor_id);
    if (!rows) return fail(rows.error());
    std::vector<models::VendorExpenseTransaction> out;
    out.reserve(rows->size());
    for (auto& row : *rows) out.push_back(std::move(row.tx));
    // Dates and kinds compare as text.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.date != b.date) return a.date < b.date;
        return a.kind < b.kind;
    });
    return out;
}

}  // namespace qv::reports
