// The host's payroll set-up commands: the withholding reclass review, local
// taxes (definitions, brackets, employee assignments, paycheck amounts),
// garnishment orders and the employer's state unemployment rates. None takes
// an edit lease or carries a row version. Records sent under one key
// ("definition", "assignment", "garnishment", "rate") are read from null when
// the key is missing, so the reader's own message answers.
//
// Resolving a reclass runs its check and split in one transaction of the
// service: of two resolves of one paycheck at once, the second is refused
// with "That paycheck has nothing left to sort out." and changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boundary/bookkeeping.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/payroll_host_args.hpp"
#include "models/payroll/payroll_records.hpp"
#include "models/payroll_tax/local_tax.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"
#include "models/payroll_tax/remote_tax_table_args.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/payroll_tax/suta_rate_rows.hpp"
#include "services/payroll/garnishments.hpp"
#include "services/payroll_tax/rate_checks.hpp"
#include "services/payroll_tax/state_tables.hpp"
#include "services/payroll_tax/tax_table_edits.hpp"
#include "services/payroll_tax/withholding_reclass.hpp"

namespace qv::boundary {

// Turns each named payroll set-up command into a typed read of its JSON arguments, a call into a
// service or repository, and a JSON answer. The handlers share one signature (actor, database,
// arguments), which is what lets the binder at the end of the file hold them by command name. A
// failed step returns its error at once and the later steps don't run, so a change is recorded or
// announced only after the store has succeeded. The handlers keep no state between calls; rules
// about the data live in the services, and only argument checks such as a missing id are made
// here.
struct RemoteResolveArgs {
    std::int64_t payroll_item_id = 0;  // required
    // The two amounts travel to the service together as sent. This handler does no arithmetic on
    // them and doesn't compare them with the paycheck.
    double federal_amount = 0;         // required
    double state_amount = 0;           // required
};
QV_JSON_RECORD_DECLARE(RemoteResolveArgs);
// A field listed without `defaulted` has to be present, so the zeros in the struct are starting
// values and not fallbacks: a request that leaves out state_amount is refused rather than read as
// a split with 0 for the state.
QV_JSON_RECORD_NAMED(RemoteResolveArgs, "ResolveArgs", field("payroll_item_id", &Self::payroll_item_id),
                     field("federal_amount", &Self::federal_amount), field("state_amount", &Self::state_amount));

struct RemoteLocalTaxItemArgs {
    std::int64_t payroll_item_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RemoteLocalTaxItemArgs);
QV_JSON_RECORD_NAMED(RemoteLocalTaxItemArgs, "PayrollItemArgs", field("payroll_item_id", &Self::payroll_item_id));

namespace {

// Create, update, delete and the bracket save all record under this one name, so every recorded
// change to a local tax, its brackets included, is filed against its definition row.
constexpr const char* kLocalTaxTable = "local_tax_definitions";
constexpr const char* kGarnishmentsTable = "garnishments";
constexpr const char* kSutaRatesTable = "employer_suta_rates";

// The record under `key` of an `args` object; read from null otherwise.
template <class T>
std::expected<T, BoundaryError> keyed_record(const json::Value& args, std::string_view key) {
    // find is called only on an object, and a null pointer stands for both "not an object" and "no
    // such key". With the key "rate", {"rate": {...}} hands the inner record to the reader, while
    // {} and [] both hand it a null value. The pointer refers into args, so it must be used before
    // args goes away, as the next line does.
    const json::Value* v = args.is_object() ? args.find(key) : nullptr;
    return read_remote_args<T>(v ? *v : json::Value());
}

RemoteResult remote_get_withholding_reclass_notice(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(payroll_tax::build_withholding_reclass_notice(db));
}

// Takes no arguments and answers null on success. Unlike the resolve below, it names no row and
// makes no change record, which is why the actor is left unnamed.
RemoteResult remote_acknowledge_withholding_reclass(const SessionActor&, db::Database& db, json::Value) {
    if (auto r = remote(payroll_tax::store_reclass_acknowledgement(db)); !r) return std::unexpected(r.error());
    return json::Value();
}

RemoteResult remote_resolve_withholding_reclass(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteResolveArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The result lives only inside this if statement: a refusal by the service's check leaves
    // through the return, and success falls through to the change record with nothing to carry
    // over.
    if (auto r = remote(payroll_tax::apply_withholding_reclass(db, a->payroll_item_id, a->federal_amount,
                                                               a->state_amount));
        !r)
        return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, "payroll_items", a->payroll_item_id);
    return json::Value();
}

RemoteResult remote_get_local_tax_definitions(const SessionActor&, db::Database& db, json::Value args) {
    // The default-built filter is what the list uses when the client sends none, so it has to
    // exist before the arguments are looked at.
    models::LocalTaxFilter filter;
    // The filter is optional, so keyed_record won't do: it would pass a missing key to the reader
    // as null and let the reader answer with its own message. Here arguments that aren't an
    // object, a missing key and {"filter": null} all keep the default filter. Any other value must
    // read as a filter, or the command fails instead of quietly listing with the default.
    if (const json::Value* f = args.is_object() ? args.find("filter") : nullptr; f && !f->is_null()) {
        auto read = read_remote_args<models::LocalTaxFilter>(*f);
        if (!read) return std::unexpected(std::move(read.error()));
        filter = std::move(*read);
    }
    return remote_record(repo::list_local_tax_definitions(db, filter));
}

RemoteResult remote_create_local_tax_definition(const SessionActor& actor, db::Database& db, json::Value args) {
    auto d = keyed_record<models::LocalTaxDefinition>(args, "definition");
    if (!d) return std::unexpected(std::move(d.error()));
    // Create and update share one store function, and the id is what tells it which row is meant.
    // Clearing it keeps a create that arrives with id 7 from being taken as a change to row 7.
    d->id.reset();
    auto id = remote(payroll_tax::store_local_tax_definition(db, *d));
    if (!id) return std::unexpected(std::move(id.error()));
    // The id comes from the store's answer, because the record's own id was emptied above.
    record_remote_change(actor, db, kLocalTaxTable, *id);
    // The row is read back by its new id, so the client receives the definition as stored, not an
    // echo of what it sent.
    return remote_record(repo::load_local_tax_definition(db, *id));
}

// The window's save: the name, the rates and the wage-base limit checked, an
// id naming no row refused as not found, before anything is written.
RemoteResult remote_update_local_tax_definition(const SessionActor& actor, db::Database& db, json::Value args) {
    auto d = keyed_record<models::LocalTaxDefinition>(args, "definition");
    if (!d) return std::unexpected(std::move(d.error()));
    // Must come before the store call: the same function serves create, so a record without an id
    // must not reach it from here. The check also guarantees that the optional holds a value where
    // it is dereferenced below.
    if (!d->id) return std::unexpected(static_boundary_error(codes::kValidation, "Definition ID required"));
    if (auto r = remote(payroll_tax::store_local_tax_definition(db, *d)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kLocalTaxTable, *d->id);
    return remote_record(repo::load_local_tax_definition(db, *d->id));
}

// Refused while a paycheck carries the tax (the desktop rule).
RemoteResult remote_delete_local_tax_definition(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service makes the check and the delete in this one call. A refusal comes back as its
    // error, and the handler leaves before a deletion is recorded.
    if (auto r = remote(payroll_tax::delete_local_tax_definition(db, a->id)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kLocalTaxTable, a->id);
    return json::Value();
}

RemoteResult remote_get_local_tax_brackets(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::LocalTaxArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_local_tax_brackets(db, a->local_tax_id));
}

RemoteResult remote_save_local_tax_brackets(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BracketsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The brackets go to the service as one list under their tax, so the client sends the list for
    // the tax and not a single bracket.
    if (auto r = remote(payroll_tax::save_local_tax_brackets(db, a->local_tax_id, a->brackets)); !r)
        return std::unexpected(std::move(r.error()));
    // Brackets get no change record of their own. Saving five brackets of tax 12 records one
    // change, to definition 12.
    record_remote_change(actor, db, kLocalTaxTable, a->local_tax_id);
    return json::Value();
}

RemoteResult remote_get_employee_local_taxes(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_employee_local_taxes(db, a->employee_id));
}

// The assignment is announced but not recorded under an actor, so the actor is left unnamed. The
// same holds for the removal below.
RemoteResult remote_assign_local_tax_to_employee(const SessionActor&, db::Database& db, json::Value args) {
    auto a = keyed_record<models::EmployeeLocalTax>(args, "assignment");
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(payroll_tax::assign_local_tax_to_employee(db, *a));
    if (!id) return std::unexpected(std::move(id.error()));
    // The row announced is the employee's, not the assignment's, taken from the record the client
    // sent. The assignment's own id goes only into the answer.
    announce_row_change(db, "employees", a->employee_id);
    return integer_result(*id);
}

RemoteResult remote_remove_local_tax_from_employee(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RemoveLocalTaxArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The assignment is found by the pair of employee and local tax, so the client doesn't need
    // the id that the assign command answered.
    if (auto r = remote(repo::deactivate_employee_local_tax(db, a->employee_id, a->local_tax_id)); !r)
        return std::unexpected(std::move(r.error()));
    announce_row_change(db, "employees", a->employee_id);
    return json::Value();
}

RemoteResult remote_get_payroll_item_local_taxes(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteLocalTaxItemArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_payroll_item_local_taxes(db, a->payroll_item_id));
}

