#include "lib/edit_version_gate.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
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

// `reply` (an object without "row_version") with "row_version", the contents
// version its record has now, added as its last key (the others keep their
// order); any other reply, or a record not there, as it is.
void with_contents_version(db::Database& db, std::string_view table, CommandReply& reply) {
    if (!reply.ok) return;
    const auto body = json::parse(reply.body);
    if (!body || !body->is_object() || body->find("row_version")) return;
    const auto close = reply.body.find_last_of('}');
    if (close == std::string::npos) return;
    std::optional<std::int64_t> version;
    {
        auto g = db::lock_connection(db);
        version = ledger::contents_version(g.conn(), table, kSettingsRow);
    }
    if (!version) return;
    const std::string member = "\"row_version\":" + std::to_string(*version);
    reply.body.insert(close, body->size() == 0 ? member : "," + member);
}

// A successful reply of a read or save of records versioned by their
// contents, with the contents version of each record it gives
// (ledger::add_contents_versions); any other reply as it is.
void with_record_contents_versions(db::Database& db, std::string_view table, CommandReply& reply) {
    if (!reply.ok) return;
    auto body = json::parse(reply.body);
    if (!body) return;
    // Which records had a version of their own before (noted, not copied).
    std::vector<bool> had;
    if (const auto* items = body->array_if()) {
        for (const auto& item : *items) {
            if (!item.is_object()) return;
            had.push_back(item.find("row_version") != nullptr);
        }
    } else {
        had.push_back(body->find("row_version") != nullptr);
    }
    {
        auto g = db::lock_connection(db);
        if (!ledger::add_contents_versions(g.conn(), table, *body)) return;
    }
    // The version each record gained, in the order of the reply's records.
    std::vector<std::optional<std::string>> added;
    const auto gained = [](bool had_one, const json::Value& now) -> std::optional<std::string> {
        if (!now.is_object() || had_one) return std::nullopt;
        const json::Value* v = now.find("row_version");
        return v ? std::optional<std::string>(json::write(*v)) : std::nullopt;
    };
    if (const auto* items = body->array_if()) {
        for (std::size_t i = 0; i < items->size(); ++i) added.push_back(gained(had[i], (*items)[i]));
    } else {
        added.push_back(gained(had[0], *body));
    }
    // The reply's text as it was (keys in their order, numbers as written),
    // each record's version added as its last key.
    const int record_depth = body->is_array() ? 2 : 1;
    std::string out;
    out.reserve(reply.body.size() + added.size() * 32);
    int depth = 0;
    bool in_text = false;
    bool escaped = false;
    std::size_t record = 0;
    for (const char ch : reply.body) {
        if (in_text) {
            out += ch;
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') in_text = false;
            continue;
        }
        if (ch == '"') {
            in_text = true;
        } else if (ch == '{' || ch == '[') {
            ++depth;
        } else if (ch == '}' || ch == ']') {
            if (depth == record_depth && ch == '}') {
                if (record < added.size() && added[record]) out += ",\"row_version\":" + *added[record];
                ++record;
            }
            --depth;
        }
        out += ch;
    }
    if (record == added.size()) reply.body = std::move(out);
}

// A successful reply of a nested read (ledger::nested_versioned_read) with
// the contents version of each record its members hold, added as the
// record's last key; the rest of the reply's text as it was (keys in their
// order, numbers as written). Any other reply as it is.
void with_nested_contents_versions(db::Database& db, const ledger::NestedVersionedRead& read, CommandReply& reply) {
    if (!reply.ok) return;
    auto body = json::parse(reply.body);
    if (!body || !body->is_object()) return;
    const json::Value before = *body;
    {
        auto g = db::lock_connection(db);
        if (!ledger::add_nested_contents_versions(g.conn(), read, *body)) return;
    }
    const auto gained = [](const json::Value& was, const json::Value& now) -> std::optional<std::string> {
        if (!now.is_object() || was.find("row_version")) return std::nullopt;
        const json::Value* v = now.find("row_version");
        return v ? std::optional<std::string>(json::write(*v)) : std::nullopt;
    };
    // Per member: the version each of its records gained, in their order.
    std::vector<std::pair<std::string, std::vector<std::optional<std::string>>>> added;
    for (const ledger::VersionedMember& m : {read.first, read.second}) {
        const json::Value* now = body->find(m.member);
        const json::Value* was = before.find(m.member);
        if (!now || !was) continue;
        std::vector<std::optional<std::string>> versions;
        if (const auto* items = now->array_if()) {
            for (std::size_t i = 0; i < items->size(); ++i) versions.push_back(gained((*was->array_if())[i], (*items)[i]));
        } else {
            versions.push_back(gained(*was, *now));
        }
        added.emplace_back(std::string(m.member), std::move(versions));
    }
    std::size_t expected = 0;
    for (const auto& [member, versions] : added)
        for (const auto& v : versions) expected += v ? 1 : 0;
    std::string out;
    out.reserve(reply.body.size() + expected * 32);
    int depth = 0;
    bool in_text = false;
    bool escaped = false;
    std::string token;  // the last text at the top level: the key of the member that follows
    const std::vector<std::optional<std::string>>* member = nullptr;
    bool member_is_list = false;
    std::size_t index = 0;
    std::size_t inserted = 0;
    const auto insert = [&](std::size_t at) {
        if (member && at < member->size() && (*member)[at]) {
            out += ",\"row_version\":" + *(*member)[at];
            ++inserted;
        }
    };
    for (const char ch : reply.body) {
        if (in_text) {
            out += ch;
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') in_text = false;
            else if (depth == 1) token += ch;
            continue;
        }
        if (ch == '"') {
            in_text = true;
            if (depth == 1) token.clear();
        } else if (ch == '{' || ch == '[') {
            if (depth == 1) {
                member = nullptr;
                for (const auto& [name, versions] : added)
                    if (name == token) member = &versions;
                member_is_list = ch == '[';
                index = 0;
            }
            ++depth;
        } else if (ch == '}' || ch == ']') {
            if (ch == '}' && depth == 2 && !member_is_list) insert(0);
            if (ch == '}' && depth == 3 && member_is_list) insert(index++);
            --depth;
        }
        out += ch;
    }
    if (inserted == expected) reply.body = std::move(out);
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
