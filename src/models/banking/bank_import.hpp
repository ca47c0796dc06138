// The summary of one statement import. Written only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/banking/bank_rule.hpp"

namespace qv::models {

// total_transactions = imported + duplicates_skipped + errors. An import
// either stores every new row or none, so `errors` is empty on success; the
// field stays for callers that read it. `rules` is the pass run after the
// import (a pass that stopped leaves its error as the one `failed` line).
struct BankImportResult {
    std::int64_t total_transactions = 0;
    std::int64_t imported = 0;
    std::int64_t duplicates_skipped = 0;
    std::vector<std::string> errors;
    std::string batch_id;  // 36-character version-4 UUID, one per import
    BankRuleApplyResult rules;
};
QV_JSON_RECORD_DECLARE(BankImportResult);

}  // namespace qv::models
