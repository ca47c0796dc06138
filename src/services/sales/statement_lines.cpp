#include "services/sales/statement_lines.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "repositories/ledger/home_amount_sql.hpp"
#include "db/connection.hpp"
#include "models/sales/customer_statement.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/sales/statement_texts.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

bool statement_blank(const std::optional<std::string>& s) { return !s || util::trim_unicode_space(*s).empty(); }

StatementWorkLine work_line(std::string date, const char* kind, std::string number, std::int64_t id, double amount,
                            int rank) {
    StatementWorkLine l;
    l.date = std::move(date);
    l.kind = kind;
    l.number = std::move(number);
    l.source_id = id;
    l.amount = amount;
    l.own = amount;
    l.rank = rank;
    return l;
}

// The invoice's own amount (times `sign`, the line's) and its currency when
// foreign, at positions `own` and `own + 1`, onto `l`.
void read_own_amount(rows::RowReader& r, int own, double sign, StatementWorkLine& l) {
    l.own = sign * r.real(own);
    l.currency = r.opt_text(own + 1);
}

// Each statement query is written once for one customer and for all of them.
// `{customer}` follows every column that names the customer and becomes the
// customer test: "= ?1" (the customer id) for one customer, "IS NOT NULL" for
// all (the columns are NOT NULL, so every row). Each line query selects the
// customer column last, after the columns its row reader reads.
constexpr std::string_view kCustomerMark = "{customer}";
constexpr std::string_view kOneCustomer = "= ?1";
constexpr std::string_view kAllCustomers = "IS NOT NULL";

// `sql` with every `mark` in it made `text`.
std::string with_mark(std::string_view sql, std::string_view mark, std::string_view text) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = sql.find(mark, at);
        out += sql.substr(at, found - at);
        if (found == std::string_view::npos) return out;
        out += text;
        at = found + mark.size();
    }
}

std::string scoped_sql(std::string_view sql, std::string_view customer_test) {
    return with_mark(sql, kCustomerMark, customer_test);
}

// Every amount of the statement is read in the home currency, as posted (an
// invoice and its payments in another currency at the invoice's rate), and
// in the invoice's own currency beside it.
constexpr std::string_view kStatementInvoicesSql =
    "SELECT id, invoice_number, invoice_date, " QV_HOME_AMOUNT_SQL("total", "invoices") ", due_date, total, "
    QV_FOREIGN_CODE_SQL("invoices") ", customer_id FROM invoices "
    "WHERE customer_id {customer} AND status NOT IN ('draft', 'void')";
// The invoices lead (CROSS JOIN keeps them outer): the customer's through
// the customer index, or all of them in table order, each with its payments
// through the invoice index. The unary "+" keeps SQLite from reading every
// unlinked payment through the received-payment index instead.
constexpr std::string_view kStatementPaymentsSql =
    "SELECT p.id, p.payment_date, " QV_HOME_AMOUNT_SQL("p.amount", "i") ", i.invoice_number, p.payment_method, "
    "p.reference_number, p.returns_payment_id IS NOT NULL, p.amount, " QV_FOREIGN_CODE_SQL("i") ", i.customer_id "
    "FROM invoices i CROSS JOIN payments p ON p.invoice_id = i.id "
    "WHERE i.customer_id {customer} AND i.status <> 'void' AND +p.received_payment_id IS NULL";
// The invoice lists of all the customer's received payments come from one
// pass over their payments rather than a subquery per received payment. An
// invoice is named once however many rows the payment has on it: the
// negative row a returned check adds (returns_payment_id set) names no
// invoice of its own, and two rows on one invoice name it once, in the order
// the invoices were first paid.
constexpr std::string_view kStatementReceivedSql =
    "SELECT rp.id, rp.payment_date, rp.amount, rp.receipt_number, rp.payment_method, rp.reference_number, "
    "l.invoices, rp.customer_id FROM received_payments rp LEFT JOIN (SELECT o.rp_id, "
    "GROUP_CONCAT(o.invoice_number, ', ') AS invoices FROM (SELECT p.received_payment_id AS rp_id, "
    "i.invoice_number, MIN(p.id) AS first_row FROM payments p JOIN invoices i ON i.id = p.invoice_id "
    "WHERE p.received_payment_id IN (SELECT id FROM received_payments WHERE customer_id {customer}) "
    "AND p.returns_payment_id IS NULL GROUP BY p.received_payment_id, i.id ORDER BY p.received_payment_id, "
    "first_row) o GROUP BY o.rp_id) l ON l.rp_id = rp.id WHERE rp.customer_id {customer}";
