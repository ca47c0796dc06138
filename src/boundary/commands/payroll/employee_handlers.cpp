// The host's employee commands: the employee record with its sealed
// identifiers, opening balances from a previous payroll system, workers'
// compensation classes, new-hire reports, the state withholding certificate,
// and leaving and returning (final pay, termination, rehire, the move of a
// contractor to the vendors).
//
// Employee replies carry what the desktop's employee reads carry: never the
// Social Security number, never a bank number unsealed. Creates and changes
// that bring an identifier need the host's data key when the company's
// encryption is on (host_locked otherwise, before anything is written).
// Changes to one employee first ask the lease map ("employees"); updates
// compare the row_version the client read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/host_key.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/employment_lifecycle.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/payroll_host_args.hpp"
#include "models/payroll/payroll_records.hpp"
#include "models/payroll/payroll_requests.hpp"
#include "models/payroll/prior_payroll.hpp"
#include "models/payroll/workers_comp.hpp"
#include "models/payroll_tax/remote_tax_table_args.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/session_key.hpp"
#include "services/ledger/row_version.hpp"
#include "services/payroll/employee_identifiers.hpp"
#include "services/payroll/new_hire_reports.hpp"
#include "services/payroll/payroll_service.hpp"
#include "services/payroll/prior_payroll.hpp"
#include "services/payroll/state_certificate.hpp"
#include "services/payroll/termination_service.hpp"
#include "services/payroll/workers_comp.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

namespace {

// One spelling serves the lease lookup, the row_version comparison, the audit rows and the change
// notices. A lease is looked up by this name together with the employee's id, so a handler that
// spelled the table differently would not see that another client holds the record.
constexpr const char* kEmployeesTable = "employees";
constexpr std::string_view kIdentifierSecret = "encryption key for Social Security and bank account numbers";

// The key that seals the identifiers the record brings: host_locked when one
// is present, encryption is on and the host was not unlocked; the record's
// own rule failures answer `validation` with their sentence.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> identifier_key(db::Database& db,
                                                                                const models::Employee& e) {
    // The fields are taken from a copy: the caller's record must still carry its identifiers when
    // it is moved into the service, which seals them with the key returned here.
    models::Employee probe = e;
    auto fields = payroll::take_sensitive_fields(probe);
    if (!fields) return std::unexpected(boundary_error(std::string(codes::kValidation), fields.error()));
    // With no identifier in the record there is nothing to seal, so the session key is returned as
    // it stands and no unlock is demanded. Changing only an address, for example, does not fail
    // with host_locked. Both callers write **key, through the expected and then the unique_ptr, so
    // a success from this function has to hold a non-null pointer.
    if (!fields->any()) return crypto::session_data_key();
    return require_host_data_key(db, kIdentifierSecret);
}

// A client may send no arguments at all: null is read as an empty object, and a missing filter
// becomes a default EmployeeFilter. The answers to null, {} and a null filter are therefore the
// same list.
RemoteResult remote_list_employees(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::query_employees(db, a->filter.value_or(models::EmployeeFilter{})));
}

// The same repository read also builds the replies of create and update, so a client gets an
// employee in one shape whichever of the three commands it called.
RemoteResult remote_get_employee(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_employee(db, a->id));
}

// No lease is asked for, since a record that does not exist yet cannot be held. The order matters
// otherwise: key, create, bookkeeping, then the read for the reply.
RemoteResult remote_create_employee(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // This has to come before the create, both because a locked host must refuse with nothing
    // written and because the create moves the record out of the arguments, leaving nothing
    // dependable to inspect.
    auto key = identifier_key(db, a->employee);
    if (!key) return std::unexpected(std::move(key.error()));
    auto made = payroll::create_employee_with_identifiers(db, **key, std::move(a->employee));
    // The identifier services report failures as display text, not as the error type that remote()
    // converts elsewhere in these handlers, so the text has to be turned back into a boundary
    // error here and in the update.
    if (!made) return std::unexpected(boundary_error_from_display_text(made.error()));
    const std::int64_t id = made->id.value_or(0);
    // Bookkeeping follows the successful create, so a refused one leaves no audit row and no
    // notice for a record that was never made.
    record_remote_create(actor, db, kEmployeesTable, id);
    // The reply is read from the database again instead of being built from the service's result,
    // so it shows the row as it stands after the bookkeeping and carries only what an ordinary
    // employee read carries.
    return remote_record(repo::load_employee(db, id));
}