RemoteResult remote_get_garnishments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::list_garnishments(db, a->employee_id));
}

// Garnishments have separate service functions for insert and update, unlike local tax
// definitions, where one store function does both. That is why the record goes on without its id
// being cleared.
RemoteResult remote_create_garnishment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto g = keyed_record<models::Garnishment>(args, "garnishment");
    if (!g) return std::unexpected(std::move(g.error()));
    auto id = remote(payroll::insert_garnishment(db, *g));
    if (!id) return std::unexpected(std::move(id.error()));
    // Two rows are reported: the garnishment under its new id together with the actor, then the
    // employee it belongs to, so a listener that follows only employees hears of it too.
    record_remote_change(actor, db, kGarnishmentsTable, *id);
    announce_row_change(db, "employees", g->employee_id);
    return integer_result(*id);
}

RemoteResult remote_update_garnishment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto g = keyed_record<models::Garnishment>(args, "garnishment");
    if (!g) return std::unexpected(std::move(g.error()));
    if (auto r = remote(payroll::store_garnishment(db, *g)); !r) return std::unexpected(std::move(r.error()));
    // The id is optional in the record and this handler doesn't check it. value_or keeps the call
    // from reading an empty optional, and an absent id is recorded as 0.
    record_remote_change(actor, db, kGarnishmentsTable, g->id.value_or(0));
    announce_row_change(db, "employees", g->employee_id);
    return json::Value();
}

