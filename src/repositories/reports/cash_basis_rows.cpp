/*
 * Reads the rows behind cash-basis figures: money received on invoices, money paid on bills, pay
 * runs, and the income accounts that invoice lines belong to. The dated reads take a first and a
 * last date, both included, and each pairs one SQL statement with a row reader that picks columns
 * by position, so a statement and its reader must change together. Income groups come either from
 * one grouped statement for a single invoice, or for many invoices from plain lines that are
 * grouped here in memory under the same rules. That second path loads the lines, then the
 * services' and products' accounts, then the account names, and only then sums. The two paths must
 * stay in step, since a change to grouping or order in one alone would give different results for
 * the same invoice.
 */
#include "repositories/reports/cash_basis_rows.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The six invoice columns that read_invoice_amount_row expects at positions 1 to 6; each statement
// using them puts its own amount before them at position 0. Freight and late fee turn NULL into 0
// here, the other columns pass as stored.
#define QV_CASH_INVOICE_COLUMNS \
    "i.id, i.subtotal, i.discount_amount, COALESCE(i.freight_amount, 0), COALESCE(i.late_fee_amount, 0), i.total"

// One row a payment, not one an invoice: an invoice paid twice within the dates comes twice, each
// time with its full subtotal and total beside the single payment's amount.
constexpr std::string_view kCashPaymentsSql =
    "SELECT p.amount, " QV_CASH_INVOICE_COLUMNS
    " FROM payments p JOIN invoices i ON i.id = p.invoice_id"
    " WHERE p.payment_date >= ?1 AND p.payment_date <= ?2 ORDER BY p.payment_date, p.id";

// The posted invoices of the dates by their standing (the same invoices as
// by their status), walked in the date/standing index, which holds every
// column read of them.
constexpr std::string_view kCashUnrecordedPaidSql =
    "SELECT i.amount_paid - COALESCE((SELECT SUM(pp.amount) FROM payments pp WHERE pp.invoice_id = i.id), 0), "
    QV_CASH_INVOICE_COLUMNS " FROM invoices i WHERE i.standing NOT IN ('void', 'draft')"
    " AND i.invoice_date >= ?1 AND i.invoice_date <= ?2 ORDER BY i.invoice_date, i.id";

// The amount is what the refund entry debits to receivable accounts, summed over its lines. The
// join goes by source_id alone, so an entry that matches an invoice but has no receivable line
// still gives a row, with amount 0.
constexpr std::string_view kCashInvoiceRefundsSql =
    "SELECT (SELECT COALESCE(SUM(l.debit_amount), 0) FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id"
    " WHERE l.journal_entry_id = je.id AND a.system_role = 'accounts_receivable'), " QV_CASH_INVOICE_COLUMNS
    " FROM journal_entries je JOIN invoices i ON i.id = je.source_id"
    " WHERE je.source_type = 'refund' AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND " QV_SQL_ENTRY_POSTED(je)
    " ORDER BY je.entry_date, je.id";
#undef QV_CASH_INVOICE_COLUMNS

// The payment's date decides the period, whatever the bill's own date is. A bill paid in several
// parts gives one row for each part, and payments of the same day keep id order.
constexpr std::string_view kCashBillPaymentsSql =
    "SELECT bp.bill_id, bp.amount, b.total FROM bill_payments bp JOIN bills b ON b.id = bp.bill_id"
    " WHERE bp.payment_date >= ?1 AND bp.payment_date <= ?2 ORDER BY bp.payment_date, bp.id";

// Only credits flagged as prepayments count; a NULL flag reads as 0 and drops the application, as
// does an ordinary credit. The period is decided by the date the credit was applied to the bill.
constexpr std::string_view kCashPrepaymentsSql =
    "SELECT va.bill_id, va.amount, b.total FROM vendor_credit_applications va"
    " JOIN vendor_credits vc ON vc.id = va.credit_id AND COALESCE(vc.is_prepayment, 0) = 1"
    " JOIN bills b ON b.id = va.bill_id"
    " WHERE va.applied_date >= ?1 AND va.applied_date <= ?2 ORDER BY va.applied_date, va.id";

