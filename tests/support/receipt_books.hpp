// A small company for the sales receipt, statement and giving tests: customer
// Acme, a tax-exempt customer, one jurisdiction with active rates of 8 % and
// 7.5 %, a tracked product with 10 in stock, a service whose income account
// is 4100, a bank account on 1010 — and builders for receipts.
#pragma once

#include <cstdint>
#include <string>

#include "models/sales/sales_receipt.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

struct ReceiptBooks {
    LedgerCompany company;
    std::int64_t acme = 0;
    std::int64_t exempt = 0;
    std::int64_t r8 = 0;
    std::int64_t r75 = 0;
    std::int64_t widget = 0;   // tracked product, income 4000
    std::int64_t service = 0;  // income 4100
    std::int64_t bank = 0;     // on 1010

    ReceiptBooks() {
        company.exec(
            "INSERT INTO customers (company_name) VALUES ('Acme');"
            "INSERT INTO customers (company_name, tax_exempt) VALUES ('Exempt Co', 1);"
            "INSERT INTO tax_jurisdictions (name) VALUES ('State');");
        acme = company.scalar_int("SELECT id FROM customers WHERE company_name = 'Acme'");
        exempt = company.scalar_int("SELECT id FROM customers WHERE company_name = 'Exempt Co'");
        const std::string j = std::to_string(company.scalar_int("SELECT MAX(id) FROM tax_jurisdictions"));
        company.exec("INSERT INTO tax_rates (name, rate, is_active, jurisdiction_id) VALUES ('R8', 8, 1, " + j +
                     "), ('R75', 7.5, 1, " + j + "), ('Old', 5, 0, " + j + ")");
        r8 = company.scalar_int("SELECT id FROM tax_rates WHERE name = 'R8'");
        r75 = company.scalar_int("SELECT id FROM tax_rates WHERE name = 'R75'");
        company.exec("INSERT INTO products (name, income_account_id, track_inventory, quantity_on_hand) VALUES "
                     "('Widget', " + std::to_string(company.account("4000")) + ", 1, 10)");
        widget = company.scalar_int("SELECT MAX(id) FROM products");
        company.exec("INSERT INTO services (name, income_account_id) VALUES ('Consulting', " +
                     std::to_string(company.account("4100")) + ")");
        service = company.scalar_int("SELECT MAX(id) FROM services");
        company.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Main', " +
                     std::to_string(company.account("1010")) + ")");
        bank = company.scalar_int("SELECT MAX(id) FROM bank_accounts");
    }

    models::SalesReceipt receipt(std::string date = "2026-02-10") const {
        models::SalesReceipt r;
        r.customer_id = acme;
        r.receipt_date = std::move(date);
        return r;
    }
    static models::SalesReceiptLine item(std::string description, double qty, double price,
                                         std::optional<std::int64_t> rate = std::nullopt) {
        models::SalesReceiptLine l;
        l.description = std::move(description);
        l.quantity = qty;
        l.unit_price = price;
        l.tax_rate_id = rate;
        return l;
    }
    // The entry's lines as "number D|C amount [description]" in line order.
    std::string entry_lines(std::int64_t entry_id) {
        return company.scalar_text(
            "SELECT GROUP_CONCAT(x, '; ') FROM (SELECT a.account_number || CASE WHEN l.debit_amount > 0 THEN ' D ' "
            "|| printf('%.2f', l.debit_amount) ELSE ' C ' || printf('%.2f', l.credit_amount) END || ' [' || "
            "COALESCE(l.description, '') || ']' AS x FROM journal_entry_lines l JOIN accounts a ON a.id = "
            "l.account_id WHERE l.journal_entry_id = " + std::to_string(entry_id) + " ORDER BY l.line_order)");
    }
    // Sum of debits minus credits over all lines (0 when the books balance).
    double trial_difference() {
        return static_cast<double>(company.scalar_int(
                   "SELECT CAST(ROUND(SUM(debit_amount - credit_amount) * 100) AS INTEGER) FROM journal_entry_lines")) /
               100.0;
    }
};

}  // namespace qv::test
