/*
 * Adds up what 1099-eligible vendors were paid in a year, along two paths. kVendorTotalsSql gives
 * one total per vendor straight from SQL, while collect_amounts_on walks payments and bank
 * postings row by row and splits the amounts over accounts, using bill_expense_shares for money
 * tied to a bill. build_1099_report starts from the vendor totals and runs the split only in
 * "selected" mode, to cut each total down to the chosen accounts. Functions taking a Database open
 * the lock or transaction; the helpers work on the connection they are handed. A change to which
 * payments qualify has to be made in the SQL of both paths.
 */
#include "services/purchases/form_1099.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::purchases {

namespace {

// The home-currency dollars a bill payment `bp` of bill `b` took from the
// bank (negative for the row recording a void): its own amount when the bill
// is in the home currency (?3, compared without case; a bill without a
// currency is in it); for a foreign bill, what its posting (or, for a void
// row, the reversal it names) moved on the cash and bank lines, and without
// a posting the amount at the bill's rate.
#define QV_SQL_BILL_PAYMENT_HOME_AMOUNT                                                                        \
    "(CASE WHEN UPPER(COALESCE(b.currency_code, '')) IN ('', UPPER(?3)) THEN bp.amount ELSE COALESCE("          \
    "(SELECT SUM(pl.credit_amount - pl.debit_amount) FROM journal_entry_lines pl "                              \
    "JOIN accounts pa ON pa.id = pl.account_id AND pa.account_type_id = 1 "                                     \
    "WHERE pl.journal_entry_id = COALESCE(bp.journal_entry_id, (SELECT pe.id FROM journal_entries pe "          \
    "WHERE pe.source_type = 'bill_payment' AND pe.source_id = bp.id ORDER BY pe.id LIMIT 1))), "               \
    "ROUND(bp.amount * COALESCE(NULLIF(b.exchange_rate, 0), 1), 2)) END)"

// Bill payments of the payment set over ?1..?2 (see the header), as
// (vendor id, bill id, home amount, counted payment 0/1).
constexpr std::string_view kPaymentRowsSql =
    "SELECT b.vendor_id, b.id, " QV_SQL_BILL_PAYMENT_HOME_AMOUNT
    ", CASE WHEN bp.amount > 0 THEN 1 ELSE 0 END FROM bill_payments bp "
    "JOIN bills b ON b.id = bp.bill_id JOIN vendors v ON v.id = b.vendor_id "
    "LEFT JOIN bill_payments orig ON orig.id = bp.voids_payment_id "
    "LEFT JOIN bank_accounts ba ON ba.id = COALESCE(orig.bank_account_id, bp.bank_account_id) "
    "WHERE v.is_1099_eligible = 1 AND COALESCE(b.status, '') != 'void' "
    "AND bp.payment_date >= ?1 AND bp.payment_date <= ?2 "
    "AND COALESCE(ba.account_type, '') != 'credit_card' "
    "AND LOWER(COALESCE(orig.payment_method, bp.payment_method, '')) NOT IN "
    "('credit_card', 'debit_card', 'card', 'paypal')";

// Bank postings of the payment set over ?1..?2, as (entry id, vendor id,
// source type, source id).
constexpr std::string_view kBankPostingRowsSql =
    "SELECT je.id, je.vendor_id, je.source_type, je.source_id FROM journal_entries je "
    "JOIN vendors v ON v.id = je.vendor_id WHERE v.is_1099_eligible = 1 "
    "AND je.source_type IN ('bank_register', 'bank_transaction', 'vendor_prepayment') "
    "AND je.entry_date >= ?1 AND je.entry_date <= ?2 "
    "AND NOT EXISTS (SELECT 1 FROM journal_entries r WHERE r.reverses_entry_id = je.id)";

// One row of kPaymentRowsSql. The amount is already in home currency and is negative for a row
// that records a void.
struct Form1099PaymentRow {
    std::int64_t vendor_id = 0;
    std::int64_t bill_id = 0;
    double amount = 0.0;
    std::int64_t counted = 0;
};

struct Form1099PostingRow {
    std::int64_t entry_id = 0;
    std::int64_t vendor_id = 0;
    std::string source_type;
    // Empty when the column is NULL. For a vendor_prepayment it is the credit id looked up in
    // vendor_credit_applications.
    std::optional<std::int64_t> source_id;
};

struct Form1099LineRow {
    std::int64_t account_id = 0;
    // Type 1 marks the cash and bank side of an entry; other values are what the money paid for.
    std::int64_t account_type_id = 0;
    double debit = 0.0;
    double credit = 0.0;
};

// Both bounds are compared as text in SQL, which follows calendar order only while the year has
// four digits.
std::pair<std::string, std::string> year_range(std::int32_t year) {
    const std::string y = std::to_string(year);
    return {y + "-01-01", y + "-12-31"};
}

// The indexes follow the select list of kPaymentRowsSql, so a column added or moved there must be
// moved here too.
DbResult<Form1099PaymentRow> read_1099_payment_row(const db::Stmt& st) {
    rows::RowReader r(st);
    Form1099PaymentRow row;
    row.vendor_id = r.integer(0);
    row.bill_id = r.integer(1);
    row.amount = r.real(2);
    row.counted = r.integer(3);
    return r.finish(row);
}

DbResult<Form1099PostingRow> read_1099_posting_row(const db::Stmt& st) {
    rows::RowReader r(st);
    Form1099PostingRow row;
    row.entry_id = r.integer(0);
    row.vendor_id = r.integer(1);
    row.source_type = r.text(2);
    row.source_id = r.opt_integer(3);
    return r.finish(std::move(row));
}

DbResult<Form1099LineRow> read_1099_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    Form1099LineRow row;
    row.account_id = r.integer(0);
    // An account without a type becomes 0, so its line is treated as a non-cash line and takes
    // part in the split.
    row.account_type_id = r.opt_integer(1).value_or(0);
    row.debit = r.real(2);
    row.credit = r.real(3);
    return r.finish(row);
}

