#include "services/sales_tax/collected_rows.hpp"

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "services/sales/invoice_sync.hpp"

namespace qv::sales_tax {

namespace {

// {doc}: the document table's alias columns. ?1 is the document id.
Status rewrite_document_tax_rows(db::Connection& conn, const char* delete_sql, const char* insert_sql, std::int64_t id) {
    if (auto d = rows::written(conn.execute(delete_sql, id)); !d) return d;
    return rows::written(conn.execute(insert_sql, id));
}

}  // namespace

Status rewrite_receipt_tax_rows(db::Connection& conn, std::int64_t receipt_id) {
    return rewrite_document_tax_rows(
        conn, "DELETE FROM sales_receipt_tax WHERE receipt_id = ?1",
        "INSERT INTO sales_receipt_tax (receipt_id, jurisdiction_id, taxable_amount, tax_amount, receipt_date) "
        "SELECT r.id, tr.jurisdiction_id, ROUND(SUM(l.amount), 2), ROUND(SUM(l.tax_amount), 2), r.receipt_date "
        "FROM sales_receipts r JOIN sales_receipt_lines l ON l.receipt_id = r.id "
        "JOIN tax_rates tr ON tr.id = l.tax_rate_id LEFT JOIN customers c ON c.id = r.customer_id "
        "WHERE r.id = ?1 AND r.voided_at IS NULL AND tr.jurisdiction_id IS NOT NULL "
        "AND (ABS(l.tax_amount) >= 0.005 OR COALESCE(c.tax_exempt, 0) <> 1) "
        "GROUP BY tr.jurisdiction_id ORDER BY MIN(l.id)",
        receipt_id);
}

Status rewrite_credit_tax_rows(db::Connection& conn, std::int64_t credit_id) {
    return rewrite_document_tax_rows(
        conn, "DELETE FROM customer_credit_tax WHERE credit_id = ?1",
        "INSERT INTO customer_credit_tax (credit_id, jurisdiction_id, taxable_amount, tax_amount, credit_date) "
        "SELECT cc.id, tr.jurisdiction_id, ROUND(SUM(l.amount), 2), ROUND(SUM(l.tax_amount), 2), cc.credit_date "
        "FROM customer_credits cc JOIN customer_credit_lines l ON l.credit_id = cc.id "
        "JOIN tax_rates tr ON tr.id = l.tax_rate_id LEFT JOIN customers c ON c.id = cc.customer_id "
        "WHERE cc.id = ?1 AND COALESCE(cc.status, '') <> 'void' AND tr.jurisdiction_id IS NOT NULL "
        "AND (ABS(l.tax_amount) >= 0.005 OR COALESCE(c.tax_exempt, 0) <> 1) "
        "GROUP BY tr.jurisdiction_id ORDER BY MIN(l.id)",
        credit_id);
}

Status rerecord_rate_sales_tax(db::Database& db, std::int64_t rate_id) {
    std::vector<std::int64_t> invoices, receipts, credits;
    {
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
    auto g = db::lock_connection(db);
    for (const auto id : receipts)
        if (auto r = rewrite_receipt_tax_rows(g.conn(), id); !r) return r;
    for (const auto id : credits)
        if (auto r = rewrite_credit_tax_rows(g.conn(), id); !r) return r;
    return {};
}

}  // namespace qv::sales_tax
