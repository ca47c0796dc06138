// A migrated company for the invoice services: a customer, builders of
// invoice records and lines, and the receivables identity (1100 equals what
// open invoices still owe less the customers' open credit).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/sales/invoice.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

// Extends the ledger company's temporary database with one customer and with helpers that put rows
// in by plain SQL, so a test can set up services, products and bank accounts without going through
// their models. The builders only fill structs in memory, and storing or posting an invoice is
// left to the test. The reading helpers each take the connection lock themselves, and their
// results can be compared with what a service under test has booked.
class InvoiceCompany : public LedgerCompany {
public:
    InvoiceCompany() {
        exec("INSERT INTO customers (company_name) VALUES ('Acme Supply')");
        // The highest id is the row just inserted, as ids ascend and nothing else writes here in
        // between; the other insert helpers rely on this too.
        customer_id = scalar_int("SELECT MAX(id) FROM customers");
    }

    std::int64_t customer_id = 0;

    // `tax` is an amount of money for the line, not a rate, and no line total is set here.
    static models::InvoiceLineItem item(const std::string& description, double quantity, double price,
                                        double tax = 0) {
        models::InvoiceLineItem l;
        l.description = description;
        l.quantity = quantity;
        l.unit_price = price;
        l.tax_amount = tax;
        return l;
    }
    // Takes `customer_id` as it stands at the call, so a test that changes the field bills later
    // records to another customer.
    models::Invoice record(models::InvoiceStatus status, std::vector<models::InvoiceLineItem> lines,
                           const std::string& date = "2026-03-01", const std::string& due = "2026-03-31") const {
        models::Invoice inv;
        inv.customer_id = customer_id;
        inv.status = status;
        inv.invoice_date = date;
        inv.due_date = due;
        inv.line_items = std::move(lines);
        return inv;
    }
    // `code` goes into the SQL text unescaped and serves as the name too, so it must hold no
    // single quote.
    std::int64_t service(const std::string& code, std::int64_t income_account) {
        exec("INSERT INTO services (code, name, income_account_id) VALUES ('" + code + "', '" + code + "', " +
             std::to_string(income_account) + ")");
        return scalar_int("SELECT MAX(id) FROM services");
    }
    std::int64_t tracked_product(const std::string& sku, double on_hand) {
        exec("INSERT INTO products (sku, name, track_inventory, quantity_on_hand) VALUES ('" + sku + "', '" + sku +
             "', 1, " + std::to_string(on_hand) + ")");
        return scalar_int("SELECT MAX(id) FROM products");
    }
    // `ledger_account` is an account's row id, as `account("1100")` returns it, not its number.
    std::int64_t bank_account(const std::string& name, std::int64_t ledger_account) {
        exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('" + name + "', 'checking', " +
             std::to_string(ledger_account) + ")");
        return scalar_int("SELECT MAX(id) FROM bank_accounts");
    }
    double real(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? 0.0 : s.get_double(0); });
        // A NULL value has become 0 above; no row or a failed query gives -1e300, which no real
        // figure matches.
        return r && *r ? **r : -1e300;
    }
    // "account number:debit:credit" per line of the entry, in line order.
    std::vector<std::string> entry_lines(std::int64_t entry_id) {
        auto g = db::lock_connection(db());
        auto r = g->query_all(
            "SELECT a.account_number, l.debit_amount, l.credit_amount FROM journal_entry_lines l "
            "JOIN accounts a ON a.id = l.account_id WHERE l.journal_entry_id = ?1 ORDER BY l.line_order",
            [](db::Stmt& s) {
                char buf[96];
                // Two fixed decimals make the text exact to compare: a debit of 100 to 1100 reads
                // "1100:100.00:0.00".
                std::snprintf(buf, sizeof buf, "%s:%.2f:%.2f", s.get_text(0).c_str(), s.get_double(1),
                              s.get_double(2));
                return std::string(buf);
            },
            entry_id);
        return r ? *r : std::vector<std::string>{};
    }
    // 1100 against the open invoices' balances less open customer credit.
    void expect_receivables_identity() {
        const double ar = balance(account("1100"));
        const double owed = real(
            "SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE journal_entry_id IS NOT NULL AND status != 'void'");
        // A credit of 100 with 30 applied and 20 refunded still counts 50; write-offs are left
        // out, and a NULL flag means not a write-off.
        const double credit = real(
            "SELECT COALESCE(SUM(amount - applied_amount - refunded_amount), 0) FROM customer_credits "
            "WHERE status = 'open' AND COALESCE(is_write_off, 0) = 0");
        // Half a cent absorbs floating-point drift in the sums yet catches a one-cent difference.
        EXPECT_NEAR(ar, owed - credit, 0.005) << "1100 " << ar << " owed " << owed << " credit " << credit;
    }
};

}  // namespace qv::test
