#include "repositories/sales/giving_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/sales_receipt.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::repo {

namespace {

// A line whose item (named `item`, the line's income account aliased `acct`)
// is not a donation item: see QV_RECEIPT_GOODS_SQL.
#define QV_NOT_DONATION_ITEM_SQL(item, acct)                                                                  \
    "COALESCE(" item ", '') NOT LIKE '%donat%' AND COALESCE(" item ", '') NOT LIKE '%contribut%' "              \
    "AND COALESCE(" item ", '') NOT LIKE '%gift%' "                                                         \
    "AND COALESCE(" acct ".name, '') NOT LIKE '%contribut%' AND COALESCE(" acct ".name, '') NOT LIKE '%donat%' " \
    "AND COALESCE(" acct ".name, '') NOT LIKE '%gift%' AND COALESCE(" acct ".name, '') NOT LIKE '%grant%'"

// What each receipt paid for besides gifts: its itemized lines whose item is
// not a donation item, with their tax. A donation item is a product or service
// whose name speaks of a donation, contribution or gift, or whose income
// account (the line's own, else the item's) is a contributions account: its
// name speaks of a contribution, donation, gift or grant. A line naming no item
// is money given. Columns: receipt_id, value (dollars), what (the lines'
// descriptions, else the items' names, in line order, joined by ", ").
#define QV_RECEIPT_GOODS_SQL                                                                                     \
    "SELECT receipt_id, SUM(value) AS value, GROUP_CONCAT(what, ', ') AS what FROM ("                           \
    "SELECT l.receipt_id, l.amount + l.tax_amount AS value, "                                                   \
    "COALESCE(NULLIF(TRIM(l.description), ''), s.name, p.name) AS what "                                        \
    "FROM sales_receipt_lines l LEFT JOIN products p ON p.id = l.product_id "                                   \
    "LEFT JOIN services s ON s.id = l.service_id "                                                              \
    "LEFT JOIN accounts a ON a.id = COALESCE(l.income_account_id, s.income_account_id, p.income_account_id) "  \
    "WHERE (l.product_id IS NOT NULL OR l.service_id IS NOT NULL) "                                             \
    "AND " QV_NOT_DONATION_ITEM_SQL("COALESCE(s.name, p.name)", "a") " "                                        \
    "ORDER BY l.receipt_id, l.line_order, l.id) GROUP BY receipt_id"

// An account that sells goods or services, not gifts: of the seeded sales
// revenue type (12) and not a contributions account (its name speaks of a
// contribution, donation, gift or grant). "Fundraising Events" and "Auction
// Proceeds" are; "Contributions", "Grants" and other income are not.
#define QV_SELLING_ACCOUNT_SQL(a)                                                                          \
    "(" a ".account_type_id = 12 AND COALESCE(" a ".name, '') NOT LIKE '%contribut%' AND COALESCE(" a       \
    ".name, '') NOT LIKE '%donat%' AND COALESCE(" a ".name, '') NOT LIKE '%gift%' AND COALESCE(" a ".name, " \
    "'') NOT LIKE '%grant%')"

// What receipt r paid for besides gifts, in dollars: the value of the goods
// or services in return that the receipt states (goods_services_value), else
// its itemized goods (g, QV_RECEIPT_GOODS_SQL); a receipt of no lines at all,
// the whole of it when booked to a selling account (a, its income account): a
// gala ticket sold as one amount is a sale unless the receipt or its lines
// say what part is a gift. What they were: the goods lines, else (a stated
// value) the memo, else the selling account's name.
#define QV_RECEIPT_VALUE_SQL                                                                              \
    "COALESCE(r.goods_services_value, g.value, CASE WHEN NOT EXISTS (SELECT 1 FROM sales_receipt_lines x "   \
    "WHERE x.receipt_id = r.id) AND " QV_SELLING_ACCOUNT_SQL("a") " THEN r.amount ELSE 0 END)"
#define QV_RECEIPT_WHAT_SQL                                                                               \
    "COALESCE(g.what, CASE WHEN r.goods_services_value IS NOT NULL THEN COALESCE(NULLIF(TRIM(r.memo), ''), "  \
    "a.name) WHEN NOT EXISTS (SELECT 1 FROM sales_receipt_lines x WHERE x.receipt_id = r.id) "              \
    "AND " QV_SELLING_ACCOUNT_SQL("a") " THEN a.name END)"

// A receipt is listed while something of it is a gift: more than half a cent
// beyond what it paid for.
#define QV_RECEIPT_GIVES_SQL "r.amount - " QV_RECEIPT_VALUE_SQL " > 0.005"

// The part of invoice i that sold goods or services, 0 to 1: of the income
// its entry credited, the share on selling accounts. An invoice with no
// income posted (none recorded) sold nothing, as a pledge has it.
#define QV_INVOICE_GOODS_SHARE_SQL                                                                         \
    "MIN(1, MAX(0, COALESCE((SELECT SUM(CASE WHEN " QV_SELLING_ACCOUNT_SQL("ia") " THEN jl.credit_amount - "  \
    "jl.debit_amount ELSE 0 END) / NULLIF(SUM(jl.credit_amount - jl.debit_amount), 0) FROM journal_entry_lines jl " \
    "JOIN accounts ia ON ia.id = jl.account_id JOIN account_types it ON it.id = ia.account_type_id "          \
    "WHERE jl.journal_entry_id = i.journal_entry_id AND it.category = 'revenue'), 0)))"

// What a payment on invoice i paid for besides giving, in dollars: its share
// of the goods or services in return the invoice states (goods_services_value
// of its total), else its share of the income on selling accounts.
#define QV_PAYMENT_VALUE_SQL                                                                               \
    "ROUND(p.amount * CASE WHEN i.goods_services_value IS NOT NULL THEN "                                   \
    "COALESCE(MIN(1, MAX(0, i.goods_services_value / NULLIF(i.total, 0))), 0) ELSE " QV_INVOICE_GOODS_SHARE_SQL \
    " END, 2)"

// What the invoice sold: the descriptions of its lines whose item is not a
// donation item (as for receipts; a line naming no item is listed), in order.
#define QV_INVOICE_WHAT_SQL                                                                                \
    "(SELECT GROUP_CONCAT(what, ', ') FROM (SELECT COALESCE(NULLIF(TRIM(li.description), ''), s.name, pr.name) " \
    "AS what FROM invoice_line_items li LEFT JOIN products pr ON pr.id = li.product_id "                      \
    "LEFT JOIN services s ON s.id = li.service_id "                                                         \
    "LEFT JOIN accounts la ON la.id = COALESCE(s.income_account_id, pr.income_account_id) "                \
    "WHERE li.invoice_id = i.id AND " QV_NOT_DONATION_ITEM_SQL("COALESCE(s.name, pr.name)", "la") " "        \
    "ORDER BY li.line_order, li.id))"

// A payment is listed while something of it is a gift.
#define QV_PAYMENT_GIVES_SQL "p.amount - " QV_PAYMENT_VALUE_SQL " > 0.005"

constexpr std::string_view kGivingGiftsSql =
    "SELECT 'sales_receipt', r.id, r.receipt_date, r.amount, r.receipt_number, r.reference_number, r.memo, a.name, "
    QV_RECEIPT_VALUE_SQL ", " QV_RECEIPT_WHAT_SQL " "
    "FROM sales_receipts r LEFT JOIN accounts a ON a.id = r.income_account_id "
    "LEFT JOIN (" QV_RECEIPT_GOODS_SQL ") g ON g.receipt_id = r.id "
    "WHERE r.customer_id = ?1 AND r.voided_at IS NULL AND r.receipt_date >= ?2 AND r.receipt_date <= ?3 "
    "AND " QV_RECEIPT_GIVES_SQL " "
    "UNION ALL "
    "SELECT 'payment', p.id, p.payment_date, p.amount, i.invoice_number, p.reference_number, "
    "'Payment on invoice ' || i.invoice_number, NULL, " QV_PAYMENT_VALUE_SQL ", " QV_INVOICE_WHAT_SQL " "
    "FROM payments p JOIN invoices i ON i.id = p.invoice_id "
    "WHERE i.customer_id = ?1 AND p.voided_at IS NULL AND p.payment_date >= ?2 AND p.payment_date <= ?3 "
    "AND " QV_PAYMENT_GIVES_SQL " "
    "ORDER BY 3, 2";

constexpr std::string_view kPaymentLinkColumnsSql =
    "SELECT id, invoice_id, stripe_payment_link_id, stripe_payment_intent_id, link_url, amount, currency, status, "
    "expires_at, created_at FROM invoice_payment_links WHERE invoice_id = ?1";

}  // namespace