// The period goes by the bill's date here, while the sum of its payments has no date limit: a
// payment made after the last date is still in the sum.
constexpr std::string_view kCashBillSettlementsSql =
    "SELECT b.id, b.amount_paid, b.total,"
    " COALESCE((SELECT SUM(pp.amount) FROM bill_payments pp WHERE pp.bill_id = b.id), 0)"
    " FROM bills b WHERE b.status IN ('paid', 'partial') AND b.bill_date >= ?1 AND b.bill_date <= ?2"
    " ORDER BY b.bill_date, b.id";

constexpr std::string_view kCashBillRefundsSql =
    "SELECT je.source_id, b.total, (SELECT COALESCE(SUM(l.credit_amount), 0)"
    " FROM journal_entry_lines l JOIN accounts a ON a.id = l.account_id"
    " WHERE l.journal_entry_id = je.id AND a.system_role = 'accounts_payable')"
    " FROM journal_entries je JOIN bills b ON b.id = je.source_id"
    " WHERE je.source_type = 'refund' AND je.entry_date >= ?1 AND je.entry_date <= ?2 AND " QV_SQL_ENTRY_POSTED(je)
    " ORDER BY je.entry_date, je.id";

// Only runs linked to a journal entry count. An aggregate without GROUP BY gives exactly one row
// even when no run matches, and COALESCE then makes both sums 0 instead of NULL, so a period
// without pay runs reads as zeros.
constexpr std::string_view kCashPayRunsSql =
    "SELECT COALESCE(SUM(total_gross_pay), 0), COALESCE(SUM(total_employer_taxes), 0) FROM pay_runs"
    " WHERE journal_entry_id IS NOT NULL AND pay_date >= ?1 AND pay_date <= ?2";

}  // namespace

// Shared by the three invoice statements above. What the amount at position 0 means depends on the
// statement: a payment, the paid part without payment rows, or a refund.
DbResult<InvoiceAmountRow> read_invoice_amount_row(const db::Stmt& st) {
    rows::RowReader r(st);
    InvoiceAmountRow row;
    row.amount = r.real(0);
    row.invoice.invoice_id = r.integer(1);
    row.invoice.subtotal = r.real(2);
    row.invoice.discount_amount = r.real(3);
    row.invoice.freight_amount = r.real(4);
    row.invoice.late_fee_amount = r.real(5);
    row.invoice.total = r.real(6);
    return r.finish(std::move(row));
}

Result<std::vector<InvoiceAmountRow>> read_cash_invoice_payments(db::Connection& conn, std::string_view from,
                                                                 std::string_view through) {
    return rows::mapped(conn.query_all(kCashPaymentsSql, read_invoice_amount_row, from, through));
}

// The amount is the invoice's amount_paid less all its payment rows, of whatever date: 100 paid
// with payments of 60 gives 40. Invoices whose payments match come back too with 0, and the amount
// is negative when the payments exceed amount_paid, so callers get more than the unrecorded cases.
Result<std::vector<InvoiceAmountRow>> read_cash_invoice_unrecorded_paid(db::Connection& conn, std::string_view from,
                                                                        std::string_view through) {
    return rows::mapped(conn.query_all(kCashUnrecordedPaidSql, read_invoice_amount_row, from, through));
}

Result<std::vector<InvoiceAmountRow>> read_cash_invoice_refunds(db::Connection& conn, std::string_view from,
                                                                std::string_view through) {
    return rows::mapped(conn.query_all(kCashInvoiceRefundsSql, read_invoice_amount_row, from, through));
}

Result<std::vector<BillPaidAmount>> read_cash_bill_payments(db::Connection& conn, std::string_view from,
                                                            std::string_view through) {
    return rows::mapped(conn.query_all(kCashBillPaymentsSql, read_bill_paid_amount_row, from, through));
}

Result<std::vector<BillPaidAmount>> read_cash_prepayment_applications(db::Connection& conn, std::string_view from,
                                                                      std::string_view through) {
    return rows::mapped(conn.query_all(kCashPrepaymentsSql, read_bill_paid_amount_row, from, through));
}

Result<std::vector<BillPaymentTotals>> read_cash_bill_settlements(db::Connection& conn, std::string_view from,
                                                                  std::string_view through) {
    return rows::mapped(conn.query_all(kCashBillSettlementsSql, read_bill_payment_totals_row, from, through));
}

Result<std::vector<BillPaidAmount>> read_cash_bill_refunds(db::Connection& conn, std::string_view from,
                                                           std::string_view through) {
    return rows::mapped(conn.query_all(kCashBillRefundsSql, read_bill_paid_amount_row, from, through));
}

