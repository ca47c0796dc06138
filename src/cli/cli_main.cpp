/*
 * Runs the command named by the first argument and turns its outcome into an exit status. A
 * command returns either a status or an error text, which cli_main prints after "error: " before
 * answering 1. An import goes through its arguments, the file, the company, the saved mapping and
 * the header columns in that order, and each step can end the run before a document is parsed.
 * Only then does it part into a dry run or the real import, which runs under a stop guard and
 * reports a signal itself.
 */
#include "cli/cli_main.hpp"

#include <algorithm>
#include <expected>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/cli_company.hpp"
#include "cli/cli_reports.hpp"
#include "cli/import_stop.hpp"
#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "lib/stop_signals.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/import/csv_text.hpp"
#include "services/import/grouped_import.hpp"
#include "services/import/import_profiles.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace qv::cli {

const char* const kUsageText =
    "quorvane-cli \xE2\x80\x94 import data into Quorvane from another system\n"
    "\n"
    "USAGE:\n"
    "    quorvane-cli import --profile <name> --file <path> [options]\n"
    "    quorvane-cli profiles\n"
    "    quorvane-cli companies\n"
    "\n"
    "IMPORT OPTIONS:\n"
    "    --profile <name>   Saved import mapping to use (see `profiles`)\n"
    "    --file <path>      The file to import\n"
    "    --company <id>     Company to import into (see `companies`).\n"
    "                       Defaults to the one currently open in the app.\n"
    "    --dry-run          Report what would be imported, and change nothing\n"
    "    --json             Print the result as JSON instead of prose\n"
    "\n"
    "EXIT CODES:\n"
    "    0  everything imported, or there was nothing new to import\n"
    "    1  could not run (bad arguments, unknown profile, unreadable file)\n"
    "    2  ran, but one or more documents could not be imported\n"
    "    128+n  stopped by signal n (SIGTERM 15, SIGINT 2, SIGHUP 1): what the\n"
    "       import was writing then was rolled back; run it again to finish\n";

namespace {

using CliOutcome = std::expected<int, std::string>;

// The value after the first exact occurrence of `name` after the command;
// none when the name is absent or the last argument.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view name) {
    // Starts at 1 because args[0] is the command. The next argument is taken as the value whatever
    // it looks like: in `--file --json` the value is "--json".
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == name) return i + 1 < args.size() ? std::optional<std::string>(args[i + 1]) : std::nullopt;
    return std::nullopt;
}

bool has_flag(const std::vector<std::string>& args, std::string_view name) {
    // Stepping past the command needs a non-empty list, which cli_main has made sure of before it
    // calls run_import.
    return std::find(args.begin() + 1, args.end(), name) != args.end();
}

// Folds only A to Z; other bytes, accented UTF-8 letters among them, must match exactly. The
// length test keeps the index inside both texts.
bool cli_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::expected<std::string, std::string> read_import_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec(errno, std::generic_category());
        return std::unexpected("could not read " + path + ": " + ec.message());
    }
    std::ostringstream buf;
    // An empty file sets the fail bit of buf, not of in, so it gives an empty text here and is not
    // refused as unreadable.
    buf << in.rdbuf();
    if (in.bad()) return std::unexpected("could not read " + path + ": the file could not be read to its end");
    std::string text = std::move(buf).str();
    // The whole text is checked at once, so one malformed byte anywhere refuses the file before a
    // company is opened.
    if (auto bad = util::utf8_error(text)) return std::unexpected("could not read " + path + ": " + *bad);
    return text;
}

// The header row as the import reads it (mark removed, quotes honoured).
std::vector<std::string> header_columns(std::string_view text) {
    imports::TextLines lines = imports::split_text_lines(imports::strip_byte_order_mark(text));
    const auto first = lines.next();
    // A text without a first line gives no columns, so the mapping is then checked against an
    // empty header.
    if (!first) return {};
    return imports::split_csv_line(*first);
}

