// Commands of the bank register: writing, editing and opening entries, the
// register view with its payee helpers, and voiding checks. A creation's
// "journal_entries" audit row is written in the creation's transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/raw_json.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_count_line.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_entries.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_totals.hpp"
#include "services/banking/register_view.hpp"
#include "services/audit/audit_log.hpp"

namespace qv::commands::banking_detail {

namespace {

// The register shows this many newest lines when the caller names no limit;
// `offset` (absent: 0) skips that many newer lines, so the screen asks for
// the next page as it scrolls.
constexpr std::int64_t kDefaultRegisterLimit = 200;

Result<std::int64_t> create_bank_register_entry(db::Database& db, lib::Arg<"entry", models::BankRegisterEntry> entry) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto id = banking::create_register_entry(db, *entry);
        if (!id) return id;
        json::Value v = json::Value::object();
        v.set("amount", json::Value(entry->amount));  // a NaN or infinity is written null
        v.set("source", json::Value("bank_register"));
        v.set("type", json::Value(entry->entry_type));
        (void)ledger::write_audit_log(db, "journal_entries", *id, ledger::kAuditInsert, std::nullopt, json::write(v));
        return *id;
    });
}

Status update_bank_register_entry(db::Database& db, lib::Arg<"journalEntryId", std::int64_t> id,
                                  lib::Arg<"entry", models::BankRegisterEntry> entry) {
    return banking::update_register_entry(db, *id, *entry);
}

Result<models::RegisterEntryDetail> get_bank_register_entry(db::Database& db,
                                                            lib::Arg<"journalEntryId", std::int64_t> id) {
    return banking::load_register_entry(db, *id);
}

// The reply is the lines' JSON array; the whole register (no limit, no
// offset, no query) is written as it is read, so a long history is held once.
Result<json::RawJson> get_bank_register(db::Database& db, lib::Arg<"bankAccountId", std::int64_t> account,
                                        lib::Arg<"limit", std::optional<std::int64_t>> limit,
                                        lib::Arg<"offset", std::optional<std::int64_t>> offset,
                                        lib::Arg<"query", std::optional<models::RegisterQuery>> query) {
    const auto lim = limit->value_or(kDefaultRegisterLimit);
    const auto skip = offset->value_or(0);
    if (lim <= 0 && skip <= 0 && (!*query || banking::register_query_is_plain(**query))) {
        auto text = banking::bank_register_json(db, *account);
        if (!text) return fail(text.error());
        return json::RawJson{std::move(*text)};
    }
    auto lines = *query ? banking::list_bank_register_matching(db, *account, **query, lim, skip)
                        : banking::list_bank_register(db, *account, lim, skip);
    if (!lines) return fail(lines.error());
    return json::RawJson{json::write(*lines)};
}

// The count line's figures over every line the query matches, whatever
// page of them the screen has loaded.
Result<models::RegisterCountLine> get_bank_register_totals(db::Database& db,
                                                           lib::Arg<"bankAccountId", std::int64_t> account,
                                                           lib::Arg<"query", models::RegisterQuery> query) {
    return banking::register_count_line(db, *account, *query);
}

Result<std::vector<std::string>> get_register_payees(db::Database& db) { return banking::list_register_payees(db); }

Result<std::optional<models::RegisterEntryDetail>> get_last_register_entry_for_payee(
    db::Database& db, lib::Arg<"payee", std::optional<std::string>> payee,
    lib::Arg<"vendorId", std::optional<std::int64_t>> vendor) {
    return banking::find_last_register_entry_for_payee(db, *payee, *vendor);
}

Result<std::int64_t> void_check(db::Database& db, lib::Arg<"request", models::VoidCheck> request) {
    return banking::apply_check_void(db, *request);
}

}  // namespace

void register_register_entry_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "create_bank_register_entry", &create_bank_register_entry);
    lib::add_command(r, "update_bank_register_entry", &update_bank_register_entry);
    lib::add_command(r, "get_bank_register_entry", &get_bank_register_entry);
    lib::add_command(r, "get_bank_register", &get_bank_register);
    lib::add_command(r, "get_bank_register_totals", &get_bank_register_totals);
    lib::add_command(r, "get_register_payees", &get_register_payees);
    lib::add_command(r, "get_last_register_entry_for_payee", &get_last_register_entry_for_payee);
    lib::add_command(r, "void_check", &void_check);
}

}  // namespace qv::commands::banking_detail
