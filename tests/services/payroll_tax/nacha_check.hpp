// An independent reader of ACH (NACHA) files for the tests: checks the record
// layout field by field and the control totals against the entries, without
// using the writer's code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

struct NachaEntry {
    std::string code, routing8, check_digit, account, receiver_id, name, trace;
    std::int64_t amount = 0;
};

struct NachaFile {
    std::vector<std::string> problems;  // empty: the file is sound
    std::vector<std::string> lines;
    std::string service_class, origin_field, modifier, company_name, company_id, descriptive_date, effective_date;
    std::vector<NachaEntry> entries;
    std::int64_t debit_total = 0, credit_total = 0;
};

// Reads `text` and lists every way it breaks the format.
NachaFile check_nacha(std::string_view text);

}  // namespace qv::test
