// Tax jurisdictions: the authorities that levy sales tax, with their published
// rate, filing frequency and next due date; the list filter and the list row.
// The enumerations are written, read and stored as their lower-case words;
// the JSON readers accept exactly those words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Level of government: "state", "county", "city", "special".
enum class JurisdictionType { State, County, City, Special };
QV_JSON_ENUM_DECLARE(JurisdictionType);

// How often a return is due: "monthly", "quarterly", "annual".
enum class FilingFrequency { Monthly, Quarterly, Annual };
QV_JSON_ENUM_DECLARE(FilingFrequency);

// One jurisdiction. `name`, `jurisdiction_type`, `tax_rate`, `is_active` and
// `filing_frequency` are required (the table's defaults do not apply here).
struct TaxJurisdiction {
    std::optional<std::int64_t> id;
    std::string name;
    JurisdictionType jurisdiction_type = JurisdictionType::State;
    std::optional<std::string> state_code;
    double tax_rate = 0.0;                      // a percentage: 7.25 is 7.25 %
    bool is_active = true;
    FilingFrequency filing_frequency = FilingFrequency::Monthly;
    std::optional<std::string> next_filing_date;  // "YYYY-MM-DD"
    std::optional<std::string> created_at;
    std::optional<std::string> rate_updated_at;   // set by the store; input is not stored
    bool freight_taxable = false;                 // defaults to false
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(TaxJurisdiction);

// The jurisdiction list filter; each present field is an exact match.
struct TaxJurisdictionFilter {
    std::optional<bool> is_active;
    std::optional<std::string> jurisdiction_type;
    std::optional<std::string> state_code;
};
QV_JSON_RECORD_DECLARE(TaxJurisdictionFilter);

// Remote get_tax_jurisdictions: a missing filter has every field absent.
struct JurisdictionListArgs {
    TaxJurisdictionFilter filter;  // defaults to an empty filter
};
QV_JSON_RECORD_DECLARE(JurisdictionListArgs);

// One line of the jurisdiction list (written only): the jurisdiction without
// `created_at`, its id always present.
struct TaxJurisdictionRow {
    std::int64_t id = 0;
    std::string name;
    JurisdictionType jurisdiction_type = JurisdictionType::State;
    std::optional<std::string> state_code;
    double tax_rate = 0.0;
    bool is_active = false;
    FilingFrequency filing_frequency = FilingFrequency::Monthly;
    std::optional<std::string> next_filing_date;
    std::optional<std::string> rate_updated_at;
    bool freight_taxable = false;
    std::optional<std::int64_t> row_version;  // the stored edit version
};
QV_JSON_RECORD_DECLARE(TaxJurisdictionRow);

}  // namespace qv::models