// Shared by the queries that give an id and a figure: debits or line totals per account in
// bill_expense_shares, and credit applications per bill in collect_amounts_on.
DbResult<std::pair<std::int64_t, double>> read_id_and_amount_row(const db::Stmt& st) {
    rows::RowReader r(st);
    std::pair<std::int64_t, double> out;
    out.first = r.integer(0);
    out.second = r.real(1);
    return r.finish(out);
}

Result<std::vector<Form1099LineRow>> entry_lines(db::Connection& c, std::int64_t entry_id) {
    return rows::mapped(c.query_all(
        "SELECT l.account_id, a.account_type_id, l.debit_amount, l.credit_amount FROM journal_entry_lines l "
        "JOIN accounts a ON a.id = l.account_id WHERE l.journal_entry_id = ?1 ORDER BY l.line_order, l.id",
        read_1099_line_row, entry_id));
}

// The payables account of the split: role first, else number "2000"; 0 when none.
std::int64_t payables_account_for_split(db::Connection& c) {
    auto r = c.query_optional(
        "SELECT id FROM accounts WHERE system_role = 'accounts_payable' OR account_number = '2000' "
        "ORDER BY CASE WHEN system_role = 'accounts_payable' THEN 0 ELSE 1 END, id LIMIT 1",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); });
    // A failed read gives 0 just as a missing account does. The split still goes on, and bills
    // without usable shares then land under account id 0.
    return r && *r ? **r : 0;
}

