// The IIF run of a file some of whose blocks are refused, beside the same
// file with every block matched: 4,000 journal blocks of which half name a
// bank account not matched here ("Petty Cash Box"), refused in three
// orders (alternating, the first half, the second half), and the same
// file with only its last block refused. Each run goes into a company of
// its own, through the dispatch, previewed first (as the import screen
// does) and again without a preview (as another caller may run it); the
// run's time is given beside the matched file's, and the program fails
// when a file with refused blocks takes more than twice as long.
// Usage: bench_iif_refused_blocks_bench [blocks] (default 4000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/import/iif_records.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"

namespace {

namespace fs = std::filesystem;

std::string refused_blocks_file(int blocks, const std::function<bool(int)>& refused) {
    std::string t =
        "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
        "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n";
    for (int b = 0; b < blocks; ++b) {
        const std::string d = std::to_string(1 + b % 12) + "/" + std::to_string(1 + b % 28) + "/2025";
        t += "TRNS\tGENERAL JOURNAL\t" + d + "\t" + (refused(b) ? "Petty Cash Box" : "Checking Account") + "\t\t-40\tJ" +
             std::to_string(b) + "\n";
        t += "SPL\tGENERAL JOURNAL\t" + d + "\tRent Expense\t\t40\n";
        t += "ENDTRNS\n";
    }
    return t;
}

struct RunFigures {
    double seconds = 0;
    std::uint64_t imported = 0;
    std::size_t refused = 0;
};

RunFigures refused_blocks_run(const std::string& name, const std::string& text, bool matched, bool previewed) {
    const fs::path dir = fs::temp_directory_path() / ("quorvane-iif-refused-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    const fs::path data = dir / "quorvane";
    fs::create_directories(data / "companies" / "bench");
    qv::bench::fixture_check(qv::db::save_company_registry(data, {"bench", {{"bench", "Bench", "2026-01-01T00:00:00"}}})
                                 .has_value(),
                             "registry");
    auto db = qv::db::open_company_database((data / "companies" / "bench" / "accounting.db").string());
    qv::bench::fixture_check(db.has_value(), "open");
    std::string options = "{}";
    if (matched) {
        auto g = qv::db::lock_connection(**db);
        auto checking = g->query_row("SELECT id FROM accounts WHERE name = 'Checking Account'",
                                     [](qv::db::Stmt& st) { return st.get_int64(0); });
        qv::bench::fixture_check(checking.has_value(), "the checking account");
        options = "{\"account_map\":{\"Petty Cash Box\":" + std::to_string(*checking) + "}}";
    }
    qv::lib::AppState app;
    app.database = *db;
    const std::string args = "{\"content\":" + qv::json::write(text) + ",\"options\":" + options + "}";
    if (previewed) qv::bench::fixture_check(qv::bench::call_command(app, "preview_iif_import", args).ok, "preview");
    const auto t0 = std::chrono::steady_clock::now();
    auto run = qv::bench::call_command(app, "run_iif_import", args);
    RunFigures out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qv::bench::fixture_check(run.ok, "run");
    const auto result = qv::json::read_text<qv::models::IifImportResult>(run.body);
    qv::bench::fixture_check(result.has_value(), "result");
    out.imported = result->imported;
    out.refused = result->errors.size();
    app.database.reset();
    db->reset();
    fs::remove_all(dir);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 4'000;
    const std::vector<std::pair<const char*, std::function<bool(int)>>> orders = {
        {"alternating", [](int b) { return b % 2 == 1; }},
        {"first-half", [&](int b) { return b < blocks / 2; }},
        {"second-half", [&](int b) { return b >= blocks / 2; }},
        // One refused block after all the others: the batch it loses holds
        // every block before it.
        {"last-one", [&](int b) { return b == blocks - 1; }},
    };
    bool within = true;
    std::printf("%d journal blocks, half (or the last) naming an unmatched bank account\n", blocks);
    for (const bool previewed : {true, false}) {
        std::printf(previewed ? " previewed first, as the import screen does:\n" : " run without a preview:\n");
        for (const auto& [name, refused] : orders) {
            const std::string text = refused_blocks_file(blocks, refused);
            const RunFigures matched = refused_blocks_run(std::string(name) + "-matched", text, true, previewed);
            const RunFigures some = refused_blocks_run(name, text, false, previewed);
            const double ratio = some.seconds / matched.seconds;
            const std::size_t refused_blocks =
                std::string(name) == "last-one" ? 1 : static_cast<std::size_t>(blocks / 2);
            within = within && ratio <= 2.0 && some.refused == refused_blocks;
            std::printf("  %-12s matched %7.3f s (imported %llu)   refused %7.3f s (imported %llu, refused %zu)   "
                        "%.2fx\n",
                        name, matched.seconds, static_cast<unsigned long long>(matched.imported), some.seconds,
                        static_cast<unsigned long long>(some.imported), some.refused, ratio);
        }
    }
    std::printf(within ? "every file with refused blocks within 2x of the same file matched\n"
                       : "a file with refused blocks took more than 2x the same file matched\n");
    return within ? 0 : 1;
}