Result<PayRunCashTotals> read_cash_pay_run_totals(db::Connection& conn, std::string_view from,
                                                  std::string_view through) {
    return rows::mapped(conn.query_row(
        kCashPayRunsSql,
        [](const db::Stmt& st) -> DbResult<PayRunCashTotals> {
            rows::RowReader r(st);
            PayRunCashTotals t;
            t.gross = r.real(0);
            t.employer_taxes = r.real(1);
            return r.finish(t);
        },
        from, through));
}

namespace {

// A line with a service takes the service's account even if that leads nowhere; the product is
// looked at only when service_id is NULL. The LEFT JOIN keeps lines without an account, which
// group together by location under a NULL account. A line of 110 with 10 tax adds 100.
constexpr std::string_view kInvoiceIncomeGroupsSql =
    "SELECT a.account_number, a.name, li.location_id,"
    " COALESCE(SUM(COALESCE(li.line_total, 0) - COALESCE(li.tax_amount, 0)), 0)"
    " FROM invoice_line_items li LEFT JOIN accounts a ON a.id = CASE WHEN li.service_id IS NOT NULL"
    " THEN (SELECT s.income_account_id FROM services s WHERE s.id = li.service_id)"
    " ELSE (SELECT p.income_account_id FROM products p WHERE p.id = li.product_id) END"
    " WHERE li.invoice_id = ?1 GROUP BY a.id, li.location_id ORDER BY MIN(li.line_order), MIN(li.id)";

// The lines behind kInvoiceIncomeGroupsSql for many invoices (ids as a JSON
// array of integers), one row a line in the order of the invoice index
// (invoice, then line id), so no sort is needed: invoice, service, product,
// location, line total minus tax, line order, line id.
constexpr std::string_view kInvoicesIncomeLinesSql =
    "SELECT li.invoice_id, li.service_id, li.product_id, li.location_id,"
    " COALESCE(li.line_total, 0) - COALESCE(li.tax_amount, 0), li.line_order, li.id"
    " FROM invoice_line_items li WHERE li.invoice_id IN (SELECT value FROM json_each(?1))"
    " ORDER BY li.invoice_id, li.id";

// The income account of each service, product and the number and name of
// each account named by one JSON array of ids.
constexpr std::string_view kServiceIncomeAccountsSql =
    "SELECT id, income_account_id FROM services WHERE id IN (SELECT value FROM json_each(?1))";
constexpr std::string_view kProductIncomeAccountsSql =
    "SELECT id, income_account_id FROM products WHERE id IN (SELECT value FROM json_each(?1))";
// An id with no account row gives no result row, and that absence is how CashIncomeAccounts::of
// learns that the account does not exist.
constexpr std::string_view kIncomeAccountNamesSql =
    "SELECT id, account_number, name FROM accounts WHERE id IN (SELECT value FROM json_each(?1))";

// Number and name are NULL for the group of lines that reach no account, and the location may be
// NULL as well, hence the optional reads. The amount cannot be NULL because the statement wraps
// its sum in COALESCE.
DbResult<InvoiceIncomeGroup> read_invoice_income_group(const db::Stmt& st) {
    rows::RowReader r(st);
    InvoiceIncomeGroup g;
    g.account_number = r.opt_text(0);
    g.account_name = r.opt_text(1);
    g.location_id = r.opt_integer(2);
    g.amount = r.real(3);
    return r.finish(std::move(g));
}

// A value as SQL orders it: NULL first, then numbers, then text (BINARY).
struct CashSqlOrderValue {
    int rank = 0;  // 0 NULL, 1 number, 2 text or blob
    double number = 0.0;
    std::string text;
};

// Integers and reals share one rank and compare as doubles, so 2 and 2.5 order by value just as
// SQL orders them.
CashSqlOrderValue cash_order_value(const db::Stmt& st, int col) {
    switch (st.column_type(col)) {
        case db::ColumnType::Null: return {};
        case db::ColumnType::Integer:
        case db::ColumnType::Float: return {1, st.get_double(col), {}};
        default: return {2, 0.0, st.get_text(col)};
    }
}

// A strict order: two NULLs are equal, as neither is less than the other. NULL comes before 7, and
// 7 before the text "10", because the rank is compared before any value.
bool cash_order_less(const CashSqlOrderValue& a, const CashSqlOrderValue& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 1) return a.number < b.number;
    return a.text < b.text;
}

