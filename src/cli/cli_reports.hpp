// The import program's reports: the dry run and the import, in prose or as
// one compact JSON line whose keys are in alphabetical order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/import/grouped_import.hpp"

namespace qv::cli {

struct DryRunReport {
    std::vector<std::string> blocked;  // "{label} (line {n}): {problems joined by "; "}"
    bool dry_run = true;
    std::uint64_t ready = 0;
    std::uint64_t total_rows = 0;
};

DryRunReport dry_run_report(const models::GroupedParse& parse);
std::string dry_run_prose(const DryRunReport& report);
std::string dry_run_json(const DryRunReport& report);
std::string import_prose(const models::GroupedImportOutcome& outcome);
std::string import_json(const models::GroupedImportOutcome& outcome);

}  // namespace qv::cli