// Several gates are passed before anything is saved: readable arguments, a usable key, an id, no
// lease held against the caller, and a matching row_version. Each returns its own error, and the
// first to fail decides the answer. A bad identifier is therefore reported even when the record is
// also held.
RemoteResult remote_update_employee(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto key = identifier_key(db, a->employee);
    if (!key) return std::unexpected(std::move(key.error()));
    // Create and update share one argument type, in which the id is optional because a new record
    // has none. The update has to insist on it here, before the optional is dereferenced on the
    // next line.
    if (!a->employee.id) return std::unexpected(static_boundary_error(codes::kInvalidArgs, "Employee ID required"));
    const std::int64_t id = *a->employee.id;
    if (auto held = check_record_not_held(actor, db, kEmployeesTable, id)) return std::unexpected(std::move(*held));
    // The save is handed over as a callback so that it runs under the version comparison and not
    // ahead of it. If the client read version 4 and the row has since reached 5, its older copy
    // must not overwrite the newer one. The callback captures the arguments and the key by
    // reference, so it may only run during this call.
    return remote_at_row_version(db, kEmployeesTable, id, a->expected_row_version, [&]() -> RemoteResult {
        auto saved = payroll::update_employee_with_identifiers(db, **key, std::move(a->employee));
        if (!saved) return std::unexpected(boundary_error_from_display_text(saved.error()));
        // Inside the callback, so that the update is audited and announced only when the version
        // matched and the save succeeded.
        record_remote_update(actor, db, kEmployeesTable, id);
        return remote_record(repo::load_employee(db, id));
    });
}