// A reference column (service, product, income account) as the equality
// with an INTEGER PRIMARY KEY sees it: NULL, an integer id, or a value no
// row id equals (a real or a text the column's affinity left as it was).
struct CashRowRef {
    // With `null` false and no id, the column holds something that matches no row. That must stay
    // apart from NULL, since a line with such a service still counts as a service line.
    bool null = true;
    std::optional<std::int64_t> id;
};

CashRowRef cash_row_ref(const db::Stmt& st, int col) {
    switch (st.column_type(col)) {
        case db::ColumnType::Null: return {};
        case db::ColumnType::Integer: return {false, st.get_int64(col)};
        default: return {false, std::nullopt};
    }
}

// One invoice line as read, before its account is known.
struct CashIncomeLine {
    std::int64_t invoice = 0;
    CashRowRef service;
    CashRowRef product;
    std::optional<std::int64_t> location;
    // Line total less tax, each NULL taken as 0 by the statement.
    double amount = 0.0;
    CashSqlOrderValue order;
    std::int64_t line_id = 0;
};

// The account a line's income goes to under kInvoiceIncomeGroupsSql: the
// service's when the line names one (none when that service or its account
// is missing), else the product's; the id, only when that account exists.
struct CashIncomeAccounts {
    // In both maps a missing key means that the service or product row was not found, and a key
    // with an empty value that the row names no usable account. Either way the line ends without
    // an account.
    std::unordered_map<std::int64_t, std::optional<std::int64_t>> service_account;
    std::unordered_map<std::int64_t, std::optional<std::int64_t>> product_account;
    // Holds just the accounts that were found, so being a key here proves the account exists, even
    // if its number and name are both NULL.
    std::unordered_map<std::int64_t, std::pair<std::optional<std::string>, std::optional<std::string>>> names;

    // Stands in for the CASE and LEFT JOIN of the single-invoice statement. The choice between
    // service and product is made once, by whether the service is NULL: a line with service 5 and
    // product 8 gets no account when service 5 is missing, and product 8 is never tried.
    std::optional<std::int64_t> of(const CashIncomeLine& line) const {
        const auto& map = line.service.null ? product_account : service_account;
        const CashRowRef& ref = line.service.null ? line.product : line.service;
        if (!ref.id) return std::nullopt;
        const auto it = map.find(*ref.id);
        if (it == map.end() || !it->second || !names.contains(*it->second)) return std::nullopt;
        return it->second;
    }
};

// id -> income account of the rows of `sql` named by `ids` (repeats allowed).
DbResult<void> read_income_account_refs(db::Connection& conn, std::string_view sql, std::vector<std::int64_t> ids,
                                        std::unordered_map<std::int64_t, std::optional<std::int64_t>>& out) {
    // Many lines name the same service or product, so the ids are sorted and made unique before
    // they become the JSON list. The vector is the function's own copy, and with no ids at all the
    // query is skipped.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) return {};
    auto folded = rows::query_fold(
        conn, sql, 0,
        [&out](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const std::int64_t id = r.integer(0);
            if (r.failed()) return std::unexpected(*r.error());
            // Only an integer reference is kept; NULL and other values are stored as an empty
            // account, which still records that the row exists.
            out[id] = cash_row_ref(st, 1).id;
            // The fold's accumulator merely counts rows; the result leaves through the captured
            // map.
            ++acc;
            return {};
        },
        rows::id_list(ids));
    if (!folded) return std::unexpected(folded.error());
    return {};
}

