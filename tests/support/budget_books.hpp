// A company for budget tests: the seeded chart (4000 Sales Revenue, 6200
// Rent Expense, ...), budgets and items made in one line each (an item's
// actual amount made in the books), and posted or unposted journal entries
// written straight to the tables.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "models/ledger/budget.hpp"
#include "services/ledger/budgets.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

class BudgetBooks : public LedgerCompany {
public:
    std::int64_t revenue() { return account("4000"); }
    std::int64_t expense() { return account("6200"); }

    std::int64_t budget(const std::string& name, const std::string& status = "active", std::int32_t year = 2026,
                        const std::string& start = "2026-01-01") {
        models::Budget b;
        b.name = name;
        b.fiscal_year = year;
        b.start_date = start;
        b.end_date = std::to_string(year) + "-12-31";
        b.budget_type = "annual";
        b.status = status;
        auto id = ledger::insert_budget(db(), b);
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        return id ? *id : 0;
    }
    // An item whose account has `actual` of activity in the books: the entry
    // is posted first (dated within the item's period), since an item's
    // actual amount is always the ledger's.
    std::int64_t item(std::int64_t budget_id, std::int64_t account_id, double budgeted, double actual,
                      std::optional<std::int64_t> class_id = std::nullopt) {
        if (actual != 0.0) {
            const bool credit_normal = scalar_text("SELECT at.normal_balance FROM accounts a JOIN account_types at ON "
                                                   "at.id = a.account_type_id WHERE a.id = " +
                                                   std::to_string(account_id)) == "credit";
            const double debit = (actual > 0) != credit_normal ? std::abs(actual) : 0.0;
            post("2026-06-15", account_id, debit, std::abs(actual) - debit, true,
                 class_id ? std::to_string(*class_id) : std::string("NULL"));
        }
        auto id = ledger::insert_budget_item(db(), item_record(budget_id, account_id, budgeted, actual, class_id));
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        return id ? *id : 0;
    }
    static models::BudgetItem item_record(std::int64_t budget_id, std::int64_t account_id, double budgeted,
                                          double actual, std::optional<std::int64_t> class_id = std::nullopt) {
        models::BudgetItem i;
        i.budget_id = budget_id;
        i.account_id = account_id;
        i.class_id = class_id;
        i.period_start = "2026-01-01";
        i.period_end = "2026-12-31";
        i.budgeted_amount = budgeted;
        i.actual_amount = actual;
        return i;
    }
    // One entry of two lines: `account` against 1000 Cash.
    void post(const std::string& date, std::int64_t account_id, double debit, double credit, bool posted = true,
              const std::string& class_id = "NULL") {
        const std::string n = std::to_string(++entries_);
        exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('T" + n + "', '" + date +
             "', " + (posted ? "1" : "0") + ");"
             "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, class_id) "
             "VALUES (last_insert_rowid(), " + std::to_string(account_id) + ", " + std::to_string(debit) + ", " +
             std::to_string(credit) + ", " + class_id + ");"
             "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
             "SELECT id, " + std::to_string(account("1000")) + ", " + std::to_string(credit) + ", " +
             std::to_string(debit) + " FROM journal_entries WHERE entry_number = 'T" + n + "'");
    }
    double real(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto r = g->query_row(sql, [](db::Stmt& s) { return s.get_double(0); });
        return r ? *r : -1e300;
    }

private:
    int entries_ = 0;
};

}  // namespace qv::test