constexpr std::string_view kStatementBouncedSql =
    "SELECT id, bounced_at, amount, receipt_number, reference_number, customer_id FROM received_payments "
    "WHERE customer_id {customer} AND bounced_at IS NOT NULL";
constexpr std::string_view kStatementVoidedSql =
    "SELECT p.id, DATE(p.voided_at), " QV_HOME_AMOUNT_SQL("p.amount", "i") ", rp.receipt_number, i.invoice_number, "
    "p.amount, " QV_FOREIGN_CODE_SQL("i") ", rp.customer_id FROM payments p "
    "JOIN received_payments rp ON rp.id = p.received_payment_id JOIN invoices i ON i.id = p.invoice_id "
    "WHERE rp.customer_id {customer} AND p.voided_at IS NOT NULL AND p.returns_payment_id IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM payments r WHERE r.returns_payment_id = p.id)";
constexpr std::string_view kStatementCreditsSql =
    "SELECT cc.id, cc.credit_date, cc.amount, cc.credit_number, cc.notes, COALESCE(cc.is_write_off, 0) = 1, "
    "cc.customer_id FROM customer_credits cc WHERE cc.customer_id {customer} AND COALESCE(cc.status, '') <> 'void' "
    "AND NOT EXISTS (SELECT 1 FROM received_payments rp WHERE rp.credit_id = cc.id)";
constexpr std::string_view kStatementRefundsSql =
    "SELECT id, COALESCE(refund_date, credit_date), refunded_amount, credit_number, refund_method, "
    "refund_reference, customer_id FROM customer_credits "
    "WHERE customer_id {customer} AND COALESCE(refunded_amount, 0) > 0.005";

// One row per open invoice: its bucket (0 current, 1 1-30, 2 31-60, 3 61-90,
// 4 over 90 days past due at the end date ?1; NULL for none), its present
// balance at home and its own, and its customer. Rows in id order, so both scopes add in one order;
// here the customer test of one customer is "= ?2". Draft and void invoices
// are told apart by `{stored}`: for every customer the standing (the same
// words), whose aging index holds every column read here in id order; for
// one, whose invoices the customer index finds and each is read, the status,
// which the row holds near its start.
constexpr std::string_view kStatementAgingSql =
    "SELECT CASE WHEN julianday(?1) - julianday(due_date) <= 0 THEN 0 "
    "WHEN julianday(?1) - julianday(due_date) BETWEEN 1 AND 30 THEN 1 "
    "WHEN julianday(?1) - julianday(due_date) BETWEEN 31 AND 60 THEN 2 "
    "WHEN julianday(?1) - julianday(due_date) BETWEEN 61 AND 90 THEN 3 "
    "WHEN julianday(?1) - julianday(due_date) > 90 THEN 4 END, " QV_INVOICE_HOME_OPEN_SQL("invoices") ", balance_due, "
    "customer_id "
    "FROM invoices WHERE customer_id {customer} AND {stored} NOT IN ('void', 'draft') "
    "AND balance_due > 0.005 AND invoice_date <= ?1 ORDER BY id";
constexpr std::string_view kOneCustomerAging = "= ?2";

// The aging statement for `customer_test`, testing `stored` (see above).
std::string statement_aging_sql(std::string_view customer_test, std::string_view stored) {
    return with_mark(scoped_sql(kStatementAgingSql, customer_test), "{stored}", stored);
}

// The five bucket sums of one customer, before rounding, at home and own.
struct AgingSums {
    double home[5] = {0, 0, 0, 0, 0};
    double own[5] = {0, 0, 0, 0, 0};
};

// Adds the current aging row to `sums`.
DbResult<void> add_aging_row(AgingSums& sums, const db::Stmt& st) {
    rows::RowReader r(st);
    const auto bucket = r.opt_int32(0);
    const double home = r.real(1);
    const double own = r.real(2);
    if (r.failed()) return std::unexpected(*r.error());
    if (bucket && *bucket >= 0 && *bucket < 5) {
        sums.home[*bucket] += home;
        sums.own[*bucket] += own;
    }
    return {};
}