// Works in two steps, as the account ids to look up are known only once the services and products
// have been read.
DbResult<CashIncomeAccounts> read_cash_income_accounts(db::Connection& conn, const std::vector<CashIncomeLine>& lines) {
    CashIncomeAccounts a;
    std::vector<std::int64_t> services, products;
    for (const auto& l : lines) {
        // The product of a line that has a service is not collected, since `of` would never ask
        // for it. A service value that is not an integer id is skipped as well, and its line gets
        // no account.
        if (!l.service.null) {
            if (l.service.id) services.push_back(*l.service.id);
        } else if (l.product.id) {
            products.push_back(*l.product.id);
        }
    }
    if (auto s = read_income_account_refs(conn, kServiceIncomeAccountsSql, std::move(services), a.service_account); !s)
        return std::unexpected(s.error());
    if (auto s = read_income_account_refs(conn, kProductIncomeAccountsSql, std::move(products), a.product_account); !s)
        return std::unexpected(s.error());
    std::vector<std::int64_t> accounts;
    for (const auto* map : {&a.service_account, &a.product_account})
        for (const auto& [id, account] : *map)
            if (account) accounts.push_back(*account);
    // Several services and products often share one account, so the ids are made unique across
    // both maps.
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    // With `names` left empty, `of` finds no account for any line, which is the right answer when
    // nothing refers to one.
    if (accounts.empty()) return a;
    auto folded = rows::query_fold(
        conn, kIncomeAccountNamesSql, 0,
        [&a](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            const std::int64_t id = r.integer(0);
            std::optional<std::string> number = r.opt_text(1);
            std::optional<std::string> name = r.opt_text(2);
            if (r.failed()) return std::unexpected(*r.error());
            a.names[id] = {std::move(number), std::move(name)};
            ++acc;
            return {};
        },
        rows::id_list(accounts));
    if (!folded) return std::unexpected(folded.error());
    return a;
}

// One group being summed: the key (account id, location), the line amounts
// added in line id order, and MIN(line_order), MIN(id) for the order.
struct CashIncomeGroupSum {
    // Empty for the group of lines without an account. Grouping goes by this id and not by number
    // or name, so two accounts with the same name stay apart.
    std::optional<std::int64_t> account_id;
    InvoiceIncomeGroup group;
    // Stays NULL only while every line of the group so far has a NULL order, as MIN skips NULLs.
    CashSqlOrderValue first_order;
    std::int64_t first_id = 0;
};

}  // namespace

Result<std::vector<InvoiceIncomeGroup>> read_invoice_income_groups(db::Connection& conn, std::int64_t invoice_id) {
    return rows::mapped(conn.query_all(kInvoiceIncomeGroupsSql, read_invoice_income_group, invoice_id));
}

// An invoice without lines has no key in the result rather than an empty list, so callers must
// look ids up with that in mind. Repeated ids do no harm, because the IN test yields each line
// once.
Result<std::unordered_map<std::int64_t, std::vector<InvoiceIncomeGroup>>> read_invoices_income_groups(
    db::Connection& conn, const std::vector<std::int64_t>& invoice_ids) {
    using Groups = std::unordered_map<std::int64_t, std::vector<InvoiceIncomeGroup>>;
    if (invoice_ids.empty()) return Groups{};
    std::vector<CashIncomeLine> lines;
    // Three lines an invoice is only a starting capacity; the vector grows if there are more.
    lines.reserve(invoice_ids.size() * 3);
    auto read = rows::mapped(rows::query_fold(
        conn, kInvoicesIncomeLinesSql, 0,
        [&lines](int& acc, const db::Stmt& st) -> DbResult<void> {
            rows::RowReader r(st);
            CashIncomeLine line;
            line.invoice = r.integer(0);
            line.location = r.opt_integer(3);
            line.amount = r.real(4);
            line.line_id = r.integer(6);
            // Checked before the columns below, which are read straight from the statement because
            // their storage class matters and not just their value.
            if (r.failed()) return std::unexpected(*r.error());
            line.service = cash_row_ref(st, 1);
            line.product = cash_row_ref(st, 2);
            line.order = cash_order_value(st, 5);
            lines.push_back(std::move(line));
            ++acc;
            return {};
        },
        rows::id_list(invoice_ids)));
    if (!read) return fail(read.error());
    // All lines are loaded before the accounts, so that the lookups take a fixed few queries
    // instead of some for each invoice.
    auto accounts = rows::mapped(read_cash_income_accounts(conn, lines));
    if (!accounts) return fail(accounts.error());
    // The lines arrive invoice by invoice; each invoice's groups are summed
    // as GROUP BY account, location sums them, then put in the order of their
    // smallest line order and line id (as kInvoiceIncomeGroupsSql orders them).
    Groups out;
    out.reserve(invoice_ids.size());
    std::vector<CashIncomeGroupSum> groups;
    // Each turn handles the run of lines from `first` up to `end` that share one invoice. This
    // relies on the statement's order by invoice: if an invoice's lines were split, its list would
    // hold the same group twice.
    for (std::size_t first = 0; first < lines.size();) {
        const std::int64_t invoice = lines[first].invoice;
        groups.clear();
        std::size_t end = first;
        for (; end < lines.size() && lines[end].invoice == invoice; ++end) {
            auto& line = lines[end];
            const std::optional<std::int64_t> account_id = accounts->of(line);
            // Two empty optionals compare equal, so lines without an account or without a location
            // fall into one group, just as GROUP BY treats NULLs as the same.
            auto it = std::find_if(groups.begin(), groups.end(), [&](const CashIncomeGroupSum& g) {
                return g.account_id == account_id && g.group.location_id == line.location;
            });
            if (it == groups.end()) {
                InvoiceIncomeGroup group{std::nullopt, std::nullopt, line.location, line.amount};
                // `at` cannot fail here, since `of` returns only ids that are keys of `names`.
                if (account_id) std::tie(group.account_number, group.account_name) = accounts->names.at(*account_id);
                groups.push_back(CashIncomeGroupSum{account_id, std::move(group), std::move(line.order), line.line_id});
            } else {
                it->group.amount += line.amount;
                // Follows MIN, which passes over NULL: orders NULL, 3 and 2 give 2. Without the
                // rank test a NULL would win, as it sorts below every number.
                if (line.order.rank != 0 &&
                    (it->first_order.rank == 0 || cash_order_less(line.order, it->first_order)))
                    it->first_order = std::move(line.order);
                it->first_id = std::min(it->first_id, line.line_id);
            }
        }
        // Groups whose lines all lack an order come first, as NULL does in SQL's ascending order.
        // For lines of account 7 (order 2, 100), account 9 (order 1, 50) and account 7 (order 3,
        // 25), the groups are 125 with order 2 and 50 with order 1, so account 9 is listed first.
        std::sort(groups.begin(), groups.end(), [](const CashIncomeGroupSum& a, const CashIncomeGroupSum& b) {
            if (cash_order_less(a.first_order, b.first_order)) return true;
            if (cash_order_less(b.first_order, a.first_order)) return false;
            return a.first_id < b.first_id;
        });
        auto& list = out[invoice];
        for (auto& g : groups) list.push_back(std::move(g.group));
        // Moves on to the next invoice's first line; `end` is always past `first`, since the line
        // at `first` matches its own invoice, so the loop ends.
        first = end;
    }
    return out;
}

