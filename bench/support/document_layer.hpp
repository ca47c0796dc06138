// Documents over the benchmark's ledger book for the cash-basis statements:
// 100,000 invoices of 1-5 lines with 70,000 payments, and 30,000 bills with
// 20,000 bill payments, inserted in one transaction as the sales and
// purchases services store them (rows only; the ledger book stays as built).
#pragma once

#include <random>
#include <string>

#include "db/connection.hpp"
#include "ledger_fixture.hpp"

namespace qv::bench {

// Writes each document before the rows that hang on it: its id is read back, then its lines and,
// when it is paid, one payment in full on the document's own date refer to that id. Header totals
// are worked out from the same amounts as the lines, so the two agree. The fixture's database must
// still be open, as build_ledger_fixture leaves it, and the company needs accounts 4100 and 6200.
inline void add_document_layer(LedgerFixture& fx) {
    auto g = qv::db::lock_connection(*fx.state.database);
    auto& c = g.conn();
    fixture_check(c.exec_batch("BEGIN").has_value(), "begin documents");
    // The service goes in last because last_insert_rowid, read next, gives the newest row of
    // whichever table. The invoices and bills below name customer 1 and vendor 1, the ids these
    // two rows get when their tables were empty.
    fixture_check(c.exec_batch("INSERT INTO customers (company_name) VALUES ('Bench customer');"
                               "INSERT INTO vendors (company_name) VALUES ('Bench vendor');"
                               "INSERT INTO services (name, income_account_id) SELECT 'Bench service', id FROM accounts"
                               " WHERE account_number = '4100'")
                      .has_value(),
                  "parties");
    const auto service = c.last_insert_rowid();
    const auto expense = c.query_row("SELECT id FROM accounts WHERE account_number = '6200'",
                                     [](qv::db::Stmt& s) { return s.get_int64(0); });
    fixture_check(expense.has_value(), "expense account");
    std::mt19937 rng(11);
    for (int i = 0; i < 100'000; ++i) {
        // Steps of 3 over the 3,360 dates of fixture_date come round every 1,120 invoices, so paid
        // and unpaid ones both cover the ten years. Invoice 1 is dated 2015-01-04, and invoice
        // 1,120 is back at 2015-01-01.
        const std::string date = fixture_date(i * 3);
        const int lines = 1 + static_cast<int>(rng() % 5);
        double subtotal = 0.0;
        // Must use the same amounts as the line inserts below: three lines give 10 + 20 + 30 = 60.
        for (int l = 0; l < lines; ++l) subtotal += 10.0 * (l + 1);
        const bool paid = i < 70'000;
        fixture_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status,"
                                " subtotal, discount_amount, tax_amount, total, amount_paid, balance_due)"
                                " VALUES (?1, 1, ?2, ?2, ?3, ?4, 0, 0, ?4, ?5, ?6)",
                                "BI-" + std::to_string(i), date, paid ? "paid" : "sent", subtotal,
                                paid ? subtotal : 0.0, paid ? 0.0 : subtotal)
                          .has_value(),
                      "invoice");
        // Taken before the lines and the payment are inserted, as each of those changes
        // last_insert_rowid.
        const auto invoice = c.last_insert_rowid();
        for (int l = 0; l < lines; ++l)
            fixture_check(c.execute("INSERT INTO invoice_line_items (invoice_id, description, line_order, line_total,"
                                    " tax_amount, service_id) VALUES (?1, 'line', ?2, ?3, 0, ?4)",
                                    invoice, l, 10.0 * (l + 1), l % 2 == 0 ? std::optional<std::int64_t>(service) : std::nullopt)
                              .has_value(),
                          "invoice line");
        if (paid)
            fixture_check(c.execute("INSERT INTO payments (invoice_id, payment_date, amount) VALUES (?1, ?2, ?3)",
                                    invoice, date, subtotal)
                              .has_value(),
                          "payment");
    }
    for (int i = 0; i < 30'000; ++i) {
        // Steps of 10 come round every 336 bills, so paid and open bills alike reach across the
        // ten years.
        const std::string date = fixture_date(i * 10);
        // Runs from 50 to 449 and starts again every 400 bills; the bill's single line carries all
        // of it.
        const double total = 50.0 + static_cast<double>(i % 400);
        const bool paid = i < 20'000;
        fixture_check(c.execute("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total,"
                                " amount_paid, balance_due) VALUES (?1, 1, ?2, ?2, ?3, ?4, ?4, ?5, ?6)",
                                "BB-" + std::to_string(i), date, paid ? "paid" : "open", total, paid ? total : 0.0,
                                paid ? 0.0 : total)
                          .has_value(),
                      "bill");
        const auto bill = c.last_insert_rowid();
        fixture_check(c.execute("INSERT INTO bill_line_items (bill_id, account_id, description, line_total)"
                                " VALUES (?1, ?2, 'line', ?3)",
                                bill, *expense, total)
                          .has_value(),
                      "bill line");
        if (paid)
            fixture_check(c.execute("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (?1, ?2, ?3)", bill,
                                    date, total)
                              .has_value(),
                          "bill payment");
    }
    fixture_check(c.exec_batch("COMMIT").has_value(), "commit documents");
    // The ANALYZE in build_ledger_fixture ran before these rows existed, so the planner's figures
    // are gathered again now that they are in.
    fixture_check(c.exec_batch("ANALYZE").has_value(), "analyze documents");
}

}  // namespace qv::bench
