// Currencies, exchange rates, tracking locations and the service list, with
// their list rows and argument records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// A tracking location that postings can be tagged with. No field is defaulted.
struct Location {
    std::optional<std::int64_t> id;
    std::string name;                        // required
    std::optional<std::string> description;
    std::optional<std::string> address;
    bool is_active = true;                   // required
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Location);

// Remote create_location / update_location.
struct LocationArgs {
    Location location;  // required
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(LocationArgs);

// The location list filter: a search over name, description and address
// (a LIKE pattern with "%" around it) and the active state.
struct LocationFilter {
    std::optional<std::string> search;
    std::optional<bool> is_active;
};
QV_JSON_RECORD_DECLARE(LocationFilter);

// Remote get_locations: a missing filter has both fields absent.
struct LocationListArgs {
    LocationFilter filter;  // defaults to an empty filter
};
QV_JSON_RECORD_DECLARE(LocationListArgs);

// One line of the location list (written only).
struct LocationListEntry {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> address;
    bool is_active = false;
    std::int64_t row_version = 0;  // the stored edit version the edit dialog sends back
};
QV_JSON_RECORD_DECLARE(LocationListEntry);

// A currency the company deals in. No field is defaulted.
struct Currency {
    std::optional<std::int64_t> id;
    std::string code;                        // required
    std::string name;                        // required
    std::string symbol;                      // required
    std::int32_t decimal_places = 2;         // required
    bool is_active = true;                   // required
    std::optional<std::string> created_at;
};
QV_JSON_RECORD_DECLARE(Currency);

// One line of the currency list (written only).
struct CurrencyListEntry {
    std::int64_t id = 0;
    std::string code;
    std::string name;
    std::string symbol;
    std::int32_t decimal_places = 0;
    bool is_active = false;
};
QV_JSON_RECORD_DECLARE(CurrencyListEntry);

// One line of the exchange rate list (written only).
struct ExchangeRateRow {
    std::int64_t id = 0;
    std::string from_currency_code;
    std::string to_currency_code;
    double rate = 0.0;
    std::string effective_date;
    std::string source;                      // "manual" unless set
    std::optional<std::int64_t> row_version;  // the stored edit version
};
QV_JSON_RECORD_DECLARE(ExchangeRateRow);

// One dated exchange rate: one unit of `from_currency_code` is worth `rate`
// units of `to_currency_code` from `effective_date` ("YYYY-MM-DD") on.
struct ExchangeRate {
    std::optional<std::int64_t> id;
    std::string from_currency_code;          // required
    std::string to_currency_code;            // required
    double rate = 0.0;                       // required
    std::string effective_date;              // required
    std::string source;                      // required ("manual", "api", "bank" ...)
    std::optional<std::string> created_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(ExchangeRate);

// The currency list filter; an absent field does not filter. `search` matches
// code or name (LIKE with "%" around it).
struct CurrencyFilter {
    std::optional<bool> is_active;
    std::optional<std::string> search;
};
QV_JSON_RECORD_DECLARE(CurrencyFilter);

// The exchange rate list filter: exact codes and an inclusive date range.
struct ExchangeRateFilter {
    std::optional<std::string> from_currency_code;
    std::optional<std::string> to_currency_code;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
};
QV_JSON_RECORD_DECLARE(ExchangeRateFilter);

// An amount converted at the rate of a date (written only). The converted
// amount is amount x rate, not rounded to cents.
struct CurrencyConversion {
    std::string from_currency;
    std::string to_currency;
    double original_amount = 0.0;
    double converted_amount = 0.0;
    double rate = 0.0;
    std::string effective_date;
};
QV_JSON_RECORD_DECLARE(CurrencyConversion);

// One line of the service list (written only).
struct ServiceSummary {
    std::int64_t id = 0;
    std::optional<std::string> code;
    std::string name;
    std::optional<std::string> description;
    double default_price = 0.0;              // dollars
    bool is_active = false;
    // Whether a sale of the service takes sales tax: the line editors pick a
    // line's rate by it.
    bool is_taxable = true;
};
QV_JSON_RECORD_DECLARE(ServiceSummary);

// Remote get_service_by_code.
struct ServiceCodeArgs {
    std::string code;  // required
};
QV_JSON_RECORD_DECLARE(ServiceCodeArgs);

}  // namespace qv::models
