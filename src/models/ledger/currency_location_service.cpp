#include "models/ledger/currency_location_service.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Location,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("address", &Self::address),
               field("is_active", &Self::is_active),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(LocationArgs, field("location", &Self::location),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(LocationFilter, field("search", &Self::search), field("is_active", &Self::is_active));

QV_JSON_RECORD(LocationListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(LocationListEntry,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("address", &Self::address),
               field("is_active", &Self::is_active),
               field("row_version", &Self::row_version));

QV_JSON_RECORD(Currency,
               field("id", &Self::id),
               field("code", &Self::code),
               field("name", &Self::name),
               field("symbol", &Self::symbol),
               field("decimal_places", &Self::decimal_places),
               field("is_active", &Self::is_active),
               field("created_at", &Self::created_at));

QV_JSON_RECORD(CurrencyListEntry,
               field("id", &Self::id),
               field("code", &Self::code),
               field("name", &Self::name),
               field("symbol", &Self::symbol),
               field("decimal_places", &Self::decimal_places),
               field("is_active", &Self::is_active));

QV_JSON_RECORD(ExchangeRateRow,
               field("id", &Self::id),
               field("from_currency_code", &Self::from_currency_code),
               field("to_currency_code", &Self::to_currency_code),
               field("rate", &Self::rate),
               field("effective_date", &Self::effective_date),
               field("source", &Self::source),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(ExchangeRate,
               field("id", &Self::id),
               field("from_currency_code", &Self::from_currency_code),
               field("to_currency_code", &Self::to_currency_code),
               field("rate", &Self::rate),
               field("effective_date", &Self::effective_date),
               field("source", &Self::source),
               field("created_at", &Self::created_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(CurrencyFilter, field("is_active", &Self::is_active), field("search", &Self::search));

QV_JSON_RECORD(ExchangeRateFilter,
               field("from_currency_code", &Self::from_currency_code),
               field("to_currency_code", &Self::to_currency_code),
               field("date_from", &Self::date_from),
               field("date_to", &Self::date_to));

QV_JSON_RECORD(CurrencyConversion,
               field("from_currency", &Self::from_currency),
               field("to_currency", &Self::to_currency),
               field("original_amount", &Self::original_amount, money),
               field("converted_amount", &Self::converted_amount, money),
               field("rate", &Self::rate),
               field("effective_date", &Self::effective_date));

QV_JSON_RECORD(ServiceSummary,
               field("id", &Self::id),
               field("code", &Self::code),
               field("name", &Self::name),
               field("description", &Self::description),
               field("default_price", &Self::default_price),
               field("is_active", &Self::is_active),
               field("is_taxable", &Self::is_taxable));

QV_JSON_RECORD(ServiceCodeArgs, field("code", &Self::code));

}  // namespace qv::models
