// A small company for the document tests: its settings, two customers
// (Acme with a shipping address and a primary contact; Lee, a person,
// tax-exempt and shipping same as billing), a vendor, and row builders for
// the invoices, credits, sales and purchase orders printed.
#pragma once

#include <cstdint>
#include <string>

#include "support/company_db.hpp"

namespace qv::test {

// Seeds fixed parties once in the constructor, then lets a test add invoices and read values back.
// The seed inserts use explicit ids that must agree with `acme`, `lee` and `vendor`; customers and
// vendors are separate tables, so 1 appears in both. The SQL helpers each take the connection lock
// for one statement or batch and release it on return, so an invoice is built in several
// separately locked steps.
class DocumentCompany {
public:
    CompanyDb company;
    std::int64_t acme = 1;
    std::int64_t lee = 2;
    std::int64_t vendor = 1;

    DocumentCompany() {
        // The settings row is updated, not inserted, so it must already exist with id 1: an UPDATE
        // that matches no row changes nothing and reports no error. Lee gets no company name or
        // billing city, and the vendor's second address line is three spaces, which gives the
        // documents absent and blank parts to print.
        company.exec(
            "UPDATE company_settings SET company_name = 'Quorvane Supply Co', address_line1 = '1 Main St', "
            "city = 'Austin', state = 'TX', postal_code = '78701', phone = '555-0100', email = 'office@qv.test', "
            "currency_code = 'USD' WHERE id = 1;"
            "INSERT INTO customers (id, company_name, first_name, last_name, email, phone, billing_address_line1, "
            "billing_city, billing_state, billing_postal_code, shipping_address_line1, shipping_city, "
            "shipping_state, shipping_postal_code, shipping_contact_name, shipping_same_as_billing) VALUES (1, 'Acme Corp', 'Ann', 'Ames', "
            "'ap@acme.test', '555-0111', '9 Elm Rd', 'Dallas', 'TX', '75201', '400 Dock Way', 'Houston', 'TX', "
            "'77001', 'Dock Manager', 0);"
            "INSERT INTO customer_contacts (customer_id, name, is_primary) VALUES (1, 'Pat Payables', 1);"
            "INSERT INTO customers (id, first_name, last_name, billing_address_line1, billing_state, tax_exempt, "
            "shipping_address_line1, shipping_same_as_billing) VALUES (2, 'Lee', 'Park', '5 Oak Ave', 'OR', 1, "
            "'5 Oak Ave', 1);"
            "INSERT INTO vendors (id, company_name, address_line1, address_line2, city, postal_code, phone, email, "
            "is_active) VALUES (1, 'Bolt Parts', '77 Forge Ln', '   ', 'Tulsa', '74101', '555-0199', "
            "'orders@bolt.test', 1);");
    }

    db::Database& db() { return company.db(); }
    void exec(const std::string& sql) { company.exec(sql); }

    // An invoice of `customer` with two lines (2 × 10.00 with an attribute,
    // 1 × 5.00): subtotal 25.00, tax 2.06, total 27.06, nothing paid.
    std::int64_t invoice(const std::string& number, std::int64_t customer, const std::string& extra_sets = "") {
        // The totals are literals and must agree with the lines added below: 2 × 10 + 1 × 5 = 25,
        // and 25 + 2.06 = 27.06. The far due date keeps the invoice from becoming overdue as time
        // passes. `number` is not escaped, so it must hold no apostrophe.
        company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
                     "tax_amount, total, amount_paid, balance_due) VALUES ('" + number + "', " +
                     std::to_string(customer) + ", '2026-03-01', '2999-03-31', 'draft', 25, 2.06, 27.06, 0, 27.06)");
        const auto id = last_id("invoices");
        company.exec("INSERT INTO invoice_line_items (invoice_id, line_order, description, quantity, unit_price, "
                     "line_total, attributes) VALUES (" + std::to_string(id) + ", 0, 'Widget', 2, 10, 20, "
                     "'[{\"label\":\"Color\",\"value\":\"Red\"}]'), (" + std::to_string(id) +
                     ", 1, 'Setup fee', 1, 5, 5, NULL)");
        // `extra_sets` is the inside of a SET clause, such as "status = 'sent', amount_paid = 10".
        // The statement names only those columns, so a caller changing `amount_paid` should give a
        // matching `balance_due` too, here 17.06.
        if (!extra_sets.empty()) {
            company.exec("UPDATE invoices SET " + extra_sets + " WHERE id = " + std::to_string(id));
        }
        return id;
    }

    std::int64_t last_id(const std::string& table) {
        auto g = db::lock_connection(company.db());
        return *g->query_row("SELECT MAX(id) FROM " + table, [](const db::Stmt& s) { return s.get_int64(0); });
    }
    std::string text_of(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row(sql, [](const db::Stmt& s) { return s.get_text(0); });
        // A failed query gives a marker text instead of failing the test here, so it shows up in
        // the caller's comparison.
        return r ? *r : "<error>";
    }
};

}  // namespace qv::test