DbResult<models::GivingDonor> read_giving_donor_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::GivingDonor d;
    d.customer_id = r.integer(0);
    d.customer_name = r.text(1);
    d.email = r.opt_text(2);
    if (d.email && util::trim_unicode_space(*d.email).empty()) d.email.reset();
    d.gift_count = r.integer(3);
    d.total = r.real(4);
    return r.finish(std::move(d));
}

DbResult<models::GivingGift> read_giving_gift_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::GivingGift g;
    g.source_type = r.text(0);
    g.source_id = r.integer(1);
    g.date = r.text(2);
    g.amount = r.real(3);
    g.document_number = r.text(4);
    g.reference = r.opt_text(5);
    g.description = r.opt_text(6);
    g.income_account = r.opt_text(7);
    g.goods_value = round_cents(r.real(8));
    g.goods_provided = r.opt_text(9);
    if (g.goods_value <= 0) {
        g.goods_value = 0;
        g.goods_provided.reset();
    }
    g.deductible = round_cents(g.amount - g.goods_value);
    return r.finish(std::move(g));
}

DbResult<models::InvoicePaymentLink> read_payment_link_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::InvoicePaymentLink l;
    l.id = r.integer(0);
    l.invoice_id = r.integer(1);
    l.stripe_payment_link_id = r.opt_text(2);
    l.stripe_payment_intent_id = r.opt_text(3);
    l.link_url = r.text(4);
    l.amount = r.real(5);
    l.currency = r.opt_text(6).value_or("usd");
    l.status = r.opt_text(7).value_or("active");
    l.expires_at = r.opt_text(8);
    l.created_at = r.opt_text(9);
    return r.finish(std::move(l));
}

