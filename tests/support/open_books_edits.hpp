// Edits of the books random_open_books_sql writes, each one statement list
// as a screen or an import could leave them: payments deleted, changed and
// moved to another invoice, invoices voided after payment, rates changed,
// due dates moved about today, late fees marked, drafts made and sent,
// documents deleted, renumbered and replaced, bills paid and their payments
// changed (discounts too). Each holds whatever ids a seed made (documents
// with payments or credits applied are never deleted).
#pragma once

#include <string>
#include <vector>

namespace qv::test {

// `today` ("%Y-%m-%d"): the books' own day.
inline std::vector<std::string> open_books_edits(const std::string& today) {
    return {
        "DELETE FROM payments WHERE id % 3 = 0",
        "UPDATE payments SET amount = amount + 1.37 WHERE id % 4 = 1",
        "UPDATE payments SET invoice_id = (SELECT MAX(id) FROM invoices) WHERE id % 7 = 2",
        "UPDATE invoices SET status = 'void' WHERE id IN (SELECT invoice_id FROM payments) AND id % 5 = 0",
        "UPDATE invoices SET exchange_rate = exchange_rate * 1.1 WHERE id % 6 = 0",
        "UPDATE invoices SET exchange_rate = 1 WHERE id % 10 = 3",
        "UPDATE invoices SET due_date = date(due_date, '+3 days') WHERE id % 4 = 0",
        "UPDATE invoices SET due_date = date('" + today + "', '-1 day') WHERE id % 8 = 1",
        "UPDATE invoices SET status = 'overdue', late_fee_amount = 5, late_fee_applied_at = '" + today + "' "
        "WHERE id % 9 = 0",
        "UPDATE invoices SET status = 'draft' WHERE id % 13 = 0",
        "UPDATE invoices SET status = 'sent' WHERE id % 26 = 0",
        "UPDATE invoices SET balance_due = balance_due / 2, total = total + 3 WHERE id % 12 = 5",
        "INSERT INTO payments (invoice_id, payment_date, amount) SELECT id, invoice_date, 4.99 FROM invoices "
        "WHERE id % 5 = 2",
        "DELETE FROM invoices WHERE id % 17 = 0 AND id NOT IN (SELECT invoice_id FROM payments) AND id NOT IN "
        "(SELECT invoice_id FROM customer_credit_applications)",
        "UPDATE invoices SET id = id + 100000 WHERE id % 19 = 0 AND id NOT IN (SELECT invoice_id FROM payments) AND "
        "id NOT IN (SELECT invoice_id FROM customer_credit_applications)",
        "REPLACE INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
        "amount_paid, balance_due, currency_code, exchange_rate) SELECT id, invoice_number, customer_id, "
        "invoice_date, due_date, 'partial', total, total, 0, total, 'EUR', 1.0837 FROM invoices WHERE id % 23 = 1 "
        "AND id NOT IN (SELECT invoice_id FROM payments) AND id NOT IN (SELECT invoice_id FROM "
        "customer_credit_applications)",
        "UPDATE bill_payments SET amount = amount / 2 WHERE id % 2 = 1",
        "UPDATE bill_payments SET discount_amount = 2.5 WHERE id % 3 = 0",
        "DELETE FROM bill_payments WHERE id % 4 = 0",
        "UPDATE bills SET status = 'paid' WHERE id % 5 = 0",
        "UPDATE bills SET exchange_rate = 1.3 WHERE id % 7 = 0",
        "UPDATE bills SET due_date = date(due_date, '-40 days'), balance_due = balance_due + 1 WHERE id % 6 = 1",
        "UPDATE bills SET bill_date = date(bill_date, '+3 days') WHERE id % 4 = 2",
        "DELETE FROM bills WHERE id % 11 = 0 AND id NOT IN (SELECT bill_id FROM bill_payments) AND id NOT IN "
        "(SELECT bill_id FROM vendor_credit_applications)",
    };
}

}  // namespace qv::test
