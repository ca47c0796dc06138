// The ledger book the benchmarks share: a company with a long history built
// with direct bulk inserts in one transaction, in a temporary folder. At
// 300,000 entries it holds 1,000,000 journal lines (3.33 an entry) over 200
// accounts and ten years of dates; smaller books keep the same shape.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "bench_fixture.hpp"
#include "bench_statistics.hpp"

namespace qv::bench {

inline constexpr int kMillionLineEntries = 300'000;
inline constexpr int kBenchAccounts = 200;

struct LedgerFixture {
    std::filesystem::path dir;  // the company folder (holds accounting.db)
    qv::lib::AppState state;    // database, company folder and data root set
    std::vector<std::int64_t> accounts;
    std::int64_t entries = 0;
    std::int64_t lines = 0;

    ~LedgerFixture() {
        // QV_BENCH_KEEP=1 keeps the company file for looking at query plans.
        state.database.reset();
        if (std::getenv("QV_BENCH_KEEP")) {
            std::fprintf(stderr, "fixture kept in %s\n", dir.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The date of entry `entry`: 2015-01-01 .. 2024-12-28 (10 years of 12 months of 28 days).
inline std::string fixture_date(int entry) {
    const int day_index = entry % (10 * 12 * 28);
    const int year = 2015 + day_index / (12 * 28);
    const int month = 1 + (day_index / 28) % 12;
    const int day = 1 + day_index % 28;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

// A new company of `entries` balanced entries in a folder named after `tag`.
inline std::unique_ptr<LedgerFixture> build_ledger_fixture(int entries, const std::string& tag) {
    auto fx = std::make_unique<LedgerFixture>();
    fx->dir = std::filesystem::temp_directory_path() / ("quorvane-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fx->dir);
    auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
    fixture_check(db.has_value(), "open");
    fx->state.database = *db;
    fx->state.active_dir = qv::lib::ActiveCompanyDir{fx->dir};
    fx->state.data_root = qv::lib::DataRoot{fx->dir.parent_path()};
    auto g = qv::db::lock_connection(**db);
    auto& c = g.conn();
    fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    auto have = c.query_row("SELECT COUNT(*) FROM accounts", [](qv::db::Stmt& s) { return s.get_int64(0); });
    fixture_check(have.has_value(), "count accounts");
    for (int i = static_cast<int>(*have); i < kBenchAccounts; ++i)
        fixture_check(c.execute("INSERT INTO accounts (account_number, name, account_type_id) VALUES (?1, ?2, ?3)",
                                "8" + std::to_string(1000 + i), "Bench account " + std::to_string(i), 1 + i % 16)
                          .has_value(),
                      "account");
    auto ids = c.query_all("SELECT id FROM accounts ORDER BY id", [](qv::db::Stmt& s) { return s.get_int64(0); });
    fixture_check(ids.has_value(), "account ids");
    fx->accounts = *ids;
    std::mt19937 rng(7);
    for (int e = 0; e < entries; ++e) {
        fixture_check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) "
                                "VALUES (?1, ?2, ?3, 1)",
                                "B-" + std::to_string(e), fixture_date(e), "Bench entry")
                          .has_value(),
                      "entry");
        const std::int64_t entry_id = c.last_insert_rowid();
        const int n = (e % 3 == 0) ? 4 : 3;  // 3.33 lines an entry on average
        const double amount = 10.0 + static_cast<double>(rng() % 100000) / 100.0;
        for (int l = 0; l < n; ++l) {
            const auto account = fx->accounts[rng() % fx->accounts.size()];
            const double debit = l == 0 ? amount : 0.0;
            const double credit = l == 0 ? 0.0 : (l == n - 1 ? amount - (n - 2) * 1.0 : 1.0);
            fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, "
                                    "debit_amount, credit_amount, line_order) VALUES (?1, ?2, NULL, ?3, ?4, ?5)",
                                    entry_id, account, debit, credit, l + 1)
                              .has_value(),
                          "line");
            ++fx->lines;
        }
    }
    fx->entries = entries;
    fixture_check(c.exec_batch("UPDATE accounts SET current_balance = COALESCE((SELECT SUM(debit_amount - "
                               "credit_amount) FROM journal_entry_lines WHERE account_id = accounts.id), 0)")
                      .has_value(),
                  "balances");
    fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
    fixture_check(c.exec_batch("ANALYZE").has_value(), "analyze");
    statistics_if_asked(**db);
    return fx;
}

}  // namespace qv::bench
