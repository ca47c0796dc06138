// A banking company with two bank accounts (Operating on 1010, Savings on
// 1020) and builders for register entries, shared by the register tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/banking/bank_register.hpp"
#include "services/banking/register_entries.hpp"
#include "support/banking_company.hpp"

namespace qv::test {

// Members initialize in declaration order, after the BankingCompany base, so the ledger accounts
// must stay above the banks: bank_a is built from checking and bank_b from savings_ledger. The
// builders only fill structs in memory; create is what posts an entry to the books, and lines_of
// reads back the lines it wrote.
struct RegisterBooks : BankingCompany {
    std::int64_t checking = account("1010");
    std::int64_t savings_ledger = account("1020");
    std::int64_t sales = account("4000");
    std::int64_t wages = account("6000");
    std::int64_t rent = account("6200");
    std::int64_t bank_a = bank("Operating", checking);
    std::int64_t bank_b = bank("Savings", savings_ledger, "savings");

    // Starts on bank_a; a caller wanting the other bank overwrites bank_account_id before create.
    // Transfers pass nullopt as category and set transfer_to_bank_account_id themselves.
    models::BankRegisterEntry entry(const std::string& type, double amount, std::optional<std::int64_t> category,
                                    const std::string& date = "2024-03-10") {
        models::BankRegisterEntry e;
        e.bank_account_id = bank_a;
        e.entry_type = type;
        e.date = date;
        e.amount = amount;
        e.category_account_id = category;
        return e;
    }
    static models::CategorySplit split(std::int64_t account_id, double amount, std::optional<std::string> memo = {}) {
        models::CategorySplit s;
        s.account_id = account_id;
        s.amount = amount;
        s.memo = std::move(memo);
        return s;
    }
    std::int64_t create(const models::BankRegisterEntry& e) {
        auto r = banking::create_register_entry(db(), e);
        // A refusal is recorded without stopping the test, and the caller then goes on with entry
        // id 0.
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : 0;
    }
    std::int64_t vendor(const std::string& name) {
        exec("INSERT INTO vendors (company_name) VALUES ('" + name + "')");
        return scalar_int("SELECT MAX(id) FROM vendors");
    }
    // Lines of an entry as "account debit credit order" texts, by line order.
    std::string lines_of(std::int64_t entry_id) {
        return scalar_text(
            "SELECT group_concat(t, ' | ') FROM (SELECT account_id || ' ' || printf('%.2f', debit_amount) || ' ' || "
            "printf('%.2f', credit_amount) || ' ' || line_order AS t FROM journal_entry_lines WHERE journal_entry_id "
            "= " + std::to_string(entry_id) + " ORDER BY line_order, id)");
    }
};

template <class T>
std::string refusal_text(const Result<T>& r) {
    // Success gives a marker text, so a test expecting a refusal fails with a readable mismatch.
    return r ? std::string("(passed)") : format_app_error(r.error());
}

}  // namespace qv::test
