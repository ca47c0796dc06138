// The currency store and the dated exchange rates, with the rate lookup and
// the conversion that invoices, bills and payments use. Every operation holds
// the connection lock for its statements; writers that check and write run
// in one transaction (joining the caller's when one is open). Codes are
// stored upper-cased (Unicode case mapping) by the writers; lookups and
// filters compare the text they are given exactly.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Currency;
struct CurrencyConversion;
struct CurrencyFilter;
struct CurrencyListEntry;
struct ExchangeRate;
struct ExchangeRateFilter;
struct ExchangeRateRow;
}  // namespace qv::models

namespace qv::ledger {

// One currency by id or by exact code; NotFound "Currency {id} not found" /
// "Currency {code} not found".
Result<models::Currency> load_currency(db::Database& db, std::int64_t id);
Result<models::Currency> load_currency_by_code(db::Database& db, std::string_view code);
// Matching currencies (is_active equal; search in code or name), by code.
Result<std::vector<models::CurrencyListEntry>> list_currencies(db::Database& db, const models::CurrencyFilter& filter);

// Refuses a code or name empty after trimming ("Currency code cannot be
// empty", "Currency name cannot be empty"), or either with control
// characters or past kNameMaxChars.
Status check_currency(const models::Currency& currency);
// check_currency, then inserts code (upper-cased), name, symbol,
// decimal_places, is_active; gives the new id. A code already taken is
// refused in words.
Result<std::int64_t> insert_currency(db::Database& db, const models::Currency& currency);
// Overwrites the five fields of `currency.id` (code upper-cased); Validation
// "Currency ID required" without id, then check_currency; NotFound
// "Currency {id} not found" when no row has the id. Documents keep the old
// code text.
Status update_currency_row(db::Database& db, const models::Currency& currency);
// Deletes a currency whose code no invoice or bill (currency_code) and no
// customer or vendor (default_currency_code) names; otherwise Validation
// "Cannot delete currency that is in use. Deactivate it instead." with
// nothing deleted. Rates naming the code stay. An unknown id succeeds.
Status delete_currency_row(db::Database& db, std::int64_t id);

// One rate; NotFound "Exchange rate {id} not found".
Result<models::ExchangeRate> load_exchange_rate(db::Database& db, std::int64_t id);
// Matching rates (exact codes, effective date within the range), newest
// effective date first, then by the two codes.
Result<std::vector<models::ExchangeRateRow>> list_exchange_rates(db::Database& db,
                                                                 const models::ExchangeRateFilter& filter);

// Refuses, before anything is written: an empty code of either currency
// ("From currency code cannot be empty", "To currency code ..."), a rate that is not a finite number
// above 0 (Validation "Enter an exchange rate greater than zero."), then an
// effective date that is not a real "YYYY-MM-DD" day ("Effective date must
// be a valid date in YYYY-MM-DD format" and the other texts of
// parse_calendar_date_field). Dates are compared as text, so "2024-3-1"
// would sort after "2024-12-31".
Status check_exchange_rate(const models::ExchangeRate& rate);
// check_exchange_rate, then insert-or-replace of the two codes (upper-cased),
// rate, date and source: a rate of the same pair and date replaces the
// stored one (the store keeps one per pair and date); gives the new id.
Result<std::int64_t> insert_exchange_rate(db::Database& db, const models::ExchangeRate& rate);
// Validation "Exchange rate ID required" without id, then
// check_exchange_rate, then overwrites the five fields of `rate.id`; NotFound
// "Exchange rate {id} not found" when no row has the id.
Status update_exchange_rate_row(db::Database& db, const models::ExchangeRate& rate);
// Deletes the rate; an unknown id succeeds.
Status delete_exchange_rate_row(db::Database& db, std::int64_t id);

// The rate that converts `from` into `to` on `date`, never through a third
// currency:
//   1. equal codes (byte for byte): rate 1.0, source "identity", no id, the
//      date asked as effective date; the store is not read;
//   2. the stored rate from -> to with the latest effective date on or before
//      `date` (the one entered last among equal dates), as stored;
//   3. else the same for to -> from, inverted: the codes as asked, rate 1 /
//      stored rate, source "inverse:{stored source}", the stored row's id,
//      effective date and created_at;
//   4. else NotFound "No exchange rate found for {from} to {to} on or before
//      {date}".
// Stored rates that are not above 0 are never used. Called by the invoice,
// bill and payment services; both queries run under one hold of the lock.
Result<models::ExchangeRate> exchange_rate_for_date(db::Database& db, std::string_view from, std::string_view to,
                                                    std::string_view date);

// `amount` converted at exchange_rate_for_date(from, to, date): converted
// amount = amount x rate, not rounded; effective date of the rate used.
Result<models::CurrencyConversion> convert_currency_amount(db::Database& db, std::string_view from,
                                                           std::string_view to, double amount,
                                                           std::string_view date);

}  // namespace qv::ledger