// Only the lease protects a delete: the arguments bring an id and no row_version, so there is no
// comparison with what the client last read.
RemoteResult remote_delete_employee(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kEmployeesTable, a->id)) return std::unexpected(std::move(*held));
    if (auto r = remote(payroll::remove_employee(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // Reached only after the removal succeeded. The employee is named by table and id alone, as
    // there may be no row left to read.
    record_remote_change(actor, db, kEmployeesTable, a->id);
    return json::Value();
}

// Looked up by employee, while the delete command below takes the id of one stored entry. The two
// ids are not interchangeable.
RemoteResult remote_list_prior_payroll(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::load_prior_payroll(db, a->employee_id));
}

// Takes the same arguments as the set command but leaves the database parameter unnamed, so the
// figures are judged purely on what was sent. A client can try an entry here and then send the
// identical arguments to store it.
RemoteResult remote_check_prior_payroll(const SessionActor&, db::Database&, json::Value args) {
    auto a = read_remote_args<models::PriorPayrollArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return to_json_result(payroll::check_prior_payroll_figures(a->prior));
}

// Opening balances belong to the employee: other clients refresh the employee.
RemoteResult remote_set_prior_payroll(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PriorPayrollArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(payroll::store_prior_payroll(db, a->prior));
    if (!id) return std::unexpected(std::move(id.error()));
    // The notice and the reply carry different ids. If entry 12 is stored for employee 7, other
    // clients are told that employees row 7 changed, while the caller receives 12.
    announce_row_change(db, kEmployeesTable, a->prior.employee_id);
    return integer_result(*id);
}

// The id is that of the opening-balance entry, as returned by the set command, not the employee's.
RemoteResult remote_delete_prior_payroll(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_null(payroll::remove_prior_payroll(db, a->id));
}

// The arguments are not read, so whatever a client sends with this command is ignored and cannot
// cause a refusal.
RemoteResult remote_get_workers_comp_classes(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(payroll::load_workers_comp_classes(db));
}

// The reply is the bare id of the stored class, which lets a client that sent a new class refer to
// it afterwards, for instance when assigning it to an employee.
RemoteResult remote_save_workers_comp_class(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::WorkersCompClassArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(payroll::store_workers_comp_class(db, std::move(a->workers_comp_class)));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

RemoteResult remote_delete_workers_comp_class(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_null(payroll::remove_workers_comp_class(db, a->id));
}

RemoteResult remote_get_employee_workers_comp_class(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto c = remote(payroll::load_employee_workers_comp_class(db, a->employee_id));
    if (!c) return std::unexpected(std::move(c.error()));
    // Two layers are unwrapped. The expected was checked above, so *c is the optional: empty means
    // no class is assigned and answers null, and **c is the value itself. An unassigned employee
    // is thus an ordinary answer and not an error.
    return *c ? json::Value(**c) : json::Value();
}

// A missing employee or class is named in plain words, checked inside the
// assignment's transaction, as the desktop command does.
RemoteResult remote_set_employee_workers_comp_class(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeClassArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Check and assignment share one transaction, so neither row can disappear between them. A
    // failed status returned from the callback ends the transaction as a failure, and remote_null
    // passes that on in place of the null reply.
    return remote_null(db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The class is optional. When it is absent there is no class row to look for, and the
        // empty value goes straight on to the assignment.
        if (a->class_id) {
            // Each entry gives a table, an id and the words to use for it in the refusal, so a
            // class deleted by someone else in the meantime is reported as a missing class and not
            // as a raw constraint failure.
            if (auto r = db::require_rows(c, {{"employees", a->employee_id, "Employee"},
                                              {"workers_comp_classes", *a->class_id, "Workers' compensation class"}});
                !r)
                return r;
        }
        return payroll::assign_employee_workers_comp_class(db, a->employee_id, a->class_id);
    }));
}

// The choice about the overtime premium travels with each request, so two clients can ask for the
// same period with different settings without affecting each other.
RemoteResult remote_get_workers_comp_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::WorkersCompReportArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(
        payroll::build_workers_comp_report(db, a->start_date, a->end_date, a->include_overtime_premium));
}

// Overdue against the host's local date.
RemoteResult remote_get_new_hire_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_report_args<models::PeriodArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The period and the current day are separate inputs. A report on January hires asked for in
    // March covers January but judges what is overdue as of the day in March, so the same request
    // can answer differently later.
    return remote_record(payroll::get_new_hire_report(db, a->start_date, a->end_date, dates::local_today()));
}

RemoteResult remote_mark_new_hire_reported(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::NewHireReportedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(payroll::mark_new_hire_reported(db, a->employee_id, a->reported_on)); !r)
        return std::unexpected(std::move(r.error()));
    // The reported date is kept as part of the employee's data, so the notice names the employee
    // and clients showing that record know to read it again.
    announce_row_change(db, kEmployeesTable, a->employee_id);
    return json::Value();
}

RemoteResult remote_get_state_certificate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StateCertificateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A tax_year from the client wins. Without one the year comes from the host's local date, so a
    // request made on 14 March 2025 is answered for 2025, whatever the client's own clock says.
    // The default CivilDate matters only if the local date could not be parsed.
    const std::int32_t year = a->tax_year.value_or(dates::parse_civil_date(dates::local_today()).value_or(dates::CivilDate{}).year);
    return remote_record(payroll::describe_state_certificate(db, a->state, year));
}

// Asks for no lease and records nothing, unlike the termination below, so the figures can be
// looked at while another client holds the employee.
RemoteResult remote_plan_final_pay(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FinalPayArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::plan_final_pay(db, a->employee_id, a->termination_date));
}