// Builds the split in two passes into one map, first bill payments, then bank postings, so a
// vendor's amounts on an account add up across both. Nothing is rounded here; callers round after
// summing, which keeps fractions of a cent from piling up. Must run on a connection the caller has
// locked.
Result<Account1099Amounts> collect_amounts_on(db::Connection& c, std::int32_t tax_year, const std::string& home) {
    const auto [from, to] = year_range(tax_year);
    const std::int64_t payables = payables_account_for_split(c);
    Account1099Amounts out;
    // Several payments of one bill use the same shares, so the shares are read once per bill and
    // kept for this call only.
    std::unordered_map<std::int64_t, AccountShares> share_cache;
    auto shares_of = [&](std::int64_t bill_id) -> Result<const AccountShares*> {
        auto it = share_cache.find(bill_id);
        if (it == share_cache.end()) {
            auto s = bill_expense_shares(c, bill_id, payables);
            if (!s) return fail(s.error());
            it = share_cache.emplace(bill_id, std::move(*s)).first;
        }
        // The pointer stays good while more bills are cached, because an unordered_map does not
        // move its elements when it grows.
        return &it->second;
    };
    // Multiplies the amount by each account's share. With shares 0.75 and 0.25, a payment of 100
    // adds 75 and 25; the voiding row of -100 takes the same 75 and 25 back.
    auto spread_over_bill = [&](std::int64_t vendor_id, std::int64_t bill_id, double amount) -> Status {
        auto shares = shares_of(bill_id);
        if (!shares) return fail(shares.error());
        for (const auto& [account, share] : **shares) out[{vendor_id, account}] += amount * share;
        return {};
    };

    // A voiding row is picked by its own payment date, so a payment made in one year and voided in
    // the next lowers the later year's figures.
    auto payments = rows::mapped(c.query_all(kPaymentRowsSql, read_1099_payment_row, from, to, home));
    if (!payments) return fail(payments.error());
    for (const auto& p : *payments)
        if (auto s = spread_over_bill(p.vendor_id, p.bill_id, p.amount); !s) return fail(s.error());

    auto postings = rows::mapped(c.query_all(kBankPostingRowsSql, read_1099_posting_row, from, to));
    if (!postings) return fail(postings.error());
    for (const auto& e : *postings) {
        auto lines = entry_lines(c, e.entry_id);
        if (!lines) return fail(lines.error());
        // Net money that left the cash and bank accounts through this entry; a deposit makes it
        // negative.
        double cash = 0.0;
        std::vector<std::pair<std::int64_t, double>> nets;  // other lines per account, in first-met order
        for (const auto& l : *lines) {
            if (l.account_type_id == 1) {
                cash += l.credit - l.debit;
                continue;
            }
            // Lines on the same account are netted first, so a debit of 50 and a credit of 20 on
            // one account count as 30.
            auto it = std::find_if(nets.begin(), nets.end(), [&](const auto& n) { return n.first == l.account_id; });
            if (it == nets.end()) nets.emplace_back(l.account_id, l.debit - l.credit);
            else it->second += l.debit - l.credit;
        }
        // A transfer between two bank accounts nets to zero here and pays nobody, so it is passed
        // over.
        if (std::fabs(cash) < 0.005) continue;
        double amount = cash;
        // A prepayment is first traced to the bills that used its credit, because those bills show
        // which accounts the money paid for. Say 500 was prepaid and 300 applied to a bill with
        // shares 0.75 and 0.25: those accounts get 225 and 75, and the other 200 goes on to the
        // split over the entry's own lines.
        if (e.source_type == "vendor_prepayment" && e.source_id) {
            auto applications = rows::mapped(c.query_all(
                "SELECT bill_id, amount FROM vendor_credit_applications WHERE credit_id = ?1 ORDER BY id",
                read_id_and_amount_row, *e.source_id));
            if (!applications) return fail(applications.error());
            for (const auto& [bill_id, applied] : *applications) {
                // Takes no more than what is left of the prepayment, and nothing once it is used
                // up or when the entry brought money in. Applications are served in id order, so
                // with 100 left and 150 applied only 100 is spread.
                const double portion = std::min(applied, std::max(amount, 0.0));
                if (auto s = spread_over_bill(e.vendor_id, bill_id, portion); !s) return fail(s.error());
                amount -= portion;
            }
            // Fully applied: nothing is left for the entry's own lines.
            if (std::fabs(amount) < 0.005) continue;
        }
        double net_sum = 0.0;
        for (const auto& n : nets) net_sum += n.second;
        // Guards the division below. An entry with only cash lines, or whose other lines cancel
        // out, has no account to carry the amount.
        if (nets.empty() || std::fabs(net_sum) < 0.005) continue;
        // In a balanced entry net_sum equals the cash that left, so without applied credits each
        // account simply gets its net. After applications the rest is scaled down: 200 left of 500
        // with a single net of 500 gives 200 * 500 / 500 = 200. A negative net lowers its account.
        for (const auto& [account, net] : nets) out[{e.vendor_id, account}] += amount * net / net_sum;
    }
    return out;
}

// Reads on the caller's connection, so build_1099_report gets the settings from the same
// transaction as its figures.
Result<models::Form1099Settings> load_settings_on(db::Connection& c) {
    models::Form1099Settings s;
    auto counts = c.query_optional("SELECT counts FROM form_1099_settings WHERE id = 1",
                                   [](const db::Stmt& st) { return rows::read_text(st, 0); });
    // The three tests are, in order: the read worked, the row exists, the text matches. A miss at
    // any of them falls back to counting everything.
    s.counts = counts && *counts && **counts == "selected" ? "selected" : "all";
    // The ascending order is relied on: list_1099_accounts looks ids up in this list by binary
    // search.
    auto ids = rows::mapped(c.query_all("SELECT account_id FROM form_1099_accounts ORDER BY account_id",
                                        [](const db::Stmt& st) { return rows::read_integer(st, 0); }));
    if (!ids) return fail(ids.error());
    s.account_ids = std::move(*ids);
    return s;
}

