// The currency, exchange rate, location and service lists: their filtered
// queries and row readers (all by position). Functions run on the caller's
// connection (lock held by the caller); failures come back through the
// database-error mapper. Search texts match anywhere ("%" around them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/ledger/currency_location_service.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// id, code, name, symbol, decimal_places, is_active (true only for exactly 1).
DbResult<models::CurrencyListEntry> read_currency_row(const db::Stmt& st);
// id, from_currency_code, to_currency_code, rate, effective_date, source.
DbResult<models::ExchangeRateRow> read_exchange_rate_row(const db::Stmt& st);
// id, name, description, address, is_active (true only for exactly 1).
DbResult<models::LocationListEntry> read_location_row(const db::Stmt& st);
// id, code, name, description, default_price, is_active (true only for exactly 1).
DbResult<models::ServiceSummary> read_service_row(const db::Stmt& st);

struct CurrencyListQuery {
    std::optional<bool> is_active;
    std::optional<std::string> search;  // code or name
};
// By code.
Result<std::vector<models::CurrencyListEntry>> list_currencies(db::Connection& conn, const CurrencyListQuery& q);

struct ExchangeRateListQuery {
    std::optional<std::string> from_currency_code;
    std::optional<std::string> to_currency_code;
    std::optional<std::string> date_from;  // effective_date >= it
    std::optional<std::string> date_to;    // effective_date <= it
};
// Newest effective date first, then by the two codes.
Result<std::vector<models::ExchangeRateRow>> list_exchange_rates(db::Connection& conn,
                                                                 const ExchangeRateListQuery& q);

// By name; the search covers name, description and address.
Result<std::vector<models::LocationListEntry>> list_locations(db::Connection& conn,
                                                              const models::LocationFilter& filter);

struct ServiceListQuery {
    std::optional<bool> is_active;
    std::optional<std::string> search;  // name, code or description
    std::optional<std::int32_t> page;   // paging as rows::pagination_clause
    std::optional<std::int32_t> per_page;
};
// By name under the natural collation (embedded numbers by value); the search
// binds ?1 (one value for the three columns), the active flag the next number.
Result<std::vector<models::ServiceSummary>> list_services(db::Connection& conn, const ServiceListQuery& q);

}  // namespace qv::repo