// The draft final run (or null); the employee and a new run are announced.
RemoteResult remote_terminate_employee(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TerminateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const std::int64_t id = a->request.employee_id;
    if (auto held = check_record_not_held(actor, db, kEmployeesTable, id)) return std::unexpected(std::move(*held));
    // The result has two layers: a failure, or success with an optional run. An empty optional
    // means the termination went through without a draft run, so it must not be treated as an
    // error.
    auto run = remote(payroll::terminate_employee(db, a->request));
    if (!run) return std::unexpected(std::move(run.error()));
    record_remote_update(actor, db, kEmployeesTable, id);
    // Both the run and its id are optional, and both are tested before the dereference. For
    // employee 7 with draft run 31 the records are an update of employees 7 and a create of
    // pay_runs 31. With no run, only the first is made and the reply is null.
    if (*run && (*run)->id) record_remote_create(actor, db, "pay_runs", *(*run)->id);
    return *run ? record_result(**run) : json::Value();
}

// The employee comes back under the same id, so this is recorded as an update and not as a create.
// The reply is null, and a client that wants the new state has to read the employee again.
RemoteResult remote_rehire_employee(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RehireArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kEmployeesTable, a->employee_id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(payroll::rehire_employee(db, a->employee_id, a->hire_date)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_update(actor, db, kEmployeesTable, a->employee_id);
    return json::Value();
}

// The new vendor's id.
RemoteResult remote_move_contractor_to_vendors(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Only the employee is checked against the leases, because the vendor does not exist until the
    // service returns its id.
    if (auto held = check_record_not_held(actor, db, kEmployeesTable, a->employee_id))
        return std::unexpected(std::move(*held));
    auto vendor = remote(payroll::move_contractor_to_vendors(db, a->employee_id));
    if (!vendor) return std::unexpected(std::move(vendor.error()));
    // Two records result from one move: the employee counts as updated, not deleted, and the
    // vendor as created. Leaving out either would leave clients that show that list with an
    // outdated view.
    record_remote_update(actor, db, kEmployeesTable, a->employee_id);
    record_remote_create(actor, db, "vendors", *vendor);
    return integer_result(*vendor);
}

}  // namespace

// The handlers have internal linkage, so binding them here is the only way the rest of the program
// reaches them. The strings are the names clients send, so renaming a handler is harmless while
// changing its string breaks the callers.
void register_payroll_employee_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_employees", &remote_list_employees);
    binder.bind("get_employee", &remote_get_employee);
    binder.bind("create_employee", &remote_create_employee);
    binder.bind("update_employee", &remote_update_employee);
    binder.bind("delete_employee", &remote_delete_employee);
    binder.bind("list_prior_payroll", &remote_list_prior_payroll);
    binder.bind("check_prior_payroll", &remote_check_prior_payroll);
    binder.bind("set_prior_payroll", &remote_set_prior_payroll);
    binder.bind("delete_prior_payroll", &remote_delete_prior_payroll);
    binder.bind("get_workers_comp_classes", &remote_get_workers_comp_classes);
    binder.bind("save_workers_comp_class", &remote_save_workers_comp_class);
    binder.bind("delete_workers_comp_class", &remote_delete_workers_comp_class);
    binder.bind("get_employee_workers_comp_class", &remote_get_employee_workers_comp_class);
    binder.bind("set_employee_workers_comp_class", &remote_set_employee_workers_comp_class);
    binder.bind("get_workers_comp_report", &remote_get_workers_comp_report);
    binder.bind("get_new_hire_report", &remote_get_new_hire_report);
    binder.bind("mark_new_hire_reported", &remote_mark_new_hire_reported);
    binder.bind("get_state_certificate", &remote_get_state_certificate);
    binder.bind("plan_final_pay", &remote_plan_final_pay);
    binder.bind("terminate_employee", &remote_terminate_employee);
    binder.bind("rehire_employee", &remote_rehire_employee);
    binder.bind("move_contractor_to_vendors", &remote_move_contractor_to_vendors);
}

}  // namespace qv::boundary
