/*
 * Maps the tax jurisdiction records and their two enumerations to and from JSON. The full record
 * and the list row have separate tables, so a field meant for both has to be added to each. The
 * filter is read inside its own argument record, which supplies an empty one when the caller sends
 * none.
 */
#include "models/sales_tax/tax_jurisdiction.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(JurisdictionType,
             {Self::State, "state"}, {Self::County, "county"}, {Self::City, "city"}, {Self::Special, "special"});

QV_JSON_ENUM(FilingFrequency, {Self::Monthly, "monthly"}, {Self::Quarterly, "quarterly"}, {Self::Annual, "annual"});

// Only the three marked fields may be left off whatever their type. is_active starts as true in
// the struct but has no mark, so input without it is refused and not taken as active.
QV_JSON_RECORD(TaxJurisdiction,
               field("id", &Self::id),
               field("name", &Self::name),
               field("jurisdiction_type", &Self::jurisdiction_type),
               field("state_code", &Self::state_code),
               field("tax_rate", &Self::tax_rate),
               field("is_active", &Self::is_active),
               field("filing_frequency", &Self::filing_frequency),
               field("next_filing_date", &Self::next_filing_date),
               field("created_at", &Self::created_at),
               field("rate_updated_at", &Self::rate_updated_at, defaulted),
               field("freight_taxable", &Self::freight_taxable, defaulted),
               field("row_version", &Self::row_version, defaulted));

// The type is matched as text, so an unknown word gives an empty list, not a reading error.
QV_JSON_RECORD(TaxJurisdictionFilter,
               field("is_active", &Self::is_active),
               field("jurisdiction_type", &Self::jurisdiction_type),
               field("state_code", &Self::state_code));
QV_JSON_RECORD(JurisdictionListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(TaxJurisdictionRow,
               field("id", &Self::id),
               field("name", &Self::name),
               field("jurisdiction_type", &Self::jurisdiction_type),
               field("state_code", &Self::state_code),
               field("tax_rate", &Self::tax_rate),
               field("is_active", &Self::is_active),
               field("filing_frequency", &Self::filing_frequency),
               field("next_filing_date", &Self::next_filing_date),
               field("rate_updated_at", &Self::rate_updated_at),
               field("freight_taxable", &Self::freight_taxable),
               field("row_version", &Self::row_version, defaulted));

}  // namespace qv::models
