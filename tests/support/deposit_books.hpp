// A banking company with receipts waiting in Undeposited Funds: builders for
// customers, invoices, invoice payments, received payments and sales
// receipts, shared by the deposit tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/banking/deposit.hpp"
#include "support/banking_company.hpp"

namespace qv::test {

// Builds the rows a deposit starts from with plain SQL and returns each new row's id, so that
// calls chain: a customer id goes into an invoice or receipt, an invoice id into a payment. The
// account ids are looked up while the members are initialised, in declaration order, so
// `checking_ledger` must stay above `checking`, which is made from it. The ids then go through
// `ref` and `request` into a NewDeposit, which is only assembled here and not saved.
struct DepositBooks : BankingCompany {
    std::int64_t checking_ledger = account("1010");
    std::int64_t undeposited = account("1050");
    std::int64_t bank_fees = account("6700");
    std::int64_t sales = account("4000");
    std::int64_t checking = bank("Checking", checking_ledger);

    std::int64_t customer(const std::string& company_name) {
        exec("INSERT INTO customers (company_name) VALUES (" + quoted(company_name) + ")");
        // The largest id stands for the row just inserted, which holds only while ids ascend and
        // no other insert comes between.
        return scalar_int("SELECT MAX(id) FROM customers");
    }
    std::int64_t invoice(const std::string& number, std::int64_t customer_id) {
        exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
             "VALUES (" + quoted(number) + ", " + std::to_string(customer_id) + ", '2026-03-01', '2026-03-31', 'sent', "
             "500, 500)");
        return scalar_int("SELECT MAX(id) FROM invoices");
    }
    // An invoice payment to Undeposited Funds (optionally part of a received payment).
    std::int64_t payment(std::int64_t invoice_id, const std::string& date, double amount,
                         std::optional<std::int64_t> received_payment_id = std::nullopt) {
        // `date` goes in unescaped, so it must be a plain date. `std::to_string` writes six
        // decimals: 125.5 is stored from 125.500000.
        exec("INSERT INTO payments (invoice_id, payment_date, amount, to_undeposited_funds, received_payment_id) VALUES (" +
             std::to_string(invoice_id) + ", '" + date + "', " + std::to_string(amount) + ", 1, " +
             (received_payment_id ? std::to_string(*received_payment_id) : std::string("NULL")) + ")");
        return scalar_int("SELECT MAX(id) FROM payments");
    }
    std::int64_t received(std::int64_t customer_id, const std::string& number, const std::string& date, double amount) {
        // Inserts the received payment alone; its parts are added by passing the returned id to
        // `payment`.
        exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount, to_undeposited_funds) "
             "VALUES (" + quoted(number) + ", " + std::to_string(customer_id) + ", '" + date + "', " +
             std::to_string(amount) + ", 1)");
        return scalar_int("SELECT MAX(id) FROM received_payments");
    }
    std::int64_t receipt(std::int64_t customer_id, const std::string& number, const std::string& date, double amount) {
        // Unlike the two payment builders, this insert does not set `to_undeposited_funds`, so the
        // column's default applies.
        exec("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id) VALUES (" +
             quoted(number) + ", " + std::to_string(customer_id) + ", '" + date + "', " + std::to_string(amount) +
             ", " + std::to_string(sales) + ")");
        return scalar_int("SELECT MAX(id) FROM sales_receipts");
    }

    models::NewDeposit request(std::vector<models::DepositItemRef> items, const std::string& date = "2026-03-20") const {
        models::NewDeposit d;
        // This is the id that `bank` returned, not the ledger account in `checking_ledger`.
        d.bank_account_id = checking;
        d.deposit_date = date;
        d.items = std::move(items);
        return d;
    }
    static models::DepositItemRef ref(const std::string& type, std::int64_t id) { return {type, id}; }
    static models::DepositFee fee(std::int64_t account_id, double amount, std::optional<std::string> memo = {}) {
        return {account_id, amount, std::move(memo), std::nullopt};
    }
    // Counts all rows, including any that were there before the test's own.
    std::int64_t count(const std::string& table) { return scalar_int("SELECT COUNT(*) FROM " + table); }

private:
    static std::string quoted(const std::string& text) {
        // Doubles each apostrophe, which would otherwise end the SQL literal: O'Brien becomes
        // 'O''Brien'.
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
};

}  // namespace qv::test