RemoteResult remote_delete_garnishment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(payroll::remove_garnishment(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kGarnishmentsTable, a->id);
    return json::Value();
}

RemoteResult remote_get_employer_suta_rates(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(repo::list_employer_suta_rates(db));
}

// One command saves a rate; there is no separate create and update. The handler doesn't look at
// the record's id, and both the change record and the answer use the id that the store returns.
RemoteResult remote_save_employer_suta_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto rate = keyed_record<models::EmployerSutaRate>(args, "rate");
    if (!rate) return std::unexpected(std::move(rate.error()));
    auto id = remote(payroll_tax::store_employer_suta_rate(db, *rate));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_change(actor, db, kSutaRatesTable, *id);
    return integer_result(*id);
}

RemoteResult remote_delete_employer_suta_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Goes straight to the repository, while saving a rate goes through the service.
    if (auto r = remote(repo::remove_employer_suta_rate(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kSutaRatesTable, a->id);
    return json::Value();
}

RemoteResult remote_get_states_missing_suta_rate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TaxYearArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Unwrapped by hand because this answer is built with to_json_result, which is given the bare
    // value. remote_record, used by the other reads, takes the result with its error still inside.
    auto states = remote(payroll_tax::states_missing_suta_rate(db, a->tax_year));
    if (!states) return std::unexpected(std::move(states.error()));
    return to_json_result(*states);
}

}  // namespace

// The handlers have internal linkage, so this function is the only way to them from outside the
// file: a new handler can't be called until it is bound here. Callers know only the quoted names,
// so a function can be renamed freely, but changing a string breaks the clients that send it.
void register_payroll_setup_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_withholding_reclass_notice", &remote_get_withholding_reclass_notice);
    binder.bind("acknowledge_withholding_reclass", &remote_acknowledge_withholding_reclass);
    binder.bind("resolve_withholding_reclass", &remote_resolve_withholding_reclass);
    binder.bind("get_local_tax_definitions", &remote_get_local_tax_definitions);
    binder.bind("create_local_tax_definition", &remote_create_local_tax_definition);
    binder.bind("update_local_tax_definition", &remote_update_local_tax_definition);
    binder.bind("delete_local_tax_definition", &remote_delete_local_tax_definition);
    binder.bind("get_local_tax_brackets", &remote_get_local_tax_brackets);
    binder.bind("save_local_tax_brackets", &remote_save_local_tax_brackets);
    binder.bind("get_employee_local_taxes", &remote_get_employee_local_taxes);
    binder.bind("assign_local_tax_to_employee", &remote_assign_local_tax_to_employee);
    binder.bind("remove_local_tax_from_employee", &remote_remove_local_tax_from_employee);
    binder.bind("get_payroll_item_local_taxes", &remote_get_payroll_item_local_taxes);
    binder.bind("get_garnishments", &remote_get_garnishments);
    binder.bind("create_garnishment", &remote_create_garnishment);
    binder.bind("update_garnishment", &remote_update_garnishment);
    binder.bind("delete_garnishment", &remote_delete_garnishment);
    binder.bind("get_employer_suta_rates", &remote_get_employer_suta_rates);
    binder.bind("save_employer_suta_rate", &remote_save_employer_suta_rate);
    binder.bind("delete_employer_suta_rate", &remote_delete_employer_suta_rate);
    binder.bind("get_states_missing_suta_rate", &remote_get_states_missing_suta_rate);
}

}  // namespace qv::boundary