// An account with the freight_income role wins over one that only has the number 4300. Among the
// latter, one with some other role comes before one with none, and the lowest id breaks ties.
std::optional<StatementAccount> read_freight_income_account(db::Connection& conn) {
    auto row = conn.query_optional(
        "SELECT account_number, name FROM accounts WHERE system_role = 'freight_income' OR account_number = '4300'"
        " ORDER BY system_role IS NULL, system_role = 'freight_income' DESC, id LIMIT 1",
        [](const db::Stmt& st) -> DbResult<StatementAccount> {
            rows::RowReader r(st);
            StatementAccount a;
            a.account_number = r.text(0);
            a.account_name = r.text(1);
            return r.finish(std::move(a));
        });
    // A failed query and a missing account both give an empty result, so the caller cannot tell
    // them apart.
    if (!row || !*row) return std::nullopt;
    return std::move(**row);
}

// Credits and debits are kept apart and not netted, which leaves the sign to the caller, who knows
// the account's category. Any statement read with this must give its six columns in this order.
DbResult<CashEntryLineGroup> read_cash_entry_line_group(const db::Stmt& st) {
    rows::RowReader r(st);
    CashEntryLineGroup g;
    g.account_number = r.text(0);
    g.account_name = r.text(1);
    g.category = r.text(2);
    g.location_id = r.opt_integer(3);
    g.credits = r.real(4);
    g.debits = r.real(5);
    return r.finish(std::move(g));
}

Result<std::map<std::string, std::int64_t>> read_account_ids_by_number(db::Connection& conn) {
    auto rows_read = rows::mapped(conn.query_all(
        "SELECT account_number, id FROM accounts",
        [](const db::Stmt& st) -> DbResult<std::pair<std::string, std::int64_t>> {
            rows::RowReader r(st);
            std::pair<std::string, std::int64_t> p;
            p.first = r.text(0);
            p.second = r.integer(1);
            return r.finish(std::move(p));
        }));
    if (!rows_read) return fail(rows_read.error());
    // Building the map from a range keeps a single entry for each number. The keys are text, so
    // they sort as text: "1000" comes before "200".
    return std::map<std::string, std::int64_t>(rows_read->begin(), rows_read->end());
}

}  // namespace qv::repo
