// A migrated in-memory company for the vendor and bill tests: vendors and
// bills one call away, payment rows and bank accounts written with plain SQL,
// and the balances of every account for before/after comparisons.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/purchases/bill.hpp"
#include "models/purchases/vendor.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendors.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

// Sets up vendors, bills and payments on top of the ledger company. Vendors and bills go through
// the purchases services, while bank accounts, payments and journal entries are written as rows. A
// bill is built in steps: bill_line makes the lines, bill_record wraps them, bill stores the
// result and stored reads it back. Paying one adds the payment row, posts it to the ledger and
// then refreshes the bill. A map of account balances taken before and after shows what a step
// moved.
class PurchasesCompany : public LedgerCompany {
public:
    std::int64_t vendor(const std::string& name, bool eligible_1099 = false) {
        models::Vendor v;
        v.company_name = name;
        v.is_1099_eligible = eligible_1099;
        auto id = purchases::insert_vendor(db(), v);
        EXPECT_TRUE(id) << (id ? "" : id.error().message());
        return id ? *id : 0;
    }

    // Quantity is fixed at 1 so that price and line total agree: an amount of 250 gives 1 x 250 =
    // 250.
    static models::BillLineItem bill_line(std::int64_t account, double amount, std::string description = "Item") {
        models::BillLineItem l;
        l.account_id = account;
        l.description = std::move(description);
        l.quantity = 1;
        l.unit_price = amount;
        l.line_total = amount;
        return l;
    }

    // The total is taken as passed and not added up from the lines, so lines of 60 and 40 need a
    // total of 100 to match. Nothing is paid yet, so balance_due starts at the full total, and
    // subtotal equals total because no tax is set.
    models::Bill bill_record(std::int64_t vendor_id, std::string number, double total,
                             std::vector<models::BillLineItem> lines, std::string date = "2026-03-01") {
        models::Bill b;
        b.bill_number = std::move(number);
        b.vendor_id = vendor_id;
        b.currency_code = "USD";
        // Copied, not moved, because the due date below takes the same value.
        b.bill_date = date;
        b.due_date = date;
        b.status = models::BillStatus::Unpaid;
        b.subtotal = total;
        b.total = total;
        b.balance_due = total;
        b.line_items = std::move(lines);
        return b;
    }

    // Creates the bill and gives its id (0 on failure, which fails the test).
    std::int64_t bill(const models::Bill& b) {
        auto id = purchases::create_bill_tx(db(), b);
        EXPECT_TRUE(id) << (id ? "" : id.error().message());
        return id ? *id : 0;
    }

    models::Bill stored(std::int64_t bill_id) {
        auto b = purchases::load_bill(db(), bill_id);
        EXPECT_TRUE(b) << (b ? "" : b.error().message());
        // A failed load gives a default bill, so the comparisons that follow still run after the
        // recorded failure.
        return b ? *b : models::Bill{};
    }

    std::int64_t bank_account(const std::string& name, const std::string& type, std::int64_t ledger_account) {
        exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('" + name + "', '" + type +
             "', " + std::to_string(ledger_account) + ")");
        // Relies on the row just inserted having the highest id.
        return scalar_int("SELECT MAX(id) FROM bank_accounts");
    }

    // A payment row with its own posting (Dr 2000 / Cr bank ledger account),
    // as a single bill payment leaves it; gives the payment id.
    std::int64_t paid_directly(std::int64_t bill_id, const std::string& date, double amount,
                               std::int64_t bank_ledger_account) {
        exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(bill_id) + ", '" +
             date + "', " + std::to_string(amount) + ")");
        // The payment's id is needed before posting, because the journal entry names it as its
        // source.
        const std::int64_t pid = scalar_int("SELECT MAX(id) FROM bill_payments");
        post_plain(date, "bill_payment", pid, account("2000"), bank_ledger_account, amount);
        // Comes last, once the payment row is in place, so that the bill's stored balance is
        // brought up to date with it.
        refresh(bill_id);
        return pid;
    }

    // A two-line posted entry: Dr `debit_account` / Cr `credit_account`.
    std::int64_t post_plain(const std::string& date, const std::string& source_type, std::int64_t source_id,
                            std::int64_t debit_account, std::int64_t credit_account, double amount) {
        // One text serves both lines and both balance updates, so all four use the same figure,
        // with six decimals: 12.5 becomes 12.500000.
        const std::string amt = std::to_string(amount);
        // The entry number is T- and the count of entries plus one, so with four entries present
        // the next is T-5. The entry is written as posted straight away.
        exec("INSERT INTO journal_entries (entry_number, entry_date, description, source_type, source_id, is_posted) "
             "VALUES ('T-' || (SELECT COUNT(*) + 1 FROM journal_entries), '" + date + "', 'test', '" + source_type +
             "', " + std::to_string(source_id) + ", 1)");
        const std::int64_t je = scalar_int("SELECT MAX(id) FROM journal_entries");
        exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
             "VALUES (" + std::to_string(je) + ", " + std::to_string(debit_account) + ", " + amt + ", 0, 1), (" +
             std::to_string(je) + ", " + std::to_string(credit_account) + ", 0, " + amt + ", 2)");
        // Balances are kept by hand here, since the rows are plain inserts. A debit adds and a
        // credit subtracts whatever the account's type: paying 100 moves account 2000 by +100 and
        // the bank's ledger account by -100.
        exec("UPDATE accounts SET current_balance = current_balance + " + amt + " WHERE id = " +
             std::to_string(debit_account));
        exec("UPDATE accounts SET current_balance = current_balance - " + amt + " WHERE id = " +
             std::to_string(credit_account));
        return je;
    }

    void refresh(std::int64_t bill_id) {
        auto r = purchases::refresh_bill_balance(db(), bill_id);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
    }

    // current_balance of every account, by id.
    std::map<std::int64_t, double> balances() {
        std::map<std::int64_t, double> out;
        auto g = db::lock_connection(db());
        (void)g->query_all("SELECT id, current_balance FROM accounts", [&](db::Stmt& s) {
            // A NULL balance counts as 0, so a change from NULL to 0 does not show up when two
            // maps are compared.
            out[s.get_int64(0)] = s.is_null(1) ? 0.0 : s.get_double(1);
            return true;
        });
        return out;
    }
};

}  // namespace qv::test
