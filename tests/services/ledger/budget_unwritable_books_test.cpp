// Budgets on books opened read-only: every reader (the budget, the list, the
// items, the budget with its items, the budget-versus-actual report and the
// reached alerts) answers the ledger's figures, the same as on writable
// books, however stale the stored figures are, and the file is left byte for
// byte. An asked-for refresh is refused in the read-only words.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "db/connection.hpp"
#include "db/open_check.hpp"
#include "models/ledger/budget.hpp"
#include "services/ledger/budget_actuals.hpp"
#include "services/ledger/budget_alerts.hpp"
#include "services/ledger/budgets.hpp"
#include "support/backup_files.hpp"
#include "support/budget_books.hpp"
#include "support/temp_dir.hpp"

namespace qv::ledger {
namespace {

namespace fs = std::filesystem;

std::string money(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

template <class T>
std::string failed(const Result<T>& r) {
    return "failed: " + format_app_error(r.error());
}

// What every budget reader answers for one budget, one reader a line.
std::string reader_figures(db::Database& db, std::int64_t budget_id) {
    std::string out;
    auto b = load_budget(db, budget_id);
    out += "budget " + (b ? money(b->total_budgeted) + " " + money(b->total_spent) : failed(b)) + "\n";
    auto list = list_budgets(db, models::BudgetFilter{});
    out += "list";
    if (!list) out += " " + failed(list);
    else
        for (const auto& r : *list)
            out += " " + money(r.total_budgeted) + " " + money(r.total_spent) + " net " + money(r.net_budgeted) +
                   " " + money(r.net_actual) + " " + money(r.variance) + " " + money(r.variance_percent) + "%";
    out += "\nitems";
    auto items = list_budget_items(db, budget_id);
    if (!items) out += " " + failed(items);
    else
        for (const auto& i : *items) out += " " + money(i.actual_amount) + "/" + money(i.variance);
    out += "\nwith items";
    auto with = load_budget_with_items(db, budget_id);
    if (!with) out += " " + failed(with);
    else {
        out += " " + money(with->budget.total_budgeted) + " " + money(with->budget.total_spent);
        for (const auto& i : with->items) out += " " + money(i.actual_amount) + "/" + money(i.variance);
    }
    out += "\nreport";
    auto report = budget_vs_actual(db, budget_id);
    if (!report) out += " " + failed(report);
    else {
        out += " " + money(report->total_actual) + " " + money(report->total_variance) + " " +
               money(report->total_variance_percent) + "%";
        for (const auto& l : report->items)
            out += " " + l.account_number + ":" + money(l.actual_amount) + "/" + money(l.variance) +
                   (l.is_over_budget ? "!" : "");
    }
    out += "\nalerts";
    auto alerts = list_triggered_budget_alerts(db);
    if (!alerts) out += " " + failed(alerts);
    else
        for (const auto& a : *alerts)
            out += " " + money(a.actual_amount) + "/" + money(a.budgeted_amount) + "=" + money(a.current_percent) + "%";
    return out + "\n";
}

// The ledger after the entries below: 4000 took in 8000.00 (budget 10000),
// 6200 spent 2500 + 750 (budget 3000), 6300 nothing (budget 1200); the
// drafts count for nothing. Totals over the spending lines: 4200 / 3250, on
// the budget and its list row alike; the report and the row's net figures net
// income against spending: 5800 planned, 4750 actual.
constexpr const char* kLedgerFigures =
    "budget 4200.00 3250.00\n"
    "list 4200.00 3250.00 net 5800.00 4750.00 -1050.00 -18.10%\n"
    "items 8000.00/-2000.00 3250.00/-250.00 0.00/1200.00\n"
    "with items 4200.00 3250.00 8000.00/-2000.00 3250.00/-250.00 0.00/1200.00\n"
    "report 4750.00 -1050.00 -18.10% 4000:8000.00/-2000.00! 6200:3250.00/-250.00! 6300:0.00/1200.00\n"
    "alerts 3250.00/4200.00=77.38% 3250.00/3000.00=108.33%\n";

// Every entry below `dir` with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = test::read_bytes(e.path());
    return out;
}

struct StaleCase {
    const char* name;
    std::function<void(test::BudgetBooks&, std::int64_t budget_id)> make_stale;
};

TEST(BudgetOnUnwritableBooks, EveryReaderAnswersTheLedgersFiguresAndNothingIsWritten) {
    const StaleCase cases[] = {
        {"entries posted since the figures were stored", [](test::BudgetBooks&, std::int64_t) {}},
        {"stored actuals and variances overwritten",
         [](test::BudgetBooks& books, std::int64_t) {
             books.exec("UPDATE budget_items SET actual_amount = 0, variance = 0");
         }},
        {"stored totals overwritten",
         [](test::BudgetBooks& books, std::int64_t id) {
             books.exec("UPDATE budgets SET total_budgeted = 1, total_spent = 9999999.99 WHERE id = " +
                        std::to_string(id));
         }},
        {"every stored figure current", [](test::BudgetBooks& books, std::int64_t id) {
             ASSERT_TRUE(recompute_budget_actuals(books.db(), id));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::BudgetBooks books;
        const std::int64_t id = books.budget("Operating plan");
        books.item(id, books.revenue(), 10000, 8000);
        const std::int64_t rent = books.item(id, books.expense(), 3000, 2500);
        books.item(id, books.account("6300"), 1200, 0);
        books.exec("INSERT INTO budget_alerts (budget_id, budget_item_id, alert_type, threshold_percent, is_enabled) "
                   "VALUES (" + std::to_string(id) + ", NULL, 'warning', 75, 1), (" + std::to_string(id) + ", " +
                   std::to_string(rent) + ", 'exceeded', 100, 1)");
        books.post("2026-03-01", books.expense(), 750, 0);
        books.post("2026-03-02", books.expense(), 999, 0, false);
        c.make_stale(books, id);

        // The same books as a file this program may only read.
        books.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const std::string source = books.scalar_text("SELECT file FROM pragma_database_list WHERE name = 'main'");
        test::TempDir dir;
        const fs::path file = dir.path() / "accounting.db";
        fs::copy_file(source, file);
        ::chmod(file.c_str(), 0444);
        const auto before = contents(dir.path());
        {
            auto ro = db::open_read_only_company_database(file, db::WriteAccess::FileReadOnly);
            ASSERT_TRUE(ro) << ro.error().message;
            EXPECT_EQ(reader_figures(**ro, id), kLedgerFigures);
            auto refresh = recompute_budget_actuals(**ro, id);
            if (std::string(c.name) == "every stored figure current") {
                EXPECT_TRUE(refresh);
            } else {
                ASSERT_FALSE(refresh);
                EXPECT_NE(format_app_error(refresh.error()).find("can be read but not changed"), std::string::npos)
                    << format_app_error(refresh.error());
            }
            EXPECT_EQ(reader_figures(**ro, id), kLedgerFigures);
        }
        EXPECT_TRUE(contents(dir.path()) == before) << "the read-only file or its folder changed";

        // Writable books answer the same figures (and store them).
        EXPECT_EQ(reader_figures(books.db(), id), kLedgerFigures);
        EXPECT_EQ(money(books.real("SELECT total_spent FROM budgets WHERE id = " + std::to_string(id))), "3250.00");
    }
}

}  // namespace
}  // namespace qv::ledger
