#include "lib/edit_version_gate.hpp"

#include <cstdint>

#include "app_error.hpp"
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
    // Saved unchecked (see VersionedSave), audited by the table.
    {"update_account", "accounts", "account", false},
    {"update_budget", "budgets", "budget", false},
    {"update_budget_item", "budget_items", "item", false},
    {"update_customer_contact", "customer_contacts", "contact", false},
    {"update_recurring_bill", "recurring_bills", "recurring", false},
    {"update_tax_jurisdiction", "tax_jurisdictions", "jurisdiction", false},
    {"update_exchange_rate", "exchange_rates", "rate", false},
    {"update_mileage_entry", "mileage_entries", "entry", false},
    {"update_mileage_rate", "mileage_rates", "rate", false},
    {"update_garnishment", "garnishments", "garnishment", false},
    {"update_sales_tax_filing", "sales_tax_filings", "filing", false},
    {"update_email_template", "email_templates", "template", false},
    {"update_local_tax_definition", "local_tax_definitions", "definition", false},
    {"update_receipt", "receipts", "receipt", false},
    {"update_custom_report", "saved_reports", "", false},
    {"update_purchase_order_status", "purchase_orders", "", false},
    {"update_bank_register_entry", "journal_entries", "", false, "journalEntryId"},
};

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
    return ledger::VersionedRecord{save.table, *id, integer_of(args->find("expectedRowVersion"))};
}

std::optional<json::Value> stored_values(db::Database& db, const ledger::VersionedRecord& record) {
    auto g = db::lock_connection(db);
    return ledger::read_row_values(g.conn(), record.table, record.id);
}

}  // namespace

std::span<const VersionedSave> versioned_saves() { return kVersionedSaves; }

std::string_view edit_version_table(std::string_view command) {
    const auto* s = find_save(command);
    return s ? s->table : std::string_view{};
}

CommandReply run_at_edit_version(AppState& state, std::string_view command, std::string_view args_json,
                                 const std::function<CommandReply()>& body) {
    const auto* save = find_save(command);
    if (!save || !state.database) return body();
    const auto record = saved_record(*save, args_json);
    if (!record) return body();
    db::Database& db = *state.database;
    const auto audited_body = [&] {
        const auto before = stored_values(db, *record);
        const std::int64_t mark = ledger::last_audit_row(db);
        CommandReply reply = body();
        if (reply.ok) ledger::audit_named_row(db, record->table, record->id, mark, before);
        return reply;
    };
    return ledger::save_at_row_version(
        db, *record, audited_body, [](const CommandReply& r) { return r.ok; },
        [](const ledger::RowVersionRefusal& r) { return CommandReply{false, r.message}; },
        [](const AppError& e) { return CommandReply{false, format_app_error(e)}; });
}

}  // namespace qv::lib
