// The accountant round trip on the shared 1,000,000-line ledger book: the copy
// export with its steps timed one by one (VACUUM INTO, strip and compaction on
// the copy's own connection, key derivation, sealing, write), the copy's size
// and the process's peak memory; peek_accountant_copy; open_accountant_copy up
// to the restart request. Then a copy holding 500 accountant entries of 4
// lines each: export_accountant_changes, preview_accountant_changes and
// import_accountant_changes against the 1,000,000-line books. One run each:
// these are long, single operations.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/restart.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/accountant/container.hpp"
#include "services/accountant/file_io.hpp"
#include "services/ledger/posting.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Goes into the JSON in path_args without escaping, so it must hold no quote or backslash. The
// copy is sealed and opened again with this same text.
constexpr const char* kBenchPass = "bench-passphrase-long-enough";

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
double mib(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
// ru_maxrss is taken as KiB, as Linux reports it. It is the process's high-water mark and never
// falls, so each figure also covers everything that ran before it.
double peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Ends the whole run on a failed command, since each later step works on what the earlier ones
// left.
qv::lib::CommandReply must(qv::lib::AppState& state, const std::string& name, const std::string& args) {
    auto r = qv::bench::call_command(state, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), r.body.c_str());
        std::exit(1);
    }
    return r;
}

std::string path_args(const fs::path& p, bool with_pass = true) {
    // json::write supplies the quotes and escaping of the path: /tmp/a gives {"path":"/tmp/a"}
    // without the passphrase, and a second member "passphrase" with it.
    std::string a = R"({"path":)" + qv::json::write(p.string());
    if (with_pass) a += std::string(R"(,"passphrase":")") + kBenchPass + "\"";
    return a + "}";
}

}  // namespace

