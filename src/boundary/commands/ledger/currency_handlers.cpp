// The host's currency and exchange-rate commands. Reads are open to every
// signed-in user; changes need books write access. Each calls the store of
// the desktop command; the change is then booked: currencies (no author
// columns) are audited and announced, exchange rates are also stamped with
// their author. The desktop commands write their audit row in the change's
// transaction; here the bookkeeping writes it, once, with the remote user.
// No row-version check: the last save wins.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/remote_currency_args.hpp"
#include "services/ledger/currencies.hpp"

namespace qv::boundary {

// Answers remote requests for currencies and exchange rates, including the rate for a date and the
// conversion of an amount, and applies changes to both tables. Reads pass the store's result
// straight on, while creates and updates book the change and then load the row again, so the
// client receives the stored record rather than an id. The two tables are handled differently:
// currency changes are booked without an author stamp, and exchange-rate updates pass through a
// row-version check that currency updates do not have.
struct RemoteCurrencyListArgs {
    std::optional<models::CurrencyFilter> filter;  // absent or null: every currency
};
QV_JSON_RECORD_DECLARE(RemoteCurrencyListArgs);
// Both list records mark their filter as defaulted, so a request without the key is read as an
// empty optional instead of being refused.
QV_JSON_RECORD(RemoteCurrencyListArgs, field("filter", &Self::filter, defaulted));

struct RemoteExchangeRateListArgs {
    std::optional<models::ExchangeRateFilter> filter;  // absent or null: every rate
};
QV_JSON_RECORD_DECLARE(RemoteExchangeRateListArgs);
QV_JSON_RECORD(RemoteExchangeRateListArgs, field("filter", &Self::filter, defaulted));

struct RemoteCurrencyArgs {
    models::Currency currency;
};
QV_JSON_RECORD_DECLARE(RemoteCurrencyArgs);
// No expected version is part of this record, so a currency update has nothing to compare and
// overwrites whatever is stored.
QV_JSON_RECORD(RemoteCurrencyArgs, field("currency", &Self::currency));

// The rate and the edit version the client read (absent: unchecked).
struct RemoteExchangeRateArgs {
    models::ExchangeRate rate;
    std::optional<std::int64_t> expected_row_version;
};
QV_JSON_RECORD_DECLARE(RemoteExchangeRateArgs);
// Only the version may be left out; the rate itself is required. Create and update share this
// record, but only the update looks at the version.
QV_JSON_RECORD(RemoteExchangeRateArgs, field("rate", &Self::rate),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// convert_currency: `amount` of `from_code` in `to_code` at the rate of `date`.
struct RemoteConvertArgs {
    std::string from_code;
    std::string to_code;
    // The 0.0 only gives the member a defined value before reading; the field is not marked
    // defaulted, so a request is expected to name its amount.
    double amount = 0.0;
    std::string date;
};
QV_JSON_RECORD_DECLARE(RemoteConvertArgs);
QV_JSON_RECORD(RemoteConvertArgs, field("from_code", &Self::from_code), field("to_code", &Self::to_code),
               field("amount", &Self::amount), field("date", &Self::date));

namespace {

// The table name decides which row the bookkeeping attaches to, so it has to match the store call
// made just before.
constexpr const char* kCurrenciesTable = "currencies";
constexpr const char* kExchangeRatesTable = "exchange_rates";

RemoteResult remote_get_currencies(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments become an empty object, so a client may ask for the full list without sending
    // any arguments.
    auto a = read_remote_args<RemoteCurrencyListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A missing filter is replaced by a default-built one, which restricts nothing.
    return remote_record(ledger::list_currencies(db, a->filter.value_or(models::CurrencyFilter{})));
}

RemoteResult remote_get_currency(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_currency(db, a->id));
}

// Looks up by code instead of id and passes the code on exactly as received; this handler neither
// trims it nor changes its case.
RemoteResult remote_get_currency_by_code(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CodeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_currency_by_code(db, a->code));
}

// Inserts, books, then reloads by the new id.
RemoteResult remote_create_currency(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteCurrencyArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(ledger::insert_currency(db, a->currency));
    if (!id) return std::unexpected(std::move(id.error()));
    // The plain change call, because currencies have no author columns for the create variant to
    // stamp.
    record_remote_change(actor, db, kCurrenciesTable, *id);
    // The answer is read back from the table, so it also shows values the client did not send,
    // such as the id.
    return remote_record(ledger::load_currency(db, *id));
}

// Updates a currency and returns it as stored.
RemoteResult remote_update_currency(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteCurrencyArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The id is optional in the record because a create has none yet. Checking it here gives the
    // client a clear message and makes the dereference on the next line valid.
    if (!a->currency.id) return std::unexpected(boundary_error_from_display_text("Currency ID required"));
    const std::int64_t id = *a->currency.id;
    if (auto u = remote(ledger::update_currency_row(db, a->currency)); !u) return std::unexpected(u.error());
    record_remote_change(actor, db, kCurrenciesTable, id);
    return remote_record(ledger::load_currency(db, id));
}

// Returns an empty value, as there is no row left to load. A store refusal leaves before the
// booking, so only a deletion that took place is announced.
RemoteResult remote_delete_currency(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = remote(ledger::delete_currency_row(db, a->id)); !d) return std::unexpected(d.error());
    record_remote_change(actor, db, kCurrenciesTable, a->id);
    return json::Value();
}