// Vendor totals of the payment set: every 1099-eligible vendor, by company name.
constexpr std::string_view kVendorTotalsSql =
    "WITH pay AS ("
    " SELECT b.vendor_id AS vendor_id, " QV_SQL_BILL_PAYMENT_HOME_AMOUNT
    " AS amount, CASE WHEN bp.amount > 0 THEN 1 ELSE 0 END AS cnt"
    " FROM bill_payments bp JOIN bills b ON b.id = bp.bill_id"
    " LEFT JOIN bill_payments orig ON orig.id = bp.voids_payment_id"
    " LEFT JOIN bank_accounts ba ON ba.id = COALESCE(orig.bank_account_id, bp.bank_account_id)"
    " WHERE COALESCE(b.status, '') != 'void' AND bp.payment_date >= ?1 AND bp.payment_date <= ?2"
    " AND COALESCE(ba.account_type, '') != 'credit_card'"
    " AND LOWER(COALESCE(orig.payment_method, bp.payment_method, '')) NOT IN"
    " ('credit_card', 'debit_card', 'card', 'paypal')"
    " UNION ALL"
    " SELECT je.vendor_id, SUM(l.credit_amount - l.debit_amount), 1 FROM journal_entries je"
    " JOIN journal_entry_lines l ON l.journal_entry_id = je.id"
    " JOIN accounts a ON a.id = l.account_id AND a.account_type_id = 1"
    " WHERE je.vendor_id IS NOT NULL AND " QV_SQL_ENTRY_POSTED(je)
    " AND je.source_type IN ('bank_register', 'bank_transaction', 'vendor_prepayment')"
    " AND je.entry_date >= ?1 AND je.entry_date <= ?2"
    " AND NOT EXISTS (SELECT 1 FROM journal_entries r WHERE r.reverses_entry_id = je.id)"
    " GROUP BY je.id)"
    " SELECT v.id, v.vendor_number, v.company_name, v.contact_name, v.address_line1, v.address_line2, v.city,"
    " v.state, v.postal_code, v.tax_id, COALESCE(v.tax_id_type, 'ein'), COALESCE(SUM(p.amount), 0),"
    " COALESCE(SUM(p.cnt), 0) FROM vendors v LEFT JOIN pay p ON p.vendor_id = v.id"
    " WHERE v.is_1099_eligible = 1 GROUP BY v.id ORDER BY v.company_name";

// Reads one vendor of kVendorTotalsSql. Vendors without payments come through its LEFT JOIN with a
// total and count of 0.
DbResult<models::Report1099Vendor> read_1099_vendor_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Report1099Vendor v;
    v.vendor_id = r.integer(0);
    v.vendor_number = r.opt_text(1);
    v.company_name = r.text(2);
    v.contact_name = r.opt_text(3);
    v.address_line1 = r.opt_text(4);
    v.address_line2 = r.opt_text(5);
    v.city = r.opt_text(6);
    v.state = r.opt_text(7);
    v.postal_code = r.opt_text(8);
    v.tax_id = r.opt_text(9);
    v.tax_id_type = r.text(10);
    // Rounded once, on the vendor's whole sum.
    v.total_payments = round_cents(r.real(11));
    // A voiding row adds 0 and the voided payment keeps its 1, so 100 paid and voided in the same
    // year shows a total of 0 with a count of 1.
    v.payment_count = r.int32(12);
    // Both figures start equal. Only "selected" mode later lowers total_payments, while paid_total
    // keeps the full amount.
    v.paid_total = v.total_payments;
    return r.finish(std::move(v));
}

}  // namespace

