#include "lib/edit_version_gate.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/records_in_text.hpp"
#include "lib/app_state.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::lib {

namespace {

// The desktop's save commands whose records are read with their edit version.
constexpr VersionedSave kVersionedSaves[] = {
    {"update_product", "products", "product"},
    {"update_service", "services", "service"},
    {"update_customer", "customers", "customer"},
    {"update_vendor", "vendors", "vendor"},
    {"update_employee", "employees", "employee"},
    {"update_invoice", "invoices", "invoice"},
    {"update_estimate", "estimates", "estimate"},
    {"update_sales_order", "sales_orders", "order"},
    {"update_bill", "bills", "bill"},
    {"update_purchase_order", "purchase_orders", "order"},
    {"update_journal_entry", "journal_entries", "entry"},
    {"update_bank_account", "bank_accounts", "account"},
    {"update_recurring_invoice", "recurring_invoices", "recurring"},
    {"update_class", "classes", "class"},
    {"update_location", "locations", "location"},
    {"update_project", "projects", "project"},
    {"update_time_entry", "time_entries", "entry"},
    {"update_vehicle", "vehicles", "vehicle"},
    {"update_tax_rate", "tax_rates", "rate"},
    {"update_customer_contact", "customer_contacts", "contact"},
    {"update_recurring_bill", "recurring_bills", "recurring"},
    {"update_tax_jurisdiction", "tax_jurisdictions", "jurisdiction"},
    {"update_exchange_rate", "exchange_rates", "rate"},
    {"update_mileage_entry", "mileage_entries", "entry"},
    {"update_custom_report", "saved_reports", ""},
    {"update_purchase_order_status", "purchase_orders", ""},
    {"update_bank_register_entry", "journal_entries", "", true, "journalEntryId"},
    // Versioned by the fields their forms edit (ledger::contents_version):
    // balances and totals the program rewrites do not move it.
    {"update_account", "accounts", "account"},
    {"update_budget", "budgets", "budget"},
    {"update_budget_item", "budget_items", "item"},
    // Records kept without an edit version column: versioned by their contents
    // (ledger::contents_versioned_save).
    {"update_mileage_rate", "mileage_rates", "rate"},
    {"update_garnishment", "garnishments", "garnishment"},
    {"update_sales_tax_filing", "sales_tax_filings", "filing"},
    {"update_email_template", "email_templates", "template"},
    {"update_local_tax_definition", "local_tax_definitions", "definition"},
    {"update_receipt", "receipts", "receipt"},
};


// The settings records: one row each (id 1), kept without an edit version
// column, so versioned by their contents (ledger::contents_version).
constexpr SettingsRecord kSettingsRecords[] = {
    {"get_company_settings", "update_company_settings", "company_settings"},
    {"get_payment_settings", "update_payment_settings", "payment_settings"},
    {"get_email_settings", "update_email_settings", "email_settings"},
    {"get_direct_deposit_settings", "save_direct_deposit_settings", "direct_deposit_settings"},
};
constexpr std::int64_t kSettingsRow = 1;

const SettingsRecord* find_settings(std::string_view command, bool save) {
    for (const auto& s : kSettingsRecords)
        if ((save ? s.save : s.read) == command) return &s;
    return nullptr;
}

// The key a record's edit version is given under in a reply.
constexpr std::string_view kVersionKey = "row_version";

// `reply` (an object without "row_version") with "row_version", the contents
// version its record has now, added as its last key (the others keep their
// order); any other reply, or a record not there, as it is.
void with_contents_version(db::Database& db, std::string_view table, CommandReply& reply) {
    if (!reply.ok) return;
    auto found = json::find_records(reply.body, {}, kVersionKey, "id");
    // One record, the reply itself (not an array holding it).
    if (!found || found->size() != 1 || found->front().has_key ||
        found->front().close != reply.body.find_last_not_of(" \t\r\n"))
        return;
    std::optional<std::int64_t> version;
    {
        auto g = db::lock_connection(db);
        version = ledger::contents_version(g.conn(), table, kSettingsRow);
    }
    if (!version) return;
    const std::optional<json::Value> values[] = {json::Value(*version)};
    reply.body = json::with_member_at_end(reply.body, *found, values, kVersionKey);
}

// Where a reply holds records versioned by their contents: the member of the
// reply's object (empty: the reply itself) and the table of its records.
struct VersionedPlace {
    std::string_view member;
    std::string_view table;
};

// A successful reply with the contents version of each record at `places`
// (ledger::contents_versions, by the record's integer "id") added as the
// record's last key; a record with a version of its own, or not in its
// table, as it is, and the rest of the reply's text as it was. Any other
// reply as it is.
void with_record_contents_versions(db::Database& db, std::span<const VersionedPlace> places, CommandReply& reply) {
    if (!reply.ok || places.empty()) return;
    std::vector<std::string_view> members;
    if (!places.front().member.empty())
        for (const auto& p : places) members.push_back(p.member);
    const auto found = json::find_records(reply.body, members, kVersionKey, "id");
    if (!found || found->empty()) return;
    std::vector<std::optional<json::Value>> values(found->size());
    bool any = false;
    {
        auto g = db::lock_connection(db);
        for (std::size_t place = 0; place < places.size(); ++place) {
            std::vector<std::int64_t> ids;
            std::vector<std::size_t> at;  // the index in `found` of each of ids
            for (std::size_t i = 0; i < found->size(); ++i) {
                const json::FoundRecord& r = (*found)[i];
                if (r.place != place || r.has_key || !r.id) continue;
                ids.push_back(*r.id);
                at.push_back(i);
            }
            if (ids.empty()) continue;
            const auto versions = ledger::contents_versions(g.conn(), places[place].table, ids);
            for (std::size_t k = 0; k < versions.size(); ++k) {
                if (!versions[k]) continue;
                values[at[k]] = json::Value(*versions[k]);
                any = true;
            }
        }
    }
    if (any) reply.body = json::with_member_at_end(reply.body, *found, values, kVersionKey);
}

void with_record_contents_versions(db::Database& db, std::string_view table, CommandReply& reply) {
    const VersionedPlace whole[] = {{"", table}};
    with_record_contents_versions(db, whole, reply);
}

// A nested read's reply (ledger::nested_versioned_read) with the contents
// version of each record its members hold, as above.
void with_nested_contents_versions(db::Database& db, const ledger::NestedVersionedRead& read, CommandReply& reply) {
    const VersionedPlace members[] = {{read.first.member, read.first.table}, {read.second.member, read.second.table}};
    with_record_contents_versions(db, members, reply);
}

const VersionedSave* find_save(std::string_view command) {
    for (const auto& s : kVersionedSaves)
        if (s.command == command) return &s;
    return nullptr;
}

std::optional<std::int64_t> integer_of(const json::Value* v) {
    if (!v) return std::nullopt;
    if (const auto* i = v->signed_if()) return *i;
    if (const auto* u = v->unsigned_if(); u && *u <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(*u);
    return std::nullopt;
}

// The record the save names, with the version it read when it names one.
std::optional<ledger::VersionedRecord> saved_record(const VersionedSave& save, std::string_view args_json) {
    auto args = json::parse(args_json);
    if (!args || !args->is_object()) return std::nullopt;
    const json::Value* holder = save.record_key.empty() ? &*args : args->find(save.record_key);
    const auto id = integer_of(holder ? holder->find(save.id_key) : nullptr);
    if (!id) return std::nullopt;
    return ledger::VersionedRecord{save.table, *id, integer_of(args->find("expectedRowVersion")), ledger::contents_versioned_save(save.command) != nullptr};
}

std::optional<json::Value> stored_values(db::Database& db, const ledger::VersionedRecord& record) {
    auto g = db::lock_connection(db);
    return ledger::read_row_values(g.conn(), record.table, record.id);
}

}  // namespace

std::span<const VersionedSave> versioned_saves() { return kVersionedSaves; }

std::span<const SettingsRecord> settings_records() { return kSettingsRecords; }

std::string_view edit_version_table(std::string_view command) {
    const auto* s = find_save(command);
    return s ? s->table : std::string_view{};
}

namespace {

// A settings read or save (see run_at_edit_version).
CommandReply run_settings_call(db::Database& db, const SettingsRecord& record, bool save, std::string_view args_json,
                               const std::function<CommandReply()>& body) {
    if (!save) {
        CommandReply reply = body();
        with_contents_version(db, record.table, reply);
        return reply;
    }
    auto args = json::parse(args_json);
    const json::Value* sent = args && args->is_object() ? args->find("expectedRowVersion") : nullptr;
    const ledger::VersionedRecord versioned{record.table, kSettingsRow, integer_of(sent), true};
    return ledger::save_at_row_version(
        db, versioned,
        [&] {
            CommandReply reply = body();
            with_contents_version(db, record.table, reply);
            return reply;
        },
        [](const CommandReply& r) { return r.ok; },
        [](const ledger::RowVersionRefusal& r) { return CommandReply{false, r.message}; },
        [](const AppError& e) { return CommandReply{false, format_app_error(e)}; });
}

}  // namespace

CommandReply run_at_edit_version(AppState& state, std::string_view command, std::string_view args_json,
                                 const std::function<CommandReply()>& body) {
    if (!state.database) return body();
    if (const auto* settings = find_settings(command, true))
        return run_settings_call(*state.database, *settings, true, args_json, body);
    if (const auto* settings = find_settings(command, false))
        return run_settings_call(*state.database, *settings, false, args_json, body);
    if (const auto* read = ledger::contents_versioned_read(command)) {
        CommandReply reply = body();
        with_record_contents_versions(*state.database, read->table, reply);
        return reply;
    }
    if (const auto* nested = ledger::nested_versioned_read(command)) {
        CommandReply reply = body();
        with_nested_contents_versions(*state.database, *nested, reply);
        return reply;
    }
    const auto* save = find_save(command);
    if (!save) return body();
    const auto record = saved_record(*save, args_json);
    if (!record) return body();
    db::Database& db = *state.database;
    const auto audited_body = [&] {
        const auto before = stored_values(db, *record);
        const std::int64_t mark = ledger::last_audit_row(db);
        CommandReply reply = body();
        if (reply.ok) ledger::audit_named_row(db, record->table, record->id, mark, before);
        if (record->by_contents) with_record_contents_versions(db, record->table, reply);
        return reply;
    };
    return ledger::save_at_row_version(
        db, *record, audited_body, [](const CommandReply& r) { return r.ok; },
        [](const ledger::RowVersionRefusal& r) { return CommandReply{false, r.message}; },
        [](const AppError& e) { return CommandReply{false, format_app_error(e)}; });
}

}  // namespace qv::lib
