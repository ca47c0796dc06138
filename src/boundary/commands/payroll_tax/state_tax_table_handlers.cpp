// The host's state withholding table commands: the tables and their
// brackets, the built-in set, the import of a table file the client has
// already read on its own machine, and the blank templates. A table's state
// and year are checked by the services the window's commands call
// (services/payroll_tax/state_tables.hpp), in the same words. The import stores
// the table and its brackets in one transaction of the service. Tables carry
// no lease or row version; the imports and the template announce nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "boundary/bookkeeping.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll_tax/remote_tax_table_args.hpp"
#include "models/payroll_tax/state_tax_table.hpp"
#include "models/payroll_tax/tax_table_file.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "services/payroll_tax/state_tables.hpp"
#include "services/payroll_tax/state_tax_import.hpp"

namespace qv::boundary {

namespace {

constexpr const char* kStateTaxTables = "state_tax_tables";

// The record under `key` of an `args` object; read from null otherwise.
template <class T>
std::expected<T, BoundaryError> table_keyed(const json::Value& args, std::string_view key) {
    const json::Value* v = args.is_object() ? args.find(key) : nullptr;
    return read_remote_args<T>(v ? *v : json::Value());
}

RemoteResult remote_get_state_tax_tables(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(repo::list_state_tax_tables(db));
}

RemoteResult remote_get_state_tax_brackets(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TableArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::list_state_tax_brackets(db, a->table_id));
}

RemoteResult remote_create_state_tax_table(const SessionActor& actor, db::Database& db, json::Value args) {
    auto t = table_keyed<models::StateTaxTable>(args, "table");
    if (!t) return std::unexpected(std::move(t.error()));
    auto id = remote(payroll_tax::add_state_tax_table(db, *t));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_change(actor, db, kStateTaxTables, *id);
    return integer_result(*id);
}

// A record without an id changes nothing and announces nothing.
RemoteResult remote_update_state_tax_table(const SessionActor& actor, db::Database& db, json::Value args) {
    auto t = table_keyed<models::StateTaxTable>(args, "table");
    if (!t) return std::unexpected(std::move(t.error()));
    if (auto r = remote(payroll_tax::change_state_tax_table(db, *t)); !r) return std::unexpected(std::move(r.error()));
    if (t->id) record_remote_change(actor, db, kStateTaxTables, *t->id);
    return json::Value();
}

RemoteResult remote_delete_state_tax_table(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(repo::remove_state_tax_table(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kStateTaxTables, a->id);
    return json::Value();
}

RemoteResult remote_import_default_state_tables(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(payroll_tax::install_default_state_tables(db));
}

RemoteResult remote_import_state_tax_table(const SessionActor&, db::Database& db, json::Value args) {
    auto p = table_keyed<models::ParsedTaxTableFile>(args, "parsed");
    if (!p) return std::unexpected(std::move(p.error()));
    return remote_record(payroll_tax::save_imported_state_tax_table(db, *p));
}

// Any text outside the four tax types gives the flat-rate template.
RemoteResult remote_get_tax_table_template(const SessionActor&, db::Database&, json::Value args) {
    auto a = read_remote_args<models::TaxTypeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return to_json_result(std::string(payroll_tax::tax_table_template_text(repo::parse_state_tax_type(a->tax_type))));
}

}  // namespace

void register_state_tax_table_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_state_tax_tables", &remote_get_state_tax_tables);
    binder.bind("get_state_tax_brackets", &remote_get_state_tax_brackets);
    binder.bind("create_state_tax_table", &remote_create_state_tax_table);
    binder.bind("update_state_tax_table", &remote_update_state_tax_table);
    binder.bind("delete_state_tax_table", &remote_delete_state_tax_table);
    binder.bind("import_default_state_tables", &remote_import_default_state_tables);
    binder.bind("import_state_tax_table", &remote_import_state_tax_table);
    binder.bind("get_tax_table_template", &remote_get_tax_table_template);
}

}  // namespace qv::boundary