models::StatementAging rounded_buckets(const double (&bucket)[5]) {
    models::StatementAging a;
    a.current = round_cents(bucket[0]);
    a.days_1_30 = round_cents(bucket[1]);
    a.days_31_60 = round_cents(bucket[2]);
    a.days_61_90 = round_cents(bucket[3]);
    a.over_90 = round_cents(bucket[4]);
    return a;
}

StatementAgingFigures rounded_aging(const AgingSums& sums) {
    return {rounded_buckets(sums.home), rounded_buckets(sums.own)};
}

// The customer id a scoped row ends with.
DbResult<std::int64_t> row_customer(const db::Stmt& st) { return rows::read_integer(st, st.column_count() - 1); }

}  // namespace

DbResult<StatementWorkLine> statement_invoice_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string number = r.text(1);
    std::string date = r.text(2);
    const double total = r.real(3);
    const std::string due = r.text(4);
    auto l = work_line(std::move(date), "Invoice", std::move(number), id, total, kRankInvoice);
    l.detail = "Due " + dates::display_date(due);
    read_own_amount(r, 5, 1.0, l);
    return r.finish(std::move(l));
}

DbResult<StatementWorkLine> statement_payment_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string date = r.text(1);
    const double amount = r.real(2);
    std::string invoice = r.text(3);
    const auto method = payment_method_text(r.opt_text(4), r.opt_text(5));
    const bool returning = r.nonzero_flag(6);
    StatementWorkLine l;
    if (returning) {
        l = work_line(std::move(date), "Returned check", invoice, id, -amount, kRankReturnedCheck);
        l.detail = method ? *method + " returned unpaid" : std::string("Returned unpaid");
    } else {
        l = work_line(std::move(date), "Payment", invoice, id, -amount, kRankPayment);
        l.detail = method ? *method + ", on " + invoice : "On " + invoice;
    }
    read_own_amount(r, 7, -1.0, l);
    return r.finish(std::move(l));
}

DbResult<StatementWorkLine> statement_received_payment_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string date = r.text(1);
    const double amount = r.real(2);
    std::string number = r.text(3);
    const auto method = payment_method_text(r.opt_text(4), r.opt_text(5));
    const auto invoices = r.opt_text(6);
    auto l = work_line(std::move(date), "Payment", std::move(number), id, -amount, kRankPayment);
    const std::string on = (invoices && !invoices->empty()) ? "on " + *invoices : std::string("on account");
    l.detail = method ? *method + ", " + on : on;
    return r.finish(std::move(l));
}

DbResult<StatementWorkLine> statement_returned_check_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string date = r.text(1);
    const double amount = r.real(2);
    std::string number = r.text(3);
    const auto reference = r.opt_text(4);
    auto l = work_line(std::move(date), "Returned check", std::move(number), id, amount, kRankReturnedCheck);
    l.detail = statement_blank(reference) ? std::string("Returned unpaid") : "Check " + *reference + " returned unpaid";
    return r.finish(std::move(l));
}

DbResult<StatementWorkLine> statement_voided_payment_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string date = r.text(1);
    const double amount = r.real(2);
    std::string number = r.text(3);
    const std::string invoice = r.text(4);
    auto l = work_line(std::move(date), "Refund", std::move(number), id, amount, kRankRefund);
    l.detail = "Refunded when " + invoice + " was voided";
    read_own_amount(r, 5, 1.0, l);
    return r.finish(std::move(l));
}

DbResult<StatementWorkLine> statement_credit_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string date = r.text(1);
    const double amount = r.real(2);
    std::string number = r.text(3);
    auto notes = r.opt_text(4);
    const bool write_off = r.nonzero_flag(5);
    auto l = work_line(std::move(date), write_off ? "Write-off" : "Credit", std::move(number), id, -amount,
                       kRankCredit);
    if (!statement_blank(notes)) l.detail = std::move(notes);
    return r.finish(std::move(l));
}

