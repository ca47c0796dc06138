// The payroll tax tables: seeding the built-in 2026 set on a fresh company;
// reading a 50,000-line bracketed CSV, 50,000-row XLSX and ODS workbooks and
// a 200-page text PDF (all built at run time); and the local tax summary of
// one year over 20,000 paychecks with 3 local taxes each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "services/payroll_tax/default_tax_tables.hpp"
#include "services/payroll_tax/tax_file_readers.hpp"
#include "support/tax_file_fixtures.hpp"
#include "support/bench_fixture.hpp"

namespace {


// Each call makes a new, empty directory, so no two fixtures share files. mkdtemp overwrites the
// trailing XXXXXX in place, which is why it gets the string's own writable buffer and why pattern
// holds the real path by the time it is returned. The caller has to delete the directory.
std::filesystem::path temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    qv::bench::fixture_check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    return pattern;
}

// Returns n + 1 rows, the header first. Numeric cells carry a leading "=", which the workbook
// benchmarks pass on and the CSV one strips. For i = 10 the row is married_filing_jointly, =1000,
// =1100, =10, =0.02. The i % 9 term keeps the last rate digit between 1 and 9, so rates stay
// within 0.01 to 0.09.
std::vector<std::vector<std::string>> bracket_rows(int n) {
    std::vector<std::vector<std::string>> rows{{"filing_status", "min_income", "max_income", "base_tax", "rate"}};
    for (int i = 0; i < n; ++i)
        rows.push_back({i % 2 ? "single" : "married_filing_jointly", "=" + std::to_string(i * 100),
                        "=" + std::to_string(i * 100 + 100), "=" + std::to_string(i), "=0.0" + std::to_string(1 + i % 9)});
    return rows;
}

// Every iteration needs a company that has not been seeded yet, so the directory and database are
// made and removed with the timer paused, leaving only the seeding call and its check on the
// clock.
void BM_SeedBuiltinTables(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto dir = temp_dir();
        auto db = qv::db::open_company_database((dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        state.ResumeTiming();
        qv::bench::fixture_check(qv::payroll_tax::seed_builtin_tax_tables(**db).has_value(), "seed");
        state.PauseTiming();
        // Drops the database handle before the directory holding its file is deleted.
        db->reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    // The counts are literal text, not computed, so a change to the built-in set needs an edit
    // here too.
    state.SetLabel("51 tables, 312 brackets");
}
BENCHMARK(BM_SeedBuiltinTables)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseCsv50k(benchmark::State& state) {
    std::string text = "filing_status,min_income,max_income,base_tax,rate\n";
    for (const auto& row : bracket_rows(50'000)) {
        // The header is already in text, and its cells have no "=" prefix, so substr(1) would cut
        // min_income down to in_income.
        if (row[0] == "filing_status") continue;
        text += row[0];
        // Starts at 1 because the filing status has no prefix to strip. Row i = 1 becomes
        // single,100,200,1,0.02.
        for (std::size_t i = 1; i < row.size(); ++i) text += "," + row[i].substr(1);
        text += "\n";
    }
    for (auto _ : state) {
        auto f = qv::payroll_tax::read_tax_table_csv(text, "CA", 2026);
        // An exact count keeps a reader that drops rows from passing as a faster one.
        qv::bench::fixture_check(f.rows.size() == 50'000, "csv rows");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_ParseCsv50k)->Unit(benchmark::kMillisecond);

void BM_ParseXlsx50k(benchmark::State& state) {
    // Built once, outside the loop, so the cost of writing the workbook is not measured. The sheet
    // has 50,001 rows and the check below expects the header to be left out.
    const auto bytes = qv::test::make_xlsx(bracket_rows(50'000));
    for (auto _ : state) {
        auto f = qv::payroll_tax::read_tax_table_workbook(bytes, "CA", 2026);
        qv::bench::fixture_check(f.rows.size() == 50'000, "xlsx rows");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_ParseXlsx50k)->Unit(benchmark::kMillisecond);

void BM_ParseOds50k(benchmark::State& state) {
    const auto bytes = qv::test::make_ods(bracket_rows(50'000));
    for (auto _ : state) {
        // This is the same call as for XLSX and no format is passed, so the reader has only the
        // bytes to tell the two apart.
        auto f = qv::payroll_tax::read_tax_table_workbook(bytes, "CA", 2026);
        qv::bench::fixture_check(f.rows.size() == 50'000, "ods rows");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_ParseOds50k)->Unit(benchmark::kMillisecond);

void BM_ParsePdf200Pages(benchmark::State& state) {
    std::vector<std::vector<std::string>> pages(200);
    // Makes 8,000 lines whose ranges run on across pages: page 0 ends with $3900 to $4000 and page
    // 1 starts with $4000 to $4100.
    for (int p = 0; p < 200; ++p)
        for (int l = 0; l < 40; ++l)
            pages[p].push_back("Bracket $" + std::to_string(p * 4000 + l * 100) + " to $" +
                               std::to_string(p * 4000 + l * 100 + 100) + " withholding rate 4.5%");
    const auto bytes = qv::test::make_text_pdf(pages);
    for (auto _ : state) {
        auto f = qv::payroll_tax::read_tax_table_pdf(bytes, "CA", 2026);
        qv::bench::fixture_check(!f.rows.empty(), "pdf rows");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_ParsePdf200Pages)->Unit(benchmark::kMillisecond);

void BM_LocalTaxSummary(benchmark::State& state) {
    const auto dir = temp_dir();
    auto db = qv::db::open_company_database((dir / "accounting.db").string());
    qv::bench::fixture_check(db.has_value(), "open");
    {
        // The lock lives only in this block, so it is released before the timed loop uses the
        // database.
        auto g = qv::db::lock_connection(**db);
        // One transaction covers the whole load, and parent rows go in before the rows that refer
        // to them. Item i belongs to run 1 + i % 400, giving 50 items per run, and the final cross
        // join gives every item all three taxes, 60,000 rows in total.
        qv::bench::fixture_check(g->exec_batch(
                   "BEGIN;"
                   "INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'A', 'B', 1);"
                   "INSERT INTO local_tax_definitions (name) VALUES ('City'), ('County'), ('School');"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                   "INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status) "
                   "SELECT i, 'PR-' || i, date('2025-06-01', '+' || i || ' days'), date('2025-06-01', '+' || i || ' days'), "
                   "date('2025-06-01', '+' || i || ' days'), 'processed' FROM n;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                   "INSERT INTO payroll_items (id, pay_run_id, employee_id) SELECT i, 1 + i % 400, 1 FROM n;"
                   "INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, tax_amount) "
                   "SELECT p.id, d.id, 1000, 10 FROM payroll_items p, local_tax_definitions d;"
                   "COMMIT;")
                  .has_value(),
              "fixture");
    }
    for (auto _ : state) {
        // Run i is dated i days after 2025-06-01, so runs 214 to 400 fall in this range: 187 runs,
        // 9,350 items and 28,050 tax rows. The three expected results are one per tax definition.
        auto rows = qv::repo::local_tax_summary(**db, "2026-01-01", "2026-12-31");
        qv::bench::fixture_check(rows.has_value() && rows->size() == 3, "summary");
        benchmark::DoNotOptimize(rows);
    }
    db->reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LocalTaxSummary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
