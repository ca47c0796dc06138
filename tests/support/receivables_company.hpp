// A migrated company for received payments, returned checks, credits and
// write-offs: sent invoices one call away, receipts built from a few
// numbers, and the receivables identity (1100 = what invoices neither draft
// nor void still owe less what credits not void have left) with the trial
// balance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/received_payment.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/received_payments.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {

// Builds receivables through the real services and checks that the ledger still agrees with the
// documents. A typical test saves invoices with sent, shapes a receipt with payment, hands it to
// receive, then calls expect_books_agree after each step. Failures in these helpers are recorded
// without stopping the test, which goes on with zero or default values. The readers query stored
// columns, so they show what the services wrote.
class ReceivablesCompany : public InvoiceCompany {
public:
    // A sent invoice of one line; its id and number.
    std::pair<std::int64_t, std::string> sent(double price, std::int64_t customer = 0,
                                              const std::string& date = "2026-03-01") {
        auto inv = record(models::InvoiceStatus::Sent, {item("Work", 1, price)}, date, "2099-12-31");
        // Zero keeps the customer that record set; another id must be put in before the save.
        if (customer) inv.customer_id = customer;
        auto r = sales::save_new_invoice(db(), inv);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        // After a failed save the id is 0 and the number empty.
        return r ? std::pair{*r->id, r->invoice_number} : std::pair{std::int64_t{0}, std::string()};
    }
    std::int64_t other_customer() {
        exec("INSERT INTO customers (company_name) VALUES ('Birch Hardware')");
        return scalar_int("SELECT MAX(id) FROM customers");
    }
    // The customer is the fixture's own, so for an invoice sent to other_customer() the test must
    // change customer_id on the result. Without apps the receipt names no invoice.
    models::NewReceivedPayment payment(double amount, std::vector<models::PaymentApplication> apps = {},
                                       const std::string& date = "2026-03-10") const {
        models::NewReceivedPayment p;
        p.customer_id = customer_id;
        p.payment_date = date;
        p.amount = amount;
        p.payment_method = "check";
        p.applications = std::move(apps);
        return p;
    }
    models::ReceivedPayment receive(const models::NewReceivedPayment& p) {
        auto r = sales::receive_customer_payment(db(), p);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : models::ReceivedPayment{};
    }
    // An open lineless credit written with plain SQL (no entry); its id.
    std::int64_t plain_credit(const std::string& number, double amount, double applied = 0, double refunded = 0,
                              std::int64_t customer = 0, const std::string& date = "2026-03-01") {
        // The status is 'open' whatever the amounts. With no entry behind it, a credit of 100 with
        // 30 applied and 20 refunded adds 50 to the credit side of expect_books_agree but nothing
        // to 1100, so the two differ unless the test posts a matching entry.
        exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
             "refunded_amount, status) VALUES ('" + number + "', " + std::to_string(customer ? customer : customer_id) +
             ", '" + date + "', " + std::to_string(amount) + ", " + std::to_string(applied) + ", " +
             std::to_string(refunded) + ", 'open')");
        return scalar_int("SELECT MAX(id) FROM customer_credits");
    }
    double owed(std::int64_t invoice) { return real("SELECT balance_due FROM invoices WHERE id = " + std::to_string(invoice)); }
    std::string status(std::int64_t invoice) {
        return scalar_text("SELECT status FROM invoices WHERE id = " + std::to_string(invoice));
    }
    // The default condition 1=1 counts the whole table and keeps the WHERE clause valid.
    std::int64_t count(const std::string& table, const std::string& where = "1=1") {
        return scalar_int("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    // Example: invoices owing 70 and a credit with 20 left require 1100 to stand at 50. The step
    // text is printed on failure, which tells apart repeated calls in one test.
    void expect_books_agree(const std::string& step) {
        const double ar = balance(account("1100"));
        const double owed_total = real(
            "SELECT COALESCE(SUM(balance_due), 0) FROM invoices WHERE status NOT IN ('draft', 'void')");
        // A NULL refunded_amount must count as 0: otherwise the whole expression would be NULL and
        // SUM would skip that credit.
        const double left = real(
            "SELECT COALESCE(SUM(amount - applied_amount - COALESCE(refunded_amount, 0)), 0) FROM customer_credits "
            "WHERE status != 'void'");
        // Half a cent of tolerance absorbs floating-point noise from summing, while a difference
        // of one cent still fails.
        EXPECT_NEAR(ar, owed_total - left, 0.005) << step << ": 1100 " << ar << " owed " << owed_total << " credit "
                                                  << left;
        // This covers every journal line, not just 1100, so it also catches an unbalanced entry
        // that leaves receivables right. EXPECT lets it run even when the check above failed.
        EXPECT_NEAR(real("SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM journal_entry_lines"), 0, 0.005)
            << step;
    }
};

}  // namespace qv::test
