#include "services/sales_tax/liability.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales_tax/sales_tax_rows.hpp"
#include "services/sales_tax/jurisdictions.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "util/money.hpp"

namespace qv::sales_tax {

namespace {

// The home jurisdiction of a document: the jurisdiction of the first tax rate
// id set among `rates`, else of the active default rate the line-tax rule
// takes (the first in name order).
std::string home_of(std::string_view rates) {
    return "(SELECT tr.jurisdiction_id FROM tax_rates tr WHERE tr.id = COALESCE(" + std::string(rates) +
           ", (SELECT d.id FROM tax_rates d WHERE d.is_default = 1 AND d.is_active = 1 ORDER BY d.name, d.id "
           "LIMIT 1)))";
}

// An invoice's amount in the home currency as its entry posts it: at the
// invoice's exchange rate, to cents.
std::string posted(std::string_view amount) {
    return "ROUND((" + std::string(amount) + ") * COALESCE(i.exchange_rate, 1), 2)";
}

// docs: the counted documents of the period with kind, id, home, net and
// sign; away: each document's taxable amounts per jurisdiction other than its
// home; sales: the home's net less the away parts, and the away parts. The
// away parts are subtracted as their own rows rather than per document, so
// that no correlated sum runs once per document.
std::string gross_sales_sql() {
    return "WITH docs AS ("
           "SELECT 'i' AS kind, i.id AS doc_id, " + home_of("i.tax_rate_id, c.tax_rate_id") + " AS home, "
           "ROUND(" + posted("i.total - COALESCE(i.late_fee_amount, 0)") + " - " + posted("COALESCE(i.tax_amount, 0)") +
           ", 2) AS net, 1 AS sign "
           "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
           "WHERE i.standing NOT IN ('void', 'draft') AND i.journal_entry_id IS NOT NULL "
           "AND i.invoice_date >= ?1 AND i.invoice_date <= ?2 "
           "UNION ALL "
           "SELECT 'r', r.id, " + home_of("c.tax_rate_id") + ", ROUND(r.amount - COALESCE(r.tax_amount, 0), 2), 1 "
           "FROM sales_receipts r LEFT JOIN customers c ON c.id = r.customer_id "
           "WHERE r.voided_at IS NULL AND r.receipt_date >= ?1 AND r.receipt_date <= ?2 "
           "UNION ALL "
           "SELECT 'c', cc.id, " + home_of("c.tax_rate_id") + ", ROUND(cc.amount - COALESCE(cc.tax_amount, 0), 2), -1 "
           "FROM customer_credits cc LEFT JOIN customers c ON c.id = cc.customer_id "
           "WHERE COALESCE(cc.is_write_off, 0) = 0 AND COALESCE(cc.status, '') <> 'void' "
           "AND cc.credit_date >= ?1 AND cc.credit_date <= ?2), "
           "away AS ("
           "SELECT d.home AS home, t.jurisdiction_id AS j, SUM(t.taxable_amount) AS taxable, d.sign AS sign "
           "FROM docs d JOIN sales_tax_collected t ON t.invoice_id = d.doc_id "
           "WHERE d.kind = 'i' AND (d.home IS NULL OR t.jurisdiction_id <> d.home) GROUP BY d.doc_id, t.jurisdiction_id "
           "UNION ALL "
           "SELECT d.home, t.jurisdiction_id, SUM(t.taxable_amount), d.sign "
           "FROM docs d JOIN sales_receipt_tax t ON t.receipt_id = d.doc_id "
           "WHERE d.kind = 'r' AND (d.home IS NULL OR t.jurisdiction_id <> d.home) GROUP BY d.doc_id, t.jurisdiction_id "
           "UNION ALL "
           "SELECT d.home, t.jurisdiction_id, SUM(t.taxable_amount), d.sign "
           "FROM docs d JOIN customer_credit_tax t ON t.credit_id = d.doc_id "
           "WHERE d.kind = 'c' AND (d.home IS NULL OR t.jurisdiction_id <> d.home) GROUP BY d.doc_id, t.jurisdiction_id), "
           "sales AS ("
           "SELECT home AS j, sign * net AS amt FROM docs "
           "UNION ALL SELECT home, -sign * taxable FROM away "
           "UNION ALL SELECT j, sign * taxable FROM away) "
           "SELECT j, ROUND(SUM(amt), 2) FROM sales GROUP BY j";
}

double floor_zero_cents(double amount) { return round_cents(std::max(amount, 0.0)); }

// The row of the sales no active jurisdiction's row holds: untaxed sales
// (a customer with no tax jurisdiction, lines taxed at nothing), and, when
// there is any, the tax charged at a rate no active jurisdiction reports.
constexpr const char* kUntaxedSalesRow = "Untaxed sales (in no jurisdiction)";
constexpr const char* kUnreportedSalesRow = "Sales in no active jurisdiction (untaxed, or taxed at a rate none reports)";

// The documents the report counts, as in gross_sales_sql: posted invoices,
// unvoided receipts, credits that are neither write-offs nor void (their
// tax negative). First the tax they carry in all.
const std::string kDocumentTaxSql =
    "SELECT COALESCE((SELECT SUM(" + posted("COALESCE(i.tax_amount, 0)") +
    ") FROM invoices i WHERE i.status NOT IN ('void', "
    "'draft') AND i.journal_entry_id IS NOT NULL AND i.invoice_date >= ?1 AND i.invoice_date <= ?2), 0) "
    "+ COALESCE((SELECT SUM(COALESCE(r.tax_amount, 0)) FROM sales_receipts r WHERE r.voided_at IS NULL "
    "AND r.receipt_date >= ?1 AND r.receipt_date <= ?2), 0) "
    "- COALESCE((SELECT SUM(COALESCE(cc.tax_amount, 0)) FROM customer_credits cc WHERE "
    "COALESCE(cc.is_write_off, 0) = 0 AND COALESCE(cc.status, '') <> 'void' "
    "AND cc.credit_date >= ?1 AND cc.credit_date <= ?2), 0)";

// Then their taxed lines whose rate no active jurisdiction reports (no rate,
// a retired rate, none or an inactive jurisdiction): rate name (NULL for
// none) and signed net, in the home currency.
const std::string kUnreportedLinesSql =
    "WITH taxed AS ("
    "SELECT li.tax_rate_id AS rate_id, " + posted("li.line_total - li.tax_amount") +
    " AS net FROM invoice_line_items li "
    "JOIN invoices i ON i.id = li.invoice_id WHERE i.standing NOT IN ('void', 'draft') "
    "AND i.journal_entry_id IS NOT NULL AND i.invoice_date >= ?1 AND i.invoice_date <= ?2 "
    "AND ABS(li.tax_amount) >= 0.005 AND ABS(COALESCE(i.discount_percent, 0)) < 1e-9 "
    "UNION ALL "
    "SELECT l.tax_rate_id, l.amount FROM sales_receipt_lines l JOIN sales_receipts r ON r.id = l.receipt_id "
    "WHERE r.voided_at IS NULL AND r.receipt_date >= ?1 AND r.receipt_date <= ?2 AND ABS(l.tax_amount) >= 0.005 "
    "UNION ALL "
    "SELECT l.tax_rate_id, -l.amount FROM customer_credit_lines l JOIN customer_credits cc ON cc.id = l.credit_id "
    "WHERE COALESCE(cc.is_write_off, 0) = 0 AND COALESCE(cc.status, '') <> 'void' "
    "AND cc.credit_date >= ?1 AND cc.credit_date <= ?2 AND ABS(l.tax_amount) >= 0.005) "
    "SELECT tr.name, t.net FROM taxed t LEFT JOIN tax_rates tr ON tr.id = t.rate_id "
    "LEFT JOIN tax_jurisdictions tj ON tj.id = tr.jurisdiction_id "
    "WHERE tr.id IS NULL OR tr.is_active <> 1 OR tj.id IS NULL OR tj.is_active <> 1 ORDER BY tr.name";

// The lines of the counted invoices with a document discount that have a
// taxed line on a rate no active jurisdiction reports: invoice id, discount
// percent, exchange rate, net and tax in the invoice's currency, the rate's
// name (NULL for none) and whether the line is such a line, in line order.
// Their taxable part is each line's net less its share of the discount, which
// takes all the invoice's lines to work out.
const char* const kDiscountedUnreportedSql =
    "SELECT i.id, i.discount_percent, COALESCE(i.exchange_rate, 1), li.line_total - li.tax_amount, li.tax_amount, "
    "tr.name, (ABS(li.tax_amount) >= 0.005 AND (tr.id IS NULL OR tr.is_active <> 1 OR tj.id IS NULL OR "
    "tj.is_active <> 1)) FROM invoices i JOIN invoice_line_items li ON li.invoice_id = i.id "
    "LEFT JOIN tax_rates tr ON tr.id = li.tax_rate_id LEFT JOIN tax_jurisdictions tj ON tj.id = tr.jurisdiction_id "
    "WHERE i.standing NOT IN ('void', 'draft') AND i.journal_entry_id IS NOT NULL AND i.invoice_date >= ?1 "
    "AND i.invoice_date <= ?2 AND ABS(COALESCE(i.discount_percent, 0)) >= 1e-9 "
    "ORDER BY i.id, li.line_order, li.id";

// The tax of the counted documents that the report's lines (`reported`)
// leave out, with the lines and rates it is on; none within half a cent.
Result<std::optional<models::UnreportedSalesTax>> unreported_sales_tax(db::Connection& conn, std::string_view start,
                                                                       std::string_view end, double reported) {
    auto carried = conn.query_row(kDocumentTaxSql, [](db::Stmt& st) { return st.get_double(0); }, start, end);
    if (!carried) return fail(AppError::from_sqlite(carried.error()));
    const double left = round_cents(*carried - reported);
    if (std::fabs(left) < 0.005) return std::optional<models::UnreportedSalesTax>{};
    struct TaxedLine {
        std::optional<std::string> rate;
        double net = 0.0;
    };
    auto lines = conn.query_all(
        kUnreportedLinesSql,
        [](db::Stmt& st) {
            return TaxedLine{st.is_null(0) ? std::nullopt : std::optional<std::string>(st.get_text(0)),
                             st.get_double(1)};
        },
        start, end);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    models::UnreportedSalesTax out;
    out.tax_collected = left;
    double taxable = 0.0;
    for (const auto& l : *lines) {
        taxable += l.net;
        if (l.rate && std::find(out.rates.begin(), out.rates.end(), *l.rate) == out.rates.end())
            out.rates.push_back(*l.rate);
    }
    struct DiscountedLine {
        std::int64_t invoice = 0;
        double percent = 0.0, rate = 1.0, net = 0.0;
        std::optional<std::string> rate_name;
        bool unreported = false;
    };
    auto discounted = conn.query_all(
        kDiscountedUnreportedSql,
        [](db::Stmt& st) {
            return DiscountedLine{st.get_int64(0), st.get_double(1), st.get_double(2), st.get_double(3),
                                  st.is_null(5) ? std::nullopt : std::optional<std::string>(st.get_text(5)),
                                  st.get_int64(6) == 1};
        },
        start, end);
    if (!discounted) return fail(AppError::from_sqlite(discounted.error()));
    for (std::size_t a = 0; a < discounted->size();) {
        std::size_t b = a;
        std::vector<double> nets;
        while (b < discounted->size() && (*discounted)[b].invoice == (*discounted)[a].invoice)
            nets.push_back((*discounted)[b++].net);
        const auto bases = sales::document_taxable_bases(nets, (*discounted)[a].percent);
        for (std::size_t k = a; k < b; ++k) {
            const auto& l = (*discounted)[k];
            if (!l.unreported) continue;
            taxable += round_cents(bases[k - a] * l.rate);
            if (l.rate_name && std::find(out.rates.begin(), out.rates.end(), *l.rate_name) == out.rates.end())
                out.rates.push_back(*l.rate_name);
        }
        a = b;
    }
    std::sort(out.rates.begin(), out.rates.end());
    out.taxable_sales = round_cents(taxable);
    return std::optional<models::UnreportedSalesTax>(std::move(out));
}

}  // namespace

Result<std::int64_t> insert_sales_tax_collected(db::Database& db, const models::SalesTaxCollected& row) {
    auto g = db::lock_connection(db);
    if (auto r = db::require_rows(g.conn(), {{"invoices", row.invoice_id, "Invoice"},
                                             {"tax_jurisdictions", row.jurisdiction_id, "Tax jurisdiction"}});
        !r)
        return fail(r.error());
    auto ins = g->execute(
        "INSERT INTO sales_tax_collected (invoice_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        row.invoice_id, row.jurisdiction_id, row.taxable_amount, row.tax_amount, row.invoice_date);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    return g->last_insert_rowid();
}

Result<std::vector<models::SalesTaxCollected>> list_sales_tax_collected(db::Database& db, std::string_view start,
                                                                       std::string_view end,
                                                                       std::optional<std::int64_t> jurisdiction_id) {
    auto g = db::lock_connection(db);
    return repo::query_sales_tax_collected(g.conn(), start, end, jurisdiction_id);
}

Result<GrossSales> gross_sales_by_jurisdiction(db::Connection& conn, std::string_view start, std::string_view end) {
    GrossSales out;
    double total = 0.0;
    auto st = conn.prepare(gross_sales_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(start, end); !b) return fail(AppError::from_sqlite(b.error()));
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        rows::RowReader r(*st);
        const auto j = r.opt_integer(0);
        const double amount = r.opt_real(1).value_or(0.0);
        if (r.failed()) return fail(AppError::from_sqlite(*r.error()));
        total += amount;
        if (j) out.by_jurisdiction[*j] = amount;
    }
    out.total = round_cents(total);
    return out;
}

Result<models::SalesTaxReport> build_sales_tax_report(db::Database& db, std::string_view start,
                                                      std::string_view end) {
    auto g = db::lock_connection(db);
    auto lines = repo::query_sales_tax_report_lines(g.conn(), start, end);
    if (!lines) return fail(lines.error());
    auto gross = gross_sales_by_jurisdiction(g.conn(), start, end);
    if (!gross) return fail(gross.error());
    auto rates = repo::query_jurisdiction_rates(g.conn());
    if (!rates) return fail(rates.error());
    models::SalesTaxReport report;
    report.period_start = std::string(start);
    report.period_end = std::string(end);
    // Every active jurisdiction has its row, sales or none, rates or none, so
    // that a zero return can be filed from the report.
    double in_rows = 0.0;
    for (auto& line : *lines) {
        // Its rates: one rate is the row's rate; several are listed, the row
        // holding their sales together, never shown at one of them.
        if (const auto r = rates->find(line.jurisdiction_id); r != rates->end()) {
            line.rates = r->second.active;
            if (line.rates.size() == 1) line.tax_rate = line.rates.front();
        }
        // Each row in cents, as shown, so that the totals are the sums of what the rows show.
        line.total_taxable_sales = round_cents(line.total_taxable_sales);
        line.total_tax_collected = round_cents(line.total_tax_collected);
        line.total_untaxed_sales = round_cents(line.total_untaxed_sales);
        auto it = gross->by_jurisdiction.find(line.jurisdiction_id);
        line.gross_sales = it == gross->by_jurisdiction.end() ? 0.0 : it->second;
        line.exempt_sales = floor_zero_cents(line.gross_sales - line.total_taxable_sales);
        in_rows += line.gross_sales;
    }
    report.jurisdictions = std::move(*lines);
    auto unreported = unreported_sales_tax(g.conn(), start, end, [&] {
        double tax = 0.0;
        for (const auto& line : report.jurisdictions) tax += line.total_tax_collected;
        return tax;
    }());
    if (!unreported) return fail(unreported.error());
    report.unreported_tax = std::move(*unreported);
    // The sales no active jurisdiction's row holds, and the tax no such row
    // carries (a rate without one, an inactive one): a row of their own, so
    // the totals are the books' and each is the sum of the rows.
    models::SalesTaxReportLine other;
    other.jurisdiction_name = report.unreported_tax ? kUnreportedSalesRow : kUntaxedSalesRow;
    other.gross_sales = round_cents(gross->total - in_rows);
    if (report.unreported_tax) {
        other.total_taxable_sales = report.unreported_tax->taxable_sales;
        other.total_tax_collected = report.unreported_tax->tax_collected;
    }
    other.exempt_sales = floor_zero_cents(other.gross_sales - other.total_taxable_sales);
    if (std::fabs(other.gross_sales) >= 0.005 || report.unreported_tax) report.other_sales = std::move(other);
    const auto add_row = [&](const models::SalesTaxReportLine& line) {
        report.total_gross_sales += line.gross_sales;
        report.total_taxable_sales += line.total_taxable_sales;
        report.total_exempt_sales += line.exempt_sales;
        report.total_tax_collected += line.total_tax_collected;
        report.total_zero_rate_sales += line.total_untaxed_sales;
    };
    for (const auto& line : report.jurisdictions) add_row(line);
    if (report.other_sales) add_row(*report.other_sales);
    for (double* total : {&report.total_gross_sales, &report.total_taxable_sales, &report.total_exempt_sales,
                          &report.total_tax_collected, &report.total_zero_rate_sales})
        *total = round_cents(*total);
    return report;
}

Result<models::SalesTaxFiling> draft_sales_tax_filing(db::Database& db, std::int64_t jurisdiction_id,
                                                      std::string_view start, std::string_view end) {
    auto jurisdiction = load_tax_jurisdiction(db, jurisdiction_id);
    if (!jurisdiction) return fail(jurisdiction.error());
    auto g = db::lock_connection(db);
    auto gross = gross_sales_by_jurisdiction(g.conn(), start, end);
    if (!gross) return fail(gross.error());
    auto it = gross->by_jurisdiction.find(jurisdiction_id);
    const double gross_sales = it == gross->by_jurisdiction.end() ? 0.0 : it->second;

    auto zero = g->query_row(
        "SELECT EXISTS (SELECT 1 FROM tax_rates WHERE jurisdiction_id = ?1) "
        "AND NOT EXISTS (SELECT 1 FROM tax_rates WHERE jurisdiction_id = ?1 AND rate > 0)",
        [](db::Stmt& st) { return st.get_int64(0) != 0; }, jurisdiction_id);
    if (!zero) return fail(AppError::from_sqlite(zero.error()));
    const bool zero_rate = *zero;

    struct Sums {
        double taxable = 0.0;
        double tax = 0.0;
    };
    auto sums = g->query_row(
        "SELECT " + repo::jurisdiction_tax_sum("?1", "?2", "<=", "?3", "taxable_amount") + ", " +
            repo::jurisdiction_tax_sum("?1", "?2", "<=", "?3"),
        [](db::Stmt& st) { return Sums{st.get_double(0), st.get_double(1)}; }, jurisdiction_id, start, end);
    if (!sums) return fail(AppError::from_sqlite(sums.error()));
    const Sums s = *sums;

    models::SalesTaxFiling f;
    f.jurisdiction_id = jurisdiction_id;
    f.jurisdiction_name = jurisdiction->name;
    f.period_start = std::string(start);
    f.period_end = std::string(end);
    f.gross_sales = gross_sales;
    f.taxable_sales = zero_rate ? 0.0 : s.taxable;
    f.exempt_sales = floor_zero_cents(gross_sales - f.taxable_sales);
    // What was already filed for this jurisdiction within the period (filed
    // or paid returns wholly inside it) is not due again: a late-assigned
    // rate's sales, or a quarter over filed months, leave only the rest due.
    // Each return's tax due less its adjustments is the collected tax it
    // filed (a later return over the same period carries only the rest).
    auto filed = g->query_row(
        "SELECT COALESCE(SUM(tax_due - adjustments), 0) FROM sales_tax_filings WHERE jurisdiction_id = ?1 "
        "AND status IN ('filed', 'paid') AND period_start >= ?2 AND period_end <= ?3",
        [](db::Stmt& st) { return st.get_double(0); }, jurisdiction_id, start, end);
    if (!filed) return fail(AppError::from_sqlite(filed.error()));
    f.tax_collected = round_cents(s.tax);
    f.tax_due = round_cents(s.tax - *filed);
    f.adjustments = 0.0;
    f.status = models::SalesTaxFilingStatus::Draft;
    return f;
}

Result<std::vector<models::UpcomingSalesTaxFiling>> list_upcoming_sales_tax_filings(db::Database& db,
                                                                                   std::int64_t days_ahead,
                                                                                   std::string_view today) {
    auto g = db::lock_connection(db);
    return repo::query_upcoming_filings(g.conn(), days_ahead, today);
}

}  // namespace qv::sales_tax
