// The exchange-rate half of the currency store (services/ledger/currencies.hpp).
#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/ledger/currencies.hpp"
#include "util/field_checks.hpp"
#include "util/text_case.hpp"

namespace qv::ledger {

namespace {

// Reads by position, so each SELECT that uses it must list id, from, to, rate, effective_date,
// source, created_at and row_version in exactly this order.
DbResult<models::ExchangeRate> read_rate(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ExchangeRate x;
    x.id = r.integer(0);
    x.from_currency_code = r.text(1);
    x.to_currency_code = r.text(2);
    x.rate = r.real(3);
    x.effective_date = r.text(4);
    x.source = r.text(5);
    x.created_at = r.opt_text(6);
    x.row_version = r.integer(7);
    return r.finish(std::move(x));
}

// The latest usable rate from -> to taking effect on or before `date`; among
// equal dates the one entered last. Rates not above 0 are passed over.
DbResult<std::optional<models::ExchangeRate>> latest_rate(db::Connection& c, std::string_view from,
                                                          std::string_view to, std::string_view date) {
    // Dates are compared as text, which gives calendar order only for year-first, zero-padded
    // dates. With rates of 2026-01-01 and 2026-02-01, a look-up for 2026-01-15 takes the January
    // one. The condition rate > 0 also keeps the inversion in exchange_rate_for_date from dividing
    // by zero.
    return c.query_optional(
        "SELECT id, from_currency_code, to_currency_code, rate, effective_date, source, created_at, row_version "
        "FROM exchange_rates WHERE from_currency_code = ?1 AND to_currency_code = ?2 AND effective_date <= ?3 "
        "AND rate > 0 ORDER BY effective_date DESC, id DESC LIMIT 1",
        read_rate, from, to, date);
}

}  // namespace

// A missing row becomes the error with this text, so a caller that gets a value has a stored rate.
Result<models::ExchangeRate> load_exchange_rate(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return rows::found_or(
        g->query_optional("SELECT id, from_currency_code, to_currency_code, rate, effective_date, source, created_at, row_version "
                          "FROM exchange_rates WHERE id = ?1",
                          read_rate, id),
        "Exchange rate " + std::to_string(id) + " not found");
}

Result<std::vector<models::ExchangeRateRow>> list_exchange_rates(db::Database& db,
                                                                 const models::ExchangeRateFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_exchange_rates(g.conn(), repo::ExchangeRateListQuery{filter.from_currency_code,
                                                                           filter.to_currency_code, filter.date_from,
                                                                           filter.date_to});
}

// The shared gate of insert and update, run before either takes the lock. The first failing field
// decides the message: the two codes, then the rate, then the date.
Status check_exchange_rate(const models::ExchangeRate& rate) {
    if (auto r = require_non_empty(rate.from_currency_code, "From currency code"); !r) return r;
    if (auto r = require_non_empty(rate.to_currency_code, "To currency code"); !r) return r;
    // Infinity would pass the comparison with zero, so finiteness is tested as well; NaN fails
    // both tests.
    if (!std::isfinite(rate.rate) || !(rate.rate > 0.0))
        return fail(AppError::validation("Enter an exchange rate greater than zero."));
    return parse_calendar_date_field(rate.effective_date, "Effective date");
}

Result<std::int64_t> insert_exchange_rate(db::Database& db, const models::ExchangeRate& rate) {
    if (auto ok = check_exchange_rate(rate); !ok) return fail(ok.error());
    auto g = db::lock_connection(db);
    // OR REPLACE deletes a row that clashes on a uniqueness constraint and inserts this one in its
    // place, so the replaced rate's id is not carried over. Both codes are stored in upper case.
    auto ins = g->execute(
        "INSERT OR REPLACE INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date, source) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        util::to_upper_utf8(rate.from_currency_code), util::to_upper_utf8(rate.to_currency_code), rate.rate,
        rate.effective_date, rate.source);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    // Read under the same lock as the insert, so that no other insert made under that lock can
    // change the value in between.
    return g->last_insert_rowid();
}

Status update_exchange_rate_row(db::Database& db, const models::ExchangeRate& rate) {
    // Checked first because the id is dereferenced in the statement below.
    if (!rate.id) return fail(AppError::validation("Exchange rate ID required"));
    if (auto ok = check_exchange_rate(rate); !ok) return ok;
    auto g = db::lock_connection(db);
    return rows::written_one(
        g->execute("UPDATE exchange_rates SET from_currency_code = ?1, to_currency_code = ?2, rate = ?3, "
                   "effective_date = ?4, source = ?5 WHERE id = ?6",
                   util::to_upper_utf8(rate.from_currency_code), util::to_upper_utf8(rate.to_currency_code), rate.rate,
                   rate.effective_date, rate.source, *rate.id),
        "Exchange rate", *rate.id);
}

// Deleting an id that has no row counts as success, as only a failed statement is reported.
Status delete_exchange_rate_row(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto del = g->execute("DELETE FROM exchange_rates WHERE id = ?1", id);
    if (!del) return fail(AppError::from_sqlite(del.error()));
    return {};
}

// Tries three sources in order: the same currency on both sides, a stored rate in the asked
// direction, then a stored rate in the opposite direction turned round. NotFound comes only after
// the opposite direction has no usable rate either.
Result<models::ExchangeRate> exchange_rate_for_date(db::Database& db, std::string_view from, std::string_view to,
                                                    std::string_view date) {
    // Needs no stored rate and takes no lock. The result has rate 1 and the asked date, and no id
    // is set on it.
    if (from == to) {
        models::ExchangeRate identity;
        identity.from_currency_code = std::string(from);
        identity.to_currency_code = std::string(to);
        identity.rate = 1.0;
        identity.effective_date = std::string(date);
        identity.source = "identity";
        return identity;
    }
    auto g = db::lock_connection(db);
    // A direct rate wins even when the opposite one took effect later.
    if (auto direct = latest_rate(g.conn(), from, to, date); direct && *direct) return std::move(**direct);
    auto inverse = latest_rate(g.conn(), to, from, date);
    if (!inverse) return fail(AppError::from_sqlite(inverse.error()));
    if (!*inverse)
        return fail(AppError::not_found("No exchange rate found for " + std::string(from) + " to " + std::string(to) +
                                        " on or before " + std::string(date)));
    // The opposite row is rewritten to read in the asked direction: for EUR to USD, a stored USD
    // to EUR rate of 0.8 gives 1 / 0.8 = 1.25, and the source "manual" becomes "inverse:manual".
    // The id and effective date remain those of the stored row, so this result must not be written
    // back under that id.
    models::ExchangeRate x = std::move(**inverse);
    x.from_currency_code = std::string(from);
    x.to_currency_code = std::string(to);
    x.rate = 1.0 / x.rate;
    x.source = "inverse:" + x.source;
    return x;
}

// The effective date returned is that of the rate used, which can be earlier than the date asked
// for; the caller can show how old the rate is.
Result<models::CurrencyConversion> convert_currency_amount(db::Database& db, std::string_view from,
                                                           std::string_view to, double amount,
                                                           std::string_view date) {
    auto rate = exchange_rate_for_date(db, from, to, date);
    if (!rate) return fail(rate.error());
    models::CurrencyConversion c;
    c.from_currency = std::string(from);
    c.to_currency = std::string(to);
    c.original_amount = amount;
    // The product is not rounded here: 200 at 1.25 gives 250, but other amounts can carry more
    // decimals than the currency has.
    c.converted_amount = amount * rate->rate;
    c.rate = rate->rate;
    c.effective_date = rate->effective_date;
    return c;
}

}  // namespace qv::ledger