RemoteResult remote_get_exchange_rates(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteExchangeRateListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Works like the currency list: null arguments and an empty object both end in a default
    // filter that lets every rate through.
    return remote_record(ledger::list_exchange_rates(db, a->filter.value_or(models::ExchangeRateFilter{})));
}

RemoteResult remote_get_exchange_rate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_exchange_rate(db, a->id));
}

// The pair is directional: from_code comes before to_code, and swapping them asks for the opposite
// rate. How a date without its own rate is treated is left to the store.
RemoteResult remote_get_exchange_rate_for_date(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RateForDateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::exchange_rate_for_date(db, a->from_code, a->to_code, a->date));
}

// Computes without storing, so nothing is booked. A request for 100 from EUR to USD passes "EUR",
// "USD", 100 and the date in that order; both codes are strings, so the compiler would not notice
// a swap.
RemoteResult remote_convert_currency(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteConvertArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::convert_currency_amount(db, a->from_code, a->to_code, a->amount, a->date));
}

// Unlike a currency, a new rate is booked with the create variant, because its table can hold an
// author.
RemoteResult remote_create_exchange_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteExchangeRateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(ledger::insert_exchange_rate(db, a->rate));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kExchangeRatesTable, *id);
    // Loaded after the booking, so the returned record is read once the author stamp has been
    // made.
    return remote_record(ledger::load_exchange_rate(db, *id));
}

// Saves a rate under the version check and returns the stored row.
RemoteResult remote_update_exchange_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteExchangeRateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Must come before the version check, which needs an id to find the row. This differs from
    // classes and locations, where a missing id is left to the store.
    if (!a->rate.id) return std::unexpected(boundary_error_from_display_text("Exchange rate ID required"));
    const std::int64_t id = *a->rate.id;
    // Update, booking and reload form one callable, so a stale save is refused with none of them
    // run. The lambda borrows the locals by reference, so it may only be called while this
    // function is active.
    return remote_at_row_version(db, kExchangeRatesTable, id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto u = remote(ledger::update_exchange_rate_row(db, a->rate)); !u) return std::unexpected(u.error());
        record_remote_update(actor, db, kExchangeRatesTable, id);
        return remote_record(ledger::load_exchange_rate(db, id));
    });
}

// Deletes by id with no version compared. The plain change call is right even for this stamped
// table, because the deleted row cannot take an author.
RemoteResult remote_delete_exchange_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = remote(ledger::delete_exchange_rate_row(db, a->id)); !d) return std::unexpected(d.error());
    record_remote_change(actor, db, kExchangeRatesTable, a->id);
    return json::Value();
}

}  // namespace

// Puts both groups of commands on the binder. The bound names are part of what clients send, so
// they change independently of the function names.
void register_currency_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_currencies", &remote_get_currencies);
    binder.bind("get_currency", &remote_get_currency);
    binder.bind("get_currency_by_code", &remote_get_currency_by_code);
    binder.bind("create_currency", &remote_create_currency);
    binder.bind("update_currency", &remote_update_currency);
    binder.bind("delete_currency", &remote_delete_currency);
    binder.bind("get_exchange_rates", &remote_get_exchange_rates);
    binder.bind("get_exchange_rate", &remote_get_exchange_rate);
    binder.bind("get_exchange_rate_for_date", &remote_get_exchange_rate_for_date);
    binder.bind("convert_currency", &remote_convert_currency);
    binder.bind("create_exchange_rate", &remote_create_exchange_rate);
    binder.bind("update_exchange_rate", &remote_update_exchange_rate);
    binder.bind("delete_exchange_rate", &remote_delete_exchange_rate);
}

}  // namespace qv::boundary