int main() {
    // open_accountant_copy ends by asking for a restart; the empty handler lets this process carry
    // on and measure the rest. It has to be set before that call.
    qv::lib::set_restart_handler([] {});
    const auto built = Clock::now();
    auto fx = qv::bench::build_ledger_fixture(qv::bench::kMillionLineEntries, "accountant-bench");
    auto& db = *fx->state.database;
    {
        // Moves the write-ahead log into accounting.db, so that the file size printed below counts
        // the whole book. The inner scope gives the connection back before the next step locks it.
        auto g = qv::db::lock_connection(db);
        (void)g->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::printf("== %lld lines in %lld entries (fixture built in %.1f s), database %.1f MiB, peak %.0f MiB\n",
                static_cast<long long>(fx->lines), static_cast<long long>(fx->entries), ms_since(built) / 1000.0,
                mib(fs::file_size(fx->dir / "accounting.db")), peak_mib());

    // The export's steps one by one.
    const fs::path staging = fx->dir / "steps.staging";
    auto t = Clock::now();
    {
        auto g = qv::db::lock_connection(db);
        // VACUUM INTO refuses a target that already holds data, and the path stands inside an SQL
        // literal, so it must contain no single quote.
        if (!g->exec_batch("VACUUM INTO '" + staging.string() + "'")) std::exit(1);
    }
    std::printf("  VACUUM INTO            %8.0f ms\n", ms_since(t));
    t = Clock::now();
    {
        // The deletions run on the staging file, never on the books. The strip figure includes
        // this open, as the clock was started before it.
        auto c = qv::db::Connection::open(staging.string(), qv::db::Connection::default_flags());
        if (!c || !(*c)->exec_batch("DELETE FROM users; UPDATE employees SET ssn_encrypted = NULL")) std::exit(1);
        std::printf("  strip                  %8.0f ms\n", ms_since(t));
        t = Clock::now();
        // Deleted rows can linger in free pages until VACUUM rebuilds the file. Without a
        // write-ahead log the one file holds everything, which the plain read below depends on.
        if (!(*c)->exec_batch("PRAGMA journal_mode = DELETE; VACUUM;")) std::exit(1);
        std::printf("  VACUUM of the copy     %8.0f ms\n", ms_since(t));
    }
    // Reading the file back falls between two timers and is in no figure.
    auto bytes = qv::accountant::read_whole_file(staging);
    t = Clock::now();
    (void)qv::accountant::derive_passphrase_key(kBenchPass, std::string(16, 'a'));
    std::printf("  key derivation         %8.0f ms\n", ms_since(t));
    t = Clock::now();
    // Takes the passphrase, not the key derived above, so this time includes a derivation of its
    // own: with 200 ms for the key and 350 ms here, about 150 ms is the sealing itself.
    auto sealed = qv::accountant::write_copy_container({1, "Bench", "2026-01-01 00:00", 155, "2.2.3"}, *bytes, kBenchPass);
    std::printf("  sealing (with key)     %8.0f ms\n", ms_since(t));
    t = Clock::now();
    (void)qv::accountant::write_through_partial(fx->dir / "steps.quoraccountant", ".quoraccountant", *sealed);
    std::printf("  write                  %8.0f ms\n", ms_since(t));
    // clear() keeps the capacity; shrink_to_fit() asks for the memory back, so that the export
    // does not run on top of two buffers the size of the copy.
    bytes->clear();
    bytes->shrink_to_fit();
    sealed->clear();
    sealed->shrink_to_fit();
    fs::remove(staging);
    fs::remove(fx->dir / "steps.quoraccountant");

    const fs::path copy_file = fx->dir.parent_path() / "bench.quoraccountant";
    // Already includes the single steps above. An equal peak after the export means it needed no
    // more than they did, not that it needed nothing.
    const double before_peak = peak_mib();
    t = Clock::now();
    must(fx->state, "export_accountant_copy", path_args(copy_file));
    std::printf("export_accountant_copy   %8.0f ms, copy %.1f MiB, peak %.0f MiB (before %.0f)\n", ms_since(t),
                mib(fs::file_size(copy_file)), peak_mib(), before_peak);
    t = Clock::now();
    must(fx->state, "peek_accountant_copy", path_args(copy_file, false));
    std::printf("peek_accountant_copy     %8.0f ms\n", ms_since(t));

    // A second data root with its own company and AppState plays the accountant's side, so the
    // copy is opened there and not among the books it came from.
    const fs::path root = fx->dir.parent_path() / "accountant-root";
    auto own = qv::db::open_active_company_dir(root);
    if (!own) std::exit(1);
    auto own_db = qv::db::open_company_database((*own / "accounting.db").string());
    if (!own_db) std::exit(1);
    qv::lib::AppState accountant;
    accountant.database = *own_db;
    accountant.active_dir = qv::lib::ActiveCompanyDir{*own};
    accountant.data_root = qv::lib::DataRoot{root};
    t = Clock::now();
    must(accountant, "open_accountant_copy", path_args(copy_file));
    std::printf("open_accountant_copy     %8.0f ms (decryption, write, integrity check, schema comparison)\n",
                ms_since(t));

    // 500 entries of 4 lines made in the copy.
    auto registry = qv::db::load_company_registry(root);
    // The registry's active company is now the opened copy. No restart has loaded it, so its
    // database is opened by hand here.
    auto copy = qv::db::open_company_database(
        (qv::db::company_dir(root, registry->active_id) / "accounting.db").string());
    if (!copy) std::exit(1);
    for (int i = 0; i < 500; ++i) {
        qv::models::JournalEntry e;
        e.entry_number = "AJE-" + std::to_string(i);
        e.entry_date = "2025-06-30";
        e.description = "Adjustment " + std::to_string(i);
        e.source_type = "accountant";
        e.is_posted = true;
        e.is_adjusting = true;
        for (int k = 0; k < 4; ++k) {
            qv::models::JournalEntryLine l;
            // Entry 0 takes accounts 0, 7, 14 and 21, wrapping at the end of the list. Even lines
            // are debits and odd ones credits of the same amount, so each entry balances: entry 3
            // has 13 + 13 on both sides.
            l.account_id = fx->accounts[(i + k * 7) % fx->accounts.size()];
            (k % 2 == 0 ? l.debit_amount : l.credit_amount) = 10.0 + i;
            l.line_order = k;
            e.lines.push_back(l);
        }
        if (!qv::ledger::post_new_journal_entry(**copy, e)) std::exit(1);
    }
    qv::lib::AppState copy_state;
    copy_state.database = *copy;
    const fs::path changes = fx->dir.parent_path() / "bench.quorchanges";
    t = Clock::now();
    must(copy_state, "export_accountant_changes", path_args(changes));
    std::printf("export_accountant_changes%8.0f ms (500 entries, 2000 lines, %.1f KiB)\n", ms_since(t),
                static_cast<double>(fs::file_size(changes)) / 1024.0);
    t = Clock::now();
    // Runs against the original books, and before the import, while they do not yet hold the 500
    // entries.
    must(fx->state, "preview_accountant_changes", path_args(changes));
    std::printf("preview_accountant_changes%7.0f ms\n", ms_since(t));
    t = Clock::now();
    must(fx->state, "import_accountant_changes", path_args(changes));
    std::printf("import_accountant_changes%8.0f ms\n", ms_since(t));
    copy->reset();
    std::error_code ec;
    // These three lie beside the fixture's folder, not in it, so they are removed by name. With ec
    // a failed removal neither throws nor changes the exit code.
    fs::remove_all(root, ec);
    fs::remove(copy_file, ec);
    fs::remove(changes, ec);
    return 0;
}
