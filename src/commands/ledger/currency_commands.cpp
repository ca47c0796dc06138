// Commands on currencies and exchange rates. Each write runs its prior-row
// load, the write, its audit row and the read-back that the reply carries in
// one transaction, so a failed read-back leaves nothing written. Audit values
// are compact JSON with keys in ascending order: a currency {"code","name"},
// a rate {"from_currency_code","rate","to_currency_code"} (a delete: the two
// codes only; a rate that is not finite is written as null). An update
// without id answers the plain text "Currency ID required" / "Exchange rate
// ID required".
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/ledger/currency_commands.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/currencies.hpp"

namespace qv::commands {

namespace {

// The error side is plain text because the two update commands refuse a missing id in words of
// their own, which share the reply with service errors.
template <class T>
using Reply = std::expected<T, std::string>;

// Lets an update run on service results inside its transaction and turn them into text once, at
// the end.
template <class T>
Reply<T> replied(Result<T> r) {
    if (!r) return std::unexpected(format_app_error(r.error()));
    // A void result has no value to move out, so the other branch must not even be compiled for
    // it; an ordinary if would not build.
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

// Called with rows loaded from the database, not with the caller's argument, so the audit log
// shows what was stored.
std::string currency_value(const models::Currency& c) {
    json::Value v = json::Value::object();
    v.set("code", json::Value(c.code));
    v.set("name", json::Value(c.name));
    return json::write(v);
}

// The rate is set between the two codes to keep the keys ascending. For EUR to USD at 1.25 the
// text is {"from_currency_code":"EUR","rate":1.25,"to_currency_code":"USD"}; with with_rate false
// the middle pair is left out.
std::string rate_value(const models::ExchangeRate& x, bool with_rate) {
    json::Value v = json::Value::object();
    v.set("from_currency_code", json::Value(x.from_currency_code));
    if (with_rate) v.set("rate", json::Value(x.rate));  // not finite -> null
    v.set("to_currency_code", json::Value(x.to_currency_code));
    return json::write(v);
}

Result<std::vector<models::CurrencyListEntry>> get_currencies(db::Database& db,
                                                             lib::Arg<"filter", models::CurrencyFilter> filter) {
    return ledger::list_currencies(db, *filter);
}

Result<models::Currency> get_currency(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_currency(db, *id);
}

// The code is passed on as typed, with no trimming or change of case here.
Result<models::Currency> get_currency_by_code(db::Database& db, lib::Arg<"code", std::string> code) {
    return ledger::load_currency_by_code(db, *code);
}

// Returns a Result rather than a Reply: it has no refusal text of its own, so service errors can
// go back as they are.
Result<models::Currency> create_currency(db::Database& db, lib::Arg<"currency", models::Currency> currency) {
    return db::with_transaction(db, [&]() -> Result<models::Currency> {
        auto id = ledger::insert_currency(db, *currency);
        if (!id) return fail(id.error());
        // Loaded before the audit row is written, because that row and the reply both use the
        // stored currency. A value the database changed or filled in is therefore seen in both.
        auto stored = ledger::load_currency(db, *id);
        if (!stored) return stored;
        (void)ledger::write_audit_log(db, "currencies", *id, ledger::kAuditInsert, std::nullopt,
                                      currency_value(*stored));
        return stored;
    });
}

Reply<models::Currency> update_currency(db::Database& db, lib::Arg<"currency", models::Currency> currency) {
    // Answered before a transaction is opened. The id is optional in the model because a currency
    // being created does not have one yet.
    if (!currency->id) return std::unexpected(std::string("Currency ID required"));
    const std::int64_t id = *currency->id;
    return replied(db::with_transaction(db, [&]() -> Result<models::Currency> {
        // Does two jobs: it keeps the old values for the audit row, and it ends the update with
        // the load's own error when the currency cannot be read. It has to precede the write for
        // both.
        auto prior = ledger::load_currency(db, id);
        if (!prior) return prior;
        if (auto up = ledger::update_currency_row(db, *currency); !up) return fail(up.error());
        // Must follow the write, since it supplies the new side of the audit row as well as the
        // reply.
        auto stored = ledger::load_currency(db, id);
        if (!stored) return stored;
        (void)ledger::write_audit_log(db, "currencies", id, ledger::kAuditUpdate, currency_value(*prior),
                                      currency_value(*stored));
        return stored;
    }));
}

Status delete_currency(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // If the currency cannot be loaded, the delete stops here with that error and nothing is
        // removed. The account and budget deletes differ: they go on and log an empty prior value.
        auto prior = ledger::load_currency(db, *id);
        if (!prior) return fail(prior.error());
        if (auto del = ledger::delete_currency_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "currencies", *id, ledger::kAuditDelete, currency_value(*prior),
                                      std::nullopt);
        return {};
    });
}

Result<std::vector<models::ExchangeRateRow>> get_exchange_rates(db::Database& db,
                                                               lib::Arg<"filter", models::ExchangeRateFilter> filter) {
    return ledger::list_exchange_rates(db, *filter);
}

Result<models::ExchangeRate> get_exchange_rate(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_exchange_rate(db, *id);
}

// Follows create_currency step for step: insert, read back, log the stored row, answer with it.
Result<models::ExchangeRate> create_exchange_rate(db::Database& db, lib::Arg<"rate", models::ExchangeRate> rate) {
    return db::with_transaction(db, [&]() -> Result<models::ExchangeRate> {
        auto id = ledger::insert_exchange_rate(db, *rate);
        // Rewrapped because the insert yields an id and the reply a rate, so the two result types
        // differ; the load below already has the reply's type.
        if (!id) return fail(id.error());
        auto stored = ledger::load_exchange_rate(db, *id);
        if (!stored) return stored;
        (void)ledger::write_audit_log(db, "exchange_rates", *id, ledger::kAuditInsert, std::nullopt,
                                      rate_value(*stored, true));
        return stored;
    });
}

Reply<models::ExchangeRate> update_exchange_rate(db::Database& db, lib::Arg<"rate", models::ExchangeRate> rate) {
    // Refused outside the transaction, and in words of its own rather than as a service error,
    // which is why the command returns a Reply.
    if (!rate->id) return std::unexpected(std::string("Exchange rate ID required"));
    const std::int64_t id = *rate->id;
    return replied(db::with_transaction(db, [&]() -> Result<models::ExchangeRate> {
        // Read ahead of the write, so that the audit row can show the old rate beside the new one:
        // a change from 1.25 to 1.30 logs both. A rate that cannot be loaded ends the update
        // before anything is written.
        auto prior = ledger::load_exchange_rate(db, id);
        if (!prior) return prior;
        if (auto up = ledger::update_exchange_rate_row(db, *rate); !up) return fail(up.error());
        auto stored = ledger::load_exchange_rate(db, id);
        if (!stored) return stored;
        (void)ledger::write_audit_log(db, "exchange_rates", id, ledger::kAuditUpdate, rate_value(*prior, true),
                                      rate_value(*stored, true));
        return stored;
    }));
}

// Passes false to rate_value, so the log names the currency pair but not the rate that was
// removed.
Status delete_exchange_rate(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // Supplies the two codes, which are gone once the row is deleted, and stops the delete if
        // the rate cannot be read.
        auto prior = ledger::load_exchange_rate(db, *id);
        if (!prior) return fail(prior.error());
        if (auto del = ledger::delete_exchange_rate_row(db, *id); !del) return del;
        (void)ledger::write_audit_log(db, "exchange_rates", *id, ledger::kAuditDelete, rate_value(*prior, false),
                                      std::nullopt);
        return {};
    });
}