DbResult<StatementWorkLine> statement_refund_line(const db::Stmt& st) {
    rows::RowReader r(st);
    const std::int64_t id = r.integer(0);
    std::string date = r.text(1);
    const double amount = r.real(2);
    std::string number = r.text(3);
    const auto method = payment_method_text(r.opt_text(4), r.opt_text(5));
    auto l = work_line(std::move(date), "Refund", std::move(number), id, amount, kRankRefund);
    l.detail = paid_back_text(method);
    return r.finish(std::move(l));
}

namespace {

using LineReader = DbResult<StatementWorkLine> (*)(const db::Stmt&);
struct LineQuery {
    std::string_view sql;
    LineReader read;
};
// In this order: it settles the order of lines that sort equal.
constexpr LineQuery kLineQueries[] = {
    {kStatementInvoicesSql, &statement_invoice_line},
    {kStatementPaymentsSql, &statement_payment_line},
    {kStatementReceivedSql, &statement_received_payment_line},
    {kStatementBouncedSql, &statement_returned_check_line},
    {kStatementVoidedSql, &statement_voided_payment_line},
    {kStatementCreditsSql, &statement_credit_line},
    {kStatementRefundsSql, &statement_refund_line},
};

}  // namespace

Result<std::vector<StatementWorkLine>> collect_statement_lines(db::Connection& conn, std::int64_t customer_id) {
    std::vector<StatementWorkLine> out;
    for (const LineQuery& q : kLineQueries) {
        auto part = rows::mapped(conn.query_all(scoped_sql(q.sql, kOneCustomer), q.read, customer_id));
        if (!part) return fail(part.error());
        for (auto& l : *part) out.push_back(std::move(l));
    }
    return out;
}

Result<StatementLinesByCustomer> collect_all_statement_lines(db::Connection& conn) {
    StatementLinesByCustomer out;
    for (const LineQuery& q : kLineQueries) {
        auto read = rows::mapped(rows::query_fold(
            conn, scoped_sql(q.sql, kAllCustomers), &out,
            [&q](StatementLinesByCustomer* by, db::Stmt& st) -> DbResult<void> {
                auto customer = row_customer(st);
                if (!customer) return std::unexpected(customer.error());
                auto line = q.read(st);
                if (!line) return std::unexpected(line.error());
                (*by)[*customer].push_back(std::move(*line));
                return {};
            }));
        if (!read) return fail(read.error());
    }
    return out;
}

void sort_statement_lines(std::vector<StatementWorkLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const StatementWorkLine& a, const StatementWorkLine& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.source_id < b.source_id;
    });
}

Result<StatementAgingFigures> read_statement_aging(db::Connection& conn, std::int64_t customer_id,
                                                   std::string_view end_date) {
    auto sums = rows::mapped(rows::query_fold(
        conn, statement_aging_sql(kOneCustomerAging, "status"), AgingSums{},
        [](AgingSums& acc, db::Stmt& st) { return add_aging_row(acc, st); }, end_date, customer_id));
    if (!sums) return fail(sums.error());
    return rounded_aging(*sums);
}

Result<std::unordered_map<std::int64_t, StatementAgingFigures>> read_all_statement_aging(db::Connection& conn,
                                                                                      std::string_view end_date) {
    using Sums = std::unordered_map<std::int64_t, AgingSums>;
    auto sums = rows::mapped(rows::query_fold(
        conn, statement_aging_sql(kAllCustomers, "standing"), Sums{},
        [](Sums& by, db::Stmt& st) -> DbResult<void> {
            auto customer = row_customer(st);
            if (!customer) return std::unexpected(customer.error());
            return add_aging_row(by[*customer], st);
        },
        end_date));
    if (!sums) return fail(sums.error());
    std::unordered_map<std::int64_t, StatementAgingFigures> out;
    out.reserve(sums->size());
    for (const auto& [customer, s] : *sums) out.emplace(customer, rounded_aging(s));
    return out;
}

Result<double> customer_unapplied_credit_as_of(db::Connection& conn, std::int64_t customer_id,
                                               std::string_view end_date) {
    return rows::mapped(conn.query_row(
        "SELECT COALESCE(SUM(amount - applied_amount - COALESCE(refunded_amount, 0)), 0) FROM customer_credits "
        "WHERE customer_id = ?1 AND credit_date <= ?2 AND COALESCE(status, '') <> 'void' "
        "AND amount - applied_amount - COALESCE(refunded_amount, 0) > 0.005",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, customer_id, end_date));
}

}  // namespace qv::sales
