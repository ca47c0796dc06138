#include "lib/edit_version_gate.hpp"

#include <cstdint>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::lib {

namespace {

struct VersionedSave {
    std::string_view command;
    std::string_view table;
    std::string_view record_key;  // the argument holding the record and its id
};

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

}  // namespace

std::string_view edit_version_table(std::string_view command) {
    const auto* s = find_save(command);
    return s ? s->table : std::string_view{};
}

std::optional<std::string> edit_version_refusal(AppState& state, std::string_view command,
                                                std::string_view args_json) {
    const auto* save = find_save(command);
    if (!save || !state.database) return std::nullopt;
    // Cheap before the parse: most saves of the list carry no version.
    if (args_json.find("expectedRowVersion") == std::string_view::npos) return std::nullopt;
    auto args = json::parse(args_json);
    if (!args) return std::nullopt;  // the body answers unreadable arguments in its own words
    const auto expected = integer_of(args->find("expectedRowVersion"));
    const json::Value* record = args->find(save->record_key);
    const auto id = integer_of(record ? record->find("id") : nullptr);
    if (!expected || !id) return std::nullopt;
    auto checked = ledger::check_row_version(*state.database, save->table, *id, expected);
    if (checked) return std::nullopt;
    return checked.error().message;
}

}  // namespace qv::lib
