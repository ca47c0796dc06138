// A company file for the column-mapped import's tests: files are written as
// a list of target fields (the header, mapped column by column in that
// order) and the data lines after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/import/column_mapping.hpp"
#include "models/import/import_result.hpp"
#include "services/import/mapped_import.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

// Column i mapped to fields[i]; the header repeats the field names.
inline std::vector<models::ColumnMapping> mapped_columns(const std::vector<std::string>& fields) {
    std::vector<models::ColumnMapping> out;
    for (std::size_t i = 0; i < fields.size(); ++i) out.push_back({i, fields[i], fields[i]});
    return out;
}

inline std::string mapped_file(const std::vector<std::string>& fields, const std::string& rows) {
    std::string header;
    for (std::size_t i = 0; i < fields.size(); ++i) header += (i ? "," : "") + fields[i];
    return header + "\n" + rows;
}

class MappedImportCompany : public LedgerCompany {
public:
    Result<models::ImportResult> import(const std::string& kind, const std::vector<std::string>& fields,
                                        const std::string& rows) {
        return imports::import_mapped_rows(db(), kind, mapped_file(fields, rows), mapped_columns(fields));
    }
    // The import that must succeed.
    models::ImportResult imported(const std::string& kind, const std::vector<std::string>& fields,
                                  const std::string& rows) {
        auto r = import(kind, fields, rows);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::ImportResult{};
    }
    // The display text of the refusal of an import that must fail.
    std::string refused(const std::string& kind, const std::vector<std::string>& fields, const std::string& rows) {
        auto r = import(kind, fields, rows);
        EXPECT_FALSE(r) << kind << " import was expected to be refused";
        return r ? std::string() : format_app_error(r.error());
    }
    std::int64_t count(const std::string& table) { return scalar_int("SELECT COUNT(*) FROM " + table); }
};

}  // namespace qv::test