Result<std::vector<models::GivingDonor>> query_giving_donors(db::Connection& conn, std::string_view start,
                                                            std::string_view end) {
    std::string sql = "SELECT c.id, ";
    sql += kCustomerListedNameSql;
    sql +=
        ", c.email, COUNT(*), COALESCE(SUM(x.amount), 0) FROM ("
        "SELECT r.customer_id, ROUND(r.amount - " QV_RECEIPT_VALUE_SQL ", 2) AS amount FROM sales_receipts r "
        "LEFT JOIN accounts a ON a.id = r.income_account_id "
        "LEFT JOIN (" QV_RECEIPT_GOODS_SQL ") g ON g.receipt_id = r.id "
        "WHERE r.voided_at IS NULL AND r.receipt_date >= ?1 AND r.receipt_date <= ?2 AND " QV_RECEIPT_GIVES_SQL " "
        "UNION ALL SELECT i.customer_id, ROUND(p.amount - " QV_PAYMENT_VALUE_SQL ", 2) FROM payments p "
        "JOIN invoices i ON i.id = p.invoice_id "
        "WHERE p.voided_at IS NULL AND p.payment_date >= ?1 AND p.payment_date <= ?2 AND " QV_PAYMENT_GIVES_SQL
        ") x JOIN customers c ON c.id = x.customer_id GROUP BY c.id ORDER BY 5 DESC, 2";
    return rows::mapped(conn.query_all(sql, &read_giving_donor_row, start, end));
}

Result<std::vector<models::GivingGift>> query_giving_gifts(db::Connection& conn, std::int64_t customer_id,
                                                          std::string_view start, std::string_view end) {
    return rows::mapped(conn.query_all(kGivingGiftsSql, &read_giving_gift_row, customer_id, start, end));
}

Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Connection& conn,
                                                                          std::int64_t invoice_id) {
    std::string sql(kPaymentLinkColumnsSql);
    sql += " AND status = 'active' AND (expires_at IS NULL OR expires_at > datetime('now')) "
           "ORDER BY created_at DESC LIMIT 1";
    return rows::mapped(conn.query_optional(sql, &read_payment_link_row, invoice_id));
}

}  // namespace qv::repo