// Turns a bill's amounts per account into fractions that add up to 1. In a posting only debits are
// read, which leaves out the credit to payables: debits of 300 and 100 give 0.75 and 0.25.
Result<AccountShares> bill_expense_shares(db::Connection& conn, std::int64_t bill_id, std::int64_t payables_account_id) {
    std::optional<std::int64_t> entry;
    // The entry stays empty when the read fails, the bill is missing or its link is NULL; the
    // bill's own lines are used in these cases.
    if (auto e = conn.query_optional("SELECT journal_entry_id FROM bills WHERE id = ?1",
                                     [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, bill_id);
        e && *e)
        entry = **e;
    // The choice depends on the link alone. A linked entry without debits does not fall back to
    // the bill's lines but to the payables share below. Lines without an account are left out, so
    // the others carry the whole bill.
    DbResult<std::vector<std::pair<std::int64_t, double>>> amounts =
        entry ? conn.query_all("SELECT account_id, SUM(debit_amount) FROM journal_entry_lines "
                               "WHERE journal_entry_id = ?1 AND debit_amount > 0 GROUP BY account_id",
                               read_id_and_amount_row, *entry)
              : conn.query_all("SELECT account_id, SUM(line_total) FROM bill_line_items "
                               "WHERE bill_id = ?1 AND account_id IS NOT NULL GROUP BY account_id",
                               read_id_and_amount_row, bill_id);
    if (!amounts) return fail(AppError::from_sqlite(amounts.error()));
    double sum = 0.0;
    for (const auto& a : *amounts) sum += a.second;
    // Also keeps the division below from running on a sum near zero, as when lines of 50 and -50
    // cancel.
    if (amounts->empty() || std::fabs(sum) < 0.005) return AccountShares{{payables_account_id, 1.0}};
    AccountShares shares;
    // Shares can lie outside 0 to 1 when a line total is negative: 120 and -20 give 1.2 and -0.2,
    // which still add up to 1.
    for (const auto& [account, amount] : *amounts) shares.emplace_back(account, amount / sum);
    return shares;
}

Result<models::Form1099Settings> load_form_1099_settings(db::Database& db) {
    auto g = db::lock_connection(db);
    return load_settings_on(g.conn());
}

Result<Account1099Amounts> collect_1099_account_amounts(db::Database& db, std::int32_t tax_year) {
    // Bound as ?3 in the payment SQL, where it decides whether a payment's own amount can be taken
    // as it is.
    const std::string home = settings::home_currency_code(db);
    return db::with_transaction(db, [&](db::Connection& c) { return collect_amounts_on(c, tax_year, home); });
}

Result<models::Report1099> build_1099_report(db::Database& db, std::int32_t tax_year, double threshold) {
    if (auto y = require_tax_year(tax_year, "Tax year"); !y) return fail(y.error());
    const std::string home = settings::home_currency_code(db);
    // One transaction for totals, settings and split, so that paid_total and the selected part are
    // drawn from the same state of the books.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Report1099> {
        const auto [from, to] = year_range(tax_year);
        auto rows = rows::mapped(c.query_all(kVendorTotalsSql, read_1099_vendor_row, from, to, home));
        if (!rows) return fail(rows.error());
        auto settings = load_settings_on(c);
        if (!settings) return fail(settings.error());

        models::Report1099 report;
        report.tax_year = tax_year;
        report.threshold = threshold;
        report.counts = settings->counts;
        // With "all" the split is skipped: the totals from SQL stand, and the list of counted
        // accounts stays empty.
        if (settings->counts == "selected") {
            const std::set<std::int64_t> selected(settings->account_ids.begin(), settings->account_ids.end());
            auto amounts = collect_amounts_on(c, tax_year, home);
            if (!amounts) return fail(amounts.error());
            std::unordered_map<std::int64_t, double> counted;
            for (const auto& [key, amount] : *amounts)
                if (selected.contains(key.second)) counted[key.first] += amount;
            for (auto& row : *rows) {
                // A vendor with nothing on the selected accounts is missing from the map and gets
                // 0, so everything paid to it becomes not_counted.
                const double c_amount = counted.contains(row.vendor_id) ? counted[row.vendor_id] : 0.0;
                row.total_payments = round_cents(c_amount);
                // With 1000 paid and 700 of it on selected accounts, total_payments is 700 and
                // not_counted 300.
                row.not_counted = round_cents(row.paid_total - c_amount);
            }
            for (std::int64_t id : settings->account_ids) {
                auto text = c.query_optional("SELECT account_number || ' ' || name FROM accounts WHERE id = ?1",
                                             [](const db::Stmt& st) { return rows::read_text(st, 0); }, id);
                // An account whose label can't be read is left out of the names shown; its amounts
                // were still counted above.
                if (text && *text) report.counted_accounts.push_back(**text);
            }
            // Text order, not numeric: "1000 ..." comes before "600 ...".
            std::sort(report.counted_accounts.begin(), report.counted_accounts.end());
        }
        // Counts every eligible vendor, including those the threshold drops below.
        report.total_vendors = static_cast<std::int32_t>(rows->size());
        for (auto& row : *rows) {
            // Compares the rounded total, in "selected" mode the counted part only. A vendor
            // exactly at the threshold is listed.
            if (row.total_payments < threshold) continue;
            report.total_reportable_payments += row.total_payments;
            report.vendors.push_back(std::move(row));
        }
        report.vendors_above_threshold = static_cast<std::int32_t>(report.vendors.size());
        return report;
    });
}

}  // namespace qv::purchases
