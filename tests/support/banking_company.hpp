// A ledger company with small builders for banking tests: bank accounts tied
// to ledger accounts, imported bank transactions, and entries posted on a
// bank's ledger account.
#pragma once

#include <cstdint>
#include <string>

#include "db/connection.hpp"
#include "services/ledger/posting.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

class BankingCompany : public LedgerCompany {
public:
    // A bank account row as stored (type as text, own balance).
    std::int64_t bank(const std::string& name, std::int64_t ledger_account_id, const std::string& type = "checking",
                      double own_balance = 0.0) {
        auto g = db::lock_connection(db());
        auto r = g->execute(
            "INSERT INTO bank_accounts (name, account_type, ledger_account_id, current_balance) VALUES (?1, ?2, ?3, ?4)",
            name, type, ledger_account_id, own_balance);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return g->last_insert_rowid();
    }
    // A new asset ledger account numbered `number`.
    std::int64_t new_ledger(const std::string& number) {
        exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('" + number + "', 'Bank " + number +
             "', 1)");
        return account(number);
    }
    // One imported transaction.
    std::int64_t txn(std::int64_t bank_id, const std::string& date, double amount, const std::string& description = "Line",
                     const std::string& status = "unreconciled") {
        auto g = db::lock_connection(db());
        auto r = g->execute(
            "INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
            "reconciliation_status) VALUES (?1, ?2, ?3, ?4, ?5)",
            bank_id, date, description, amount, status);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return g->last_insert_rowid();
    }
    // Posts `amount` on `bank_ledger` (debit for money in) against `other`;
    // gives the entry id.
    // A zero amount cannot be posted any more; such an entry (left by older
    // versions) is written directly, lines and all.
    std::int64_t post(std::int64_t bank_ledger, std::int64_t other, const std::string& date, double amount,
                      const std::string& number) {
        if (amount == 0.0) {
            exec("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) VALUES ('" + number +
                 "', '" + date + "', 'Zero', 1)");
            const std::int64_t id = scalar_int("SELECT MAX(id) FROM journal_entries");
            for (auto [acct, order] : {std::pair{bank_ledger, 1}, std::pair{other, 2}})
                exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                     "line_order) VALUES (" + std::to_string(id) + ", " + std::to_string(acct) + ", 0, 0, " +
                     std::to_string(order) + ")");
            return id;
        }
        auto e = entry(number, date,
                       amount >= 0 ? std::vector{line(bank_ledger, amount, 0, 1), line(other, 0, amount, 2)}
                                   : std::vector{line(bank_ledger, 0, -amount, 1), line(other, -amount, 0, 2)});
        auto r = ledger::post_journal_entry(db(), e);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : 0;
    }
    // The id of the bank ledger line of entry `entry_id`.
    std::int64_t bank_line(std::int64_t entry_id, std::int64_t bank_ledger) {
        return scalar_int("SELECT id FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(entry_id) +
                          " AND account_id = " + std::to_string(bank_ledger));
    }
};

}  // namespace qv::test