CliOutcome run_import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto profile_name = option_value(args, "--profile");
    if (!profile_name) return std::unexpected("--profile is required. Run `quorvane-cli profiles` to list them.");
    const auto file = option_value(args, "--file");
    if (!file) return std::unexpected("--file is required.");
    const bool json = has_flag(args, "--json");
    const bool dry_run = has_flag(args, "--dry-run");
    // Read before the company is opened, so a wrong path ends the run without taking a hold on the
    // books.
    auto text = read_import_file(*file);
    if (!text) return std::unexpected(text.error());
    auto db = open_cli_company_database(option_value(args, "--company"));
    if (!db) return std::unexpected(db.error());
    auto profiles = imports::load_import_profiles(**db);
    if (!profiles) return std::unexpected("could not read the saved mappings: " + format_app_error(profiles.error()));
    // Only the typed name is trimmed, and case is ignored for ASCII letters: " orders " finds a
    // mapping saved as "Orders". The first match wins, and the error below quotes the name as it
    // was typed.
    const std::string_view wanted = util::trim_unicode_space(*profile_name);
    const auto chosen = std::find_if(profiles->begin(), profiles->end(),
                                     [&](const models::ImportProfile& p) { return cli_iequal(p.name, wanted); });
    if (chosen == profiles->end())
        return std::unexpected("no saved mapping called " + quoted_text(*profile_name) +
                               ". Run `quorvane-cli profiles` to list them.");
    // Checked ahead of the dry-run branch, so a dry run refuses a file that lacks a column just as
    // an import does.
    const auto missing = imports::profile_spec_columns(chosen->spec, header_columns(*text));
    if (!missing.empty()) {
        std::string list;
        for (std::size_t i = 0; i < missing.size(); ++i) list += (i ? ", " : "") + missing[i];
        return std::unexpected(*file + " is missing " + std::to_string(missing.size()) + " column(s) the mapping " +
                               quoted_text(chosen->name) + " expects: " + list + ". Nothing was imported.");
    }
    // The dry run parses the file and returns before the import is called. One blocked document is
    // enough for status 2, even beside ten that are ready.
    if (dry_run) {
        auto parse = imports::parse_grouped_file(*text, chosen->spec);
        if (!parse) return std::unexpected("could not read the file: " + format_app_error(parse.error()));
        const DryRunReport report = dry_run_report(*parse);
        out << (json ? dry_run_json(report) : dry_run_prose(report));
        return report.blocked.empty() ? 0 : 2;
    }
    // Must be made before the import starts and outlive the signal() call below. It lives until
    // the function returns, so its hooks cover touch_import_profile as well.
    const ImportStopGuard stop(**db);
    // The lambda bounds the life of `source`: it ends when the import returns, before the mapping
    // is touched.
    auto outcome = [&] {
        // The trail says the records came from this program.
        const ledger::ImportSource source(ledger::kSourceCommandLineImport);
        return imports::import_grouped_documents(**db, *text, chosen->spec);
    }();
    // Asked before the outcome is examined, since a stopped run may come back either as an error
    // or as a report of what it had saved. SIGINT, signal 2, gives status 130.
    if (const int signo = stop.signal()) {
        err << "error: the import was stopped by " << lib::stop_signal_name(signo)
            << ". What it was writing when the signal came was rolled back";
        // The number of saved documents is known only when the import returned a report; after an
        // error the sentence is left out.
        if (outcome && outcome->imported > 0)
            err << "; the " << outcome->imported << " document(s) it had saved before then are kept";
        err << ". Run the same import again to bring in the rest: documents already imported are skipped.\n";
        return 128 + signo;
    }
    if (!outcome) return std::unexpected("import failed: " + format_app_error(outcome.error()));
    // The result is dropped, so a failure here changes neither the report nor the status of an
    // import that is already done.
    if (chosen->id) (void)imports::touch_import_profile(**db, *chosen->id);
    out << (json ? import_json(*outcome) : import_prose(*outcome));
    // Skipped documents do not count against the run: 0 imported and 6 skipped gives 0, while 5
    // imported and 1 failed gives 2.
    return outcome->failed > 0 ? 2 : 0;
}

// Lists the mappings of the active company; a --company argument is not looked at. The company is
// opened through the same checks and hold as for an import, so the list is refused while the books
// are held elsewhere.
CliOutcome run_profiles(std::ostream& out) {
    auto db = open_cli_company_database(std::nullopt);
    if (!db) return std::unexpected(db.error());
    auto profiles = imports::load_import_profiles(**db);
    if (!profiles) return std::unexpected("could not read the saved mappings: " + format_app_error(profiles.error()));
    if (profiles->empty()) out << "No saved import mappings. Create one on the Import Orders screen.\n";
    for (const auto& p : *profiles) out << p.name << "\n";
    return 0;
}

// Reads the registry alone and opens no company, so no hold is needed. The active company is
// marked with "*", the others with a space that keeps the ids in line.
CliOutcome run_companies(std::ostream& out) {
    const auto registry = db::load_company_registry(db::resolve_data_dir());
    if (!registry) return std::unexpected("no companies yet \xE2\x80\x94 open Quorvane once to create one.");
    for (const auto& c : registry->companies)
        out << (c.id == registry->active_id ? "*" : " ") << " " << c.id << "  " << c.name << "\n";
    return 0;
}

}  // namespace

int cli_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The empty test must come first, because args[0] does not exist in an empty list.
    if (args.empty() || args[0] == "help" || args[0] == "-h" || args[0] == "--help") {
        out << kUsageText << "\n";
        return 0;
    }
    const std::string& command = args[0];
    CliOutcome outcome;
    if (command == "import") outcome = run_import(args, out, err);
    else if (command == "profiles") outcome = run_profiles(out);
    else if (command == "companies") outcome = run_companies(out);
    else outcome = std::unexpected("unknown command " + quoted_text(command) + "\n\n" + kUsageText);
    if (outcome) return *outcome;
    err << "error: " << outcome.error() << "\n";
    return 1;
}

}  // namespace qv::cli
