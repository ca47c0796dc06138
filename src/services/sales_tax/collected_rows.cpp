/*
 * Stores the taxable amount and tax of sales receipts and customer credits by jurisdiction, and
 * redoes these figures for the documents a tax rate touches. Lines are read with their rate,
 * rate_jurisdictions maps rates to jurisdictions, and collected_tax_by_jurisdiction adds them up
 * without touching the database. Receipts and credits share rewrite_document_tax_rows and differ
 * only in their SQL; invoices are handed to sales::record_invoice_sales_tax. Functions given a
 * connection work on one the caller already holds, while rerecord_rate_sales_tax locks it itself.
 */
#include "services/sales_tax/collected_rows.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/rows/collect.hpp"
#include "services/sales/invoice_sync.hpp"
#include "util/money.hpp"

namespace qv::sales_tax {

namespace {

// The document a collected-tax row set is written for: `head_sql` gives, for
// ?1, whether it counts (1: not voided) as column 0, its date and whether its
// customer is tax exempt; `lines_sql` its lines' rate, net and tax in line
// order. Its rows are deleted, then written anew when it counts.
struct DocumentTaxSql {
    const char* delete_sql;
    const char* head_sql;
    const char* lines_sql;
    const char* insert_sql;  // ?1 document, ?2 jurisdiction, ?3 taxable, ?4 tax, ?5 date
};

// Deleting before anything else makes the rewrite repeatable: a second run gives the same rows,
// not doubled ones. No transaction is opened here, so the caller must provide one if a later
// failure is to bring the old rows back.
Status rewrite_document_tax_rows(db::Connection& conn, const DocumentTaxSql& sql, std::int64_t id) {
    if (auto d = rows::written(conn.execute(sql.delete_sql, id)); !d) return d;
    struct Head {
        bool counts = false;
        std::string date;
        bool exempt = false;
    };
    auto head = conn.query_optional(
        sql.head_sql,
        [](db::Stmt& st) { return Head{st.get_int64(0) == 1, st.get_text(1), st.get_int64(2) == 1}; }, id);
    if (!head) return fail(AppError::from_sqlite(head.error()));
    // A voided or absent document ends here with its old rows gone and none written.
    if (!*head || !(*head)->counts) return {};
    auto lines = conn.query_all(
        sql.lines_sql,
        [](db::Stmt& st) {
            return TaxedLine{st.is_null(0) ? std::nullopt : std::optional<std::int64_t>(st.get_int64(0)),
                             st.get_double(1), st.get_double(2)};
        },
        id);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    auto jurisdictions = rate_jurisdictions(conn);
    if (!jurisdictions) return fail(jurisdictions.error());
    for (const auto& row : collected_tax_by_jurisdiction(*lines, (*head)->exempt, *jurisdictions))
        if (auto w = rows::written(
                conn.execute(sql.insert_sql, id, row.jurisdiction_id, row.taxable, row.tax, (*head)->date));
            !w)
            return w;
    return {};
}

}  // namespace

namespace {

// The question's tag for the run memo: every rate's jurisdiction.
constexpr char kRateJurisdictionsQuestion = 0;

}  // namespace

Result<std::map<std::int64_t, std::int64_t>> rate_jurisdictions(db::Connection& conn) {
    // A bulk run recording the tax of thousands of invoices reads the pairs
    // once, again only after a change of any rate.
    using Pairs = std::map<std::int64_t, std::int64_t>;
    db::RunLookups* memo = db::run_lookups(conn);
    // The memo is keyed by the address of the tag, so the tag's value plays no part. Without a
    // memo the query runs on each call.
    if (memo)
        if (const Pairs* known = memo->find_held<Pairs>(&kRateJurisdictionsQuestion)) return *known;
    auto pairs = conn.query_all(
        "SELECT id, jurisdiction_id FROM tax_rates WHERE jurisdiction_id IS NOT NULL",
        [](db::Stmt& st) { return std::pair<std::int64_t, std::int64_t>{st.get_int64(0), st.get_int64(1)}; });
    if (!pairs) return fail(AppError::from_sqlite(pairs.error()));
    Pairs out(pairs->begin(), pairs->end());
    if (memo) memo->remember_held(&kRateJurisdictionsQuestion, out, {{"tax_rates", std::nullopt}});
    return out;
}

// Rows come out in the order in which their jurisdictions first appear. With rates 1 and 2 both in
// jurisdiction 5, lines of 100.00 with tax 6.00 and 50.00 with tax 3.00 give one row of 150.00 and
// 9.00.
std::vector<JurisdictionTax> collected_tax_by_jurisdiction(
    const std::vector<TaxedLine>& lines, bool customer_exempt,
    const std::map<std::int64_t, std::int64_t>& jurisdiction_of) {
    std::vector<JurisdictionTax> out;
    for (const auto& line : lines) {
        if (!line.rate_id) continue;
        // For an exempt customer a line counts only if tax was charged on it after all. For others
        // an untaxed line with a rate still adds its net to the taxable amount.
        if (customer_exempt && std::fabs(line.tax) < 0.005) continue;
        const auto j = jurisdiction_of.find(*line.rate_id);
        // A rate without a jurisdiction is missing from the map, and its lines belong to no row.
        if (j == jurisdiction_of.end()) continue;
        auto row = std::find_if(out.begin(), out.end(), [&](const auto& r) { return r.jurisdiction_id == j->second; });
        if (row == out.end()) row = out.insert(out.end(), JurisdictionTax{j->second, 0.0, 0.0});
        row->taxable += line.net;
        row->tax += line.tax;
    }
    // Rounded once after adding, since rounding line by line would add up the differences: three
    // taxes of 0.333 give 1.00, not 0.99.
    for (auto& row : out) {
        row.taxable = round_cents(row.taxable);
        row.tax = round_cents(row.tax);
    }
    return out;
}

Status rewrite_receipt_tax_rows(db::Connection& conn, std::int64_t receipt_id) {
    // LEFT JOIN keeps a receipt without a matching customer, which then counts as not exempt; an
    // inner join would make it look absent and leave it without rows.
    static constexpr DocumentTaxSql kReceipt{
        "DELETE FROM sales_receipt_tax WHERE receipt_id = ?1",
        "SELECT r.voided_at IS NULL, r.receipt_date, COALESCE(c.tax_exempt, 0) FROM sales_receipts r "
        "LEFT JOIN customers c ON c.id = r.customer_id WHERE r.id = ?1",
        "SELECT tax_rate_id, amount, tax_amount FROM sales_receipt_lines WHERE receipt_id = ?1 ORDER BY id",
        "INSERT INTO sales_receipt_tax (receipt_id, jurisdiction_id, taxable_amount, tax_amount, receipt_date) "
        "VALUES (?1, ?2, ?3, ?4, ?5)"};
    return rewrite_document_tax_rows(conn, kReceipt, receipt_id);
}

Status rewrite_credit_tax_rows(db::Connection& conn, std::int64_t credit_id) {
    // A credit without a status counts. COALESCE is needed because NULL <> 'void' gives NULL, not
    // 1.
    static constexpr DocumentTaxSql kCredit{
        "DELETE FROM customer_credit_tax WHERE credit_id = ?1",
        "SELECT COALESCE(cc.status, '') <> 'void', cc.credit_date, COALESCE(c.tax_exempt, 0) FROM customer_credits cc "
        "LEFT JOIN customers c ON c.id = cc.customer_id WHERE cc.id = ?1",
        "SELECT tax_rate_id, amount, tax_amount FROM customer_credit_lines WHERE credit_id = ?1 ORDER BY id",
        "INSERT INTO customer_credit_tax (credit_id, jurisdiction_id, taxable_amount, tax_amount, credit_date) "
        "VALUES (?1, ?2, ?3, ?4, ?5)"};
    return rewrite_document_tax_rows(conn, kCredit, credit_id);
}

Status rerecord_rate_sales_tax(db::Database& db, std::int64_t rate_id) {
    std::vector<std::int64_t> invoices, receipts, credits;
    {
        // The ids are collected under one guard, which ends before the invoices are recorded,
        // because record_invoice_sales_tax takes db itself.
        auto g = db::lock_connection(db);
        const auto ids = [&](const char* sql, std::vector<std::int64_t>& out) -> Status {
            auto r = g->query_all(sql, [](db::Stmt& st) { return st.get_int64(0); }, rate_id);
            if (!r) return fail(AppError::from_sqlite(r.error()));
            out = std::move(*r);
            return {};
        };
        // Freight tax follows the document's rate chain, which any rate may
        // answer: every posted invoice with freight is rewritten.
        if (auto s = ids("SELECT i.id FROM invoices i WHERE i.journal_entry_id IS NOT NULL AND (ABS(i.freight_amount) "
                         "> 0.005 OR EXISTS (SELECT 1 FROM invoice_line_items l WHERE l.invoice_id = i.id AND "
                         "(l.tax_rate_id = ?1 OR (l.tax_rate_id IS NULL AND ABS(l.tax_amount) >= 0.005)))) "
                         "ORDER BY i.id",
                         invoices);
            !s)
            return s;
        // DISTINCT because several lines of one document can use the rate, and one rewrite covers
        // the whole document. Voided receipts are picked too; rewriting them only clears their
        // rows.
        if (auto s = ids("SELECT DISTINCT receipt_id FROM sales_receipt_lines WHERE tax_rate_id = ?1 ORDER BY 1",
                         receipts);
            !s)
            return s;
        if (auto s = ids("SELECT DISTINCT credit_id FROM customer_credit_lines WHERE tax_rate_id = ?1 ORDER BY 1",
                         credits);
            !s)
            return s;
    }
    for (const auto id : invoices)
        if (auto r = sales::record_invoice_sales_tax(db, id); !r) return r;
    // Receipts and credits are rewritten on the connection itself, so the guard is taken again and
    // held to the end. The first failure stops the run.
    auto g = db::lock_connection(db);
    for (const auto id : receipts)
        if (auto r = rewrite_receipt_tax_rows(g.conn(), id); !r) return r;
    for (const auto id : credits)
        if (auto r = rewrite_credit_tax_rows(g.conn(), id); !r) return r;
    return {};
}

}  // namespace qv::sales_tax