// The order of the codes carries the direction, so swapping them asks for a different rate. The
// date goes on as text, and how a day without its own rate is handled is left to the service.
Result<models::ExchangeRate> get_exchange_rate_for_date(db::Database& db, lib::Arg<"fromCode", std::string> from,
                                                        lib::Arg<"toCode", std::string> to,
                                                        lib::Arg<"date", std::string> date) {
    return ledger::exchange_rate_for_date(db, *from, *to, *date);
}

// Returns the service's conversion as it comes: the amount is not rounded or checked here. Nothing
// is logged, since no row is changed by this function.
Result<models::CurrencyConversion> convert_currency(db::Database& db, lib::Arg<"fromCode", std::string> from,
                                                    lib::Arg<"toCode", std::string> to,
                                                    lib::Arg<"amount", double> amount,
                                                    lib::Arg<"date", std::string> date) {
    return ledger::convert_currency_amount(db, *from, *to, *amount, *date);
}

}  // namespace

// Declared directly in qv::commands, unlike the account and budget registrations, which are in
// ledger_detail; callers have to name it accordingly.
void register_currency_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_currencies", &get_currencies);
    lib::add_command(r, "get_currency", &get_currency);
    lib::add_command(r, "get_currency_by_code", &get_currency_by_code);
    lib::add_command(r, "create_currency", &create_currency);
    lib::add_command(r, "update_currency", &update_currency);
    lib::add_command(r, "delete_currency", &delete_currency);
    lib::add_command(r, "get_exchange_rates", &get_exchange_rates);
    lib::add_command(r, "get_exchange_rate", &get_exchange_rate);
    lib::add_command(r, "create_exchange_rate", &create_exchange_rate);
    lib::add_command(r, "update_exchange_rate", &update_exchange_rate);
    lib::add_command(r, "delete_exchange_rate", &delete_exchange_rate);
    lib::add_command(r, "get_exchange_rate_for_date", &get_exchange_rate_for_date);
    lib::add_command(r, "convert_currency", &convert_currency);
}

}  // namespace qv::commands
