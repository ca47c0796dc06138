/*
 * Turns a parsed file or an import's outcome into the text the program prints. dry_run_report
 * sorts the parsed documents into ready and blocked, and both dry-run writers render that one
 * summary; the import writers work straight from the outcome. The JSON forms are written from the
 * record descriptions below.
 */
#include "cli/cli_reports.hpp"

#include "json/json.hpp"
#include "json/record.hpp"
#include "util/unicode_space.hpp"

namespace qv::cli {

// The import report's JSON keys, alphabetical.
struct ImportReportJson {
    std::vector<std::string> errors;
    std::uint64_t failed = 0;
    std::uint64_t imported = 0;
    std::uint64_t skipped = 0;
    std::vector<std::string> warnings;
};

QV_JSON_RECORD_DECLARE(DryRunReport);
QV_JSON_RECORD(DryRunReport, field("blocked", &Self::blocked), field("dry_run", &Self::dry_run),
               field("ready", &Self::ready, count), field("total_rows", &Self::total_rows, count));
QV_JSON_RECORD_DECLARE(ImportReportJson);
QV_JSON_RECORD(ImportReportJson, field("errors", &Self::errors), field("failed", &Self::failed, count),
               field("imported", &Self::imported, count), field("skipped", &Self::skipped, count),
               field("warnings", &Self::warnings));

DryRunReport dry_run_report(const models::GroupedParse& parse) {
    DryRunReport r;
    r.total_rows = parse.total_rows;
    for (const auto& doc : parse.documents) {
        // A single problem blocks a document. Ready and blocked together count documents, while
        // total_rows comes from the parse: 3 documents may stem from 10 rows.
        if (doc.problems.empty()) {
            ++r.ready;
            continue;
        }
        // A document number made only of spaces counts as empty, and the group key then names the
        // document.
        const std::string label =
            util::trim_unicode_space(doc.document_number).empty() ? doc.group_key : doc.document_number;
        std::string line = label + " (line " + std::to_string(doc.first_line) + "): ";
        for (std::size_t i = 0; i < doc.problems.size(); ++i) line += (i ? "; " : "") + doc.problems[i];
        r.blocked.push_back(std::move(line));
    }
    return r;
}

std::string dry_run_prose(const DryRunReport& report) {
    std::string out = "Dry run \xE2\x80\x94 nothing was written.\n  " + std::to_string(report.ready) +
                      " document(s) ready to import from " + std::to_string(report.total_rows) + " row(s).\n";
    for (const auto& b : report.blocked) out += "  blocked  " + b + "\n";
    return out;
}

std::string dry_run_json(const DryRunReport& report) { return json::write(report) + "\n"; }

std::string import_prose(const models::GroupedImportOutcome& outcome) {
    std::string out = "Imported " + std::to_string(outcome.imported) + ", skipped " +
                      std::to_string(outcome.skipped) + " already imported, " + std::to_string(outcome.failed) +
                      " failed.\n";
    for (const auto& e : outcome.errors) out += "  " + e + "\n";
    for (const auto& w : outcome.warnings) out += "  Check: " + w + "\n";
    return out;
}

std::string import_json(const models::GroupedImportOutcome& outcome) {
    // The struct is filled by position, and its three counts share one type: a changed member
    // order would still compile but put numbers under the wrong keys.
    return json::write(ImportReportJson{outcome.errors, outcome.failed, outcome.imported, outcome.skipped,
                                        outcome.warnings}) +
           "\n";
}

}  // namespace qv::cli
