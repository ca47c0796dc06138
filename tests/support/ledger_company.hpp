// A migrated company (a copy of the shared template in a temporary folder) for
// tests of the ledger, with small helpers to find accounts, read balances and
// build entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "models/ledger/journal_entry.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

class LedgerCompany {
public:
    LedgerCompany() {
        copy_company_template(dir_ / "ledger.db");
        auto db = db::open_company_database((dir_ / "ledger.db").string());
        EXPECT_TRUE(db) << (db ? "" : db.error().message);
        if (db) db_ = *db;
    }

    db::Database& db() { return *db_; }
    std::shared_ptr<db::Database> shared() { return db_; }

    // Id of the account numbered `number` (0 when none).
    std::int64_t account(const std::string& number) {
        return scalar_int("SELECT id FROM accounts WHERE account_number = '" + number + "'");
    }
    double balance(std::int64_t account_id) {
        auto g = db::lock_connection(*db_);
        auto r = g->query_row("SELECT current_balance FROM accounts WHERE id = ?1",
                              [](db::Stmt& s) { return s.get_double(0); }, account_id);
        return r ? *r : -1e300;
    }
    // The sum of debit minus credit of the account's lines on the books (a
    // draft's left out, as from every figure).
    double line_sum(std::int64_t account_id) {
        auto g = db::lock_connection(*db_);
        auto r = g->query_row(
            "SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM journal_entry_lines WHERE account_id = ?1 "
            "AND " QV_SQL_NOT_DRAFT(journal_entry_id),
            [](db::Stmt& s) { return s.get_double(0); }, account_id);
        return r ? *r : -1e300;
    }
    std::int64_t scalar_int(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? std::int64_t{0} : s.get_int64(0); });
        return r && *r ? **r : 0;
    }
    std::string scalar_text(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? std::string("<null>") : s.get_text(0); });
        return r && *r ? **r : std::string("<no row>");
    }
    void exec(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        auto r = g->exec_batch(sql);
        ASSERT_TRUE(r) << r.error().message;
    }
    void close_through(const std::string& date) {
        exec("UPDATE company_settings SET period_closed_through = '" + date + "' WHERE id = 1");
    }

private:
    TempDir dir_;  // declared first: the file outlives the connection
    std::shared_ptr<db::Database> db_;
};

inline models::JournalEntryLine line(std::int64_t account, double debit, double credit, std::int32_t order = 0) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.line_order = order;
    return l;
}

inline models::JournalEntry entry(std::string number, std::string date, std::vector<models::JournalEntryLine> lines) {
    models::JournalEntry e;
    e.entry_number = std::move(number);
    e.entry_date = std::move(date);
    e.is_posted = true;
    e.lines = std::move(lines);
    return e;
}

}  // namespace qv::test
