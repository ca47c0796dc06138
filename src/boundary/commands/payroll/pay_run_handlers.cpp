// The host's pay-run commands: runs from draft to approved to processed,
// their paychecks (inputs, removal, class and account splits), the pay-run
// screen's hidden columns, voids of processed payroll, leave balances and
// tracked hours.
//
// A change to a stored run or one of its paychecks first asks the lease map
// ("pay_runs" with the run's id). Creating a run stamps and audits it;
// approving, processing and deleting audit and announce it; changes to its
// paychecks and voids announce the run alone (the services write their own
// audit rows where they keep any).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boundary/bookkeeping.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/payroll_records.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "services/payroll/item_splits.hpp"
#include "services/payroll/overtime_service.hpp"
#include "services/payroll/pay_runs.hpp"
#include "services/payroll/payroll_void_service.hpp"
#include "services/payroll/pto_ledger.hpp"

namespace qv::boundary {

struct RemotePayRunListArgs {
    std::optional<models::PayRunFilter> filter;  // absent or null: every run
};
QV_JSON_RECORD_DECLARE(RemotePayRunListArgs);
// Marking the field as defaulted lets an object without the key be read as no filter. Without the
// mark the key would be required, as payroll_item_id is below.
QV_JSON_RECORD_NAMED(RemotePayRunListArgs, "PayRunListArgs", field("filter", &Self::filter, defaulted));

// Carries the id of a single paycheck row. It is not models::PayrollItemArgs, which the update
// command reads and which finds a paycheck by its run and employee, even though the record name
// given below is the same.
struct RemotePayrollItemIdArgs {
    std::int64_t payroll_item_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RemotePayrollItemIdArgs);
QV_JSON_RECORD_NAMED(RemotePayrollItemIdArgs, "PayrollItemArgs", field("payroll_item_id", &Self::payroll_item_id));

namespace {

// Used for both lease checks and notices. Paychecks have no table name of their own here, because
// every change to one is checked and announced under its run.
constexpr const char* kPayRunsTable = "pay_runs";

// An empty result means the caller may go on; a value is the error to return as it is. Leases
// cover whole runs, so two people cannot work on different paychecks of one run while one of them
// holds it.
std::optional<BoundaryError> run_held(const SessionActor& actor, db::Database& db, std::int64_t run_id) {
    return check_record_not_held(actor, db, kPayRunsTable, run_id);
}

// The run a paycheck belongs to; not found when the paycheck is gone.
std::expected<std::int64_t, BoundaryError> run_of_paycheck(db::Database& db, std::int64_t payroll_item_id) {
    // The connection is held for this lookup only and released on return, before the caller goes
    // on to the lease check and the save.
    auto g = db::lock_connection(db);
    auto run = g->query_optional("SELECT pay_run_id FROM payroll_items WHERE id = ?1",
                                 [](const db::Stmt& st) { return st.get_int64(0); },
                                 payroll_item_id);
    // The outer layer is a failure of the query itself and the inner one a missing row. They are
    // answered differently, as a storage failure and as not found, so a database problem is never
    // presented as a deleted paycheck.
    if (!run) return std::unexpected(boundary_error_from_app_error(db::database_failure(run.error())));
    if (!*run)
        return std::unexpected(boundary_error_from_app_error(
            AppError::not_found("Payroll item " + std::to_string(payroll_item_id) + " not found")));
    return **run;
}

// Null arguments, an empty object and a null filter all end as a default PayRunFilter, so a client
// can ask for the list without building any arguments.
RemoteResult remote_list_pay_runs(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemotePayRunListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::find_pay_runs(db, a->filter.value_or(models::PayRunFilter{})));
}

RemoteResult remote_get_pay_run(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_pay_run(db, a->id));
}

RemoteResult remote_create_pay_run(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CreatePayRunArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // There is no lease check, since the run has no id before this call that anyone could hold.
    auto run = remote(payroll::create_pay_run(db, *a));
    if (!run) return std::unexpected(std::move(run.error()));
    const std::int64_t id = run->id.value_or(0);
    record_remote_create(actor, db, kPayRunsTable, id);
    // Read again after the bookkeeping, so that the reply includes what was stamped on the row and
    // matches what get_pay_run would answer.
    return remote_record(repo::load_pay_run(db, id));
}

using RunStep = Status (*)(db::Database&, std::int64_t);

// Approve, process, delete: lease check, the step, then the audit row and
// notice of the run; null.
RemoteResult run_step(const SessionActor& actor, db::Database& db, const json::Value& args, RunStep step) {
    // The three steps differ only in the service function, so the checks and bookkeeping are
    // written once. A further step fits if it takes the database and a run id, returns a Status
    // and needs no other input or reply.
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The lease has to be asked before the step runs, because the step changes the stored run and
    // nothing here would undo it afterwards.
    if (auto held = run_held(actor, db, a->id)) return std::unexpected(std::move(*held));
    if (auto r = remote(step(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // Also used after a delete, when the run can no longer be read, which is why only the table
    // and id are passed. A failed step has returned by now, so it is neither audited nor
    // announced.
    record_remote_change(actor, db, kPayRunsTable, a->id);
    return json::Value();
}

RemoteResult remote_approve_pay_run(const SessionActor& actor, db::Database& db, json::Value args) {
    return run_step(actor, db, args, &payroll::approve_pay_run);
}
// No run status is read at this level. Whether a run is ready to be processed is decided in
// payroll::process_pay_run, and its refusal comes back through run_step.
RemoteResult remote_process_pay_run(const SessionActor& actor, db::Database& db, json::Value args) {
    return run_step(actor, db, args, &payroll::process_pay_run);
}
RemoteResult remote_delete_pay_run(const SessionActor& actor, db::Database& db, json::Value args) {
    return run_step(actor, db, args, &payroll::delete_pay_run);
}

// The paycheck is addressed by run and employee, not by its own id. The run is therefore known
// from the arguments, and the lease can be checked without the lookup that the splits command
// needs.
RemoteResult remote_update_payroll_item(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PayrollItemArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = run_held(actor, db, a->pay_run_id)) return std::unexpected(std::move(*held));
    auto item = remote(payroll::update_payroll_item(db, a->pay_run_id, a->employee_id, a->input));
    if (!item) return std::unexpected(std::move(item.error()));
    // Other clients are told about the run, not the paycheck, so a screen showing the run knows to
    // read it again. The caller gets the changed paycheck directly in the reply.
    announce_row_change(db, kPayRunsTable, a->pay_run_id);
    return record_result(*item);
}

// Takes one employee's paycheck out of the run. The run itself stays, so the run is what gets
// announced, and the reply is null because there is no paycheck left to return.
RemoteResult remote_remove_payroll_item(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RemoveItemArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = run_held(actor, db, a->pay_run_id)) return std::unexpected(std::move(*held));
    if (auto r = remote(payroll::remove_payroll_item(db, a->pay_run_id, a->employee_id)); !r)
        return std::unexpected(std::move(r.error()));
    announce_row_change(db, kPayRunsTable, a->pay_run_id);
    return json::Value();
}

RemoteResult remote_get_payroll_item_splits(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemotePayrollItemIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::list_item_splits(db, a->payroll_item_id));
}

RemoteResult remote_save_payroll_item_splits(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SplitArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The arguments name only the paycheck, while leases and notices go by run, so the run has to
    // be found first. For paycheck 88 in run 12 the lease is asked for run 12, the splits of 88
    // are saved and run 12 is announced. A paycheck that no longer exists is answered as not found
    // before any lease is asked.
    auto run = run_of_paycheck(db, a->payroll_item_id);
    if (!run) return std::unexpected(std::move(run.error()));
    if (auto held = run_held(actor, db, *run)) return std::unexpected(std::move(*held));
    auto saved = remote(payroll::save_item_splits(db, a->payroll_item_id, a->splits));
    if (!saved) return std::unexpected(std::move(saved.error()));
    announce_row_change(db, kPayRunsTable, *run);
    // Returns the splits as the service saved them, which need not be taken for granted as equal
    // to what the client sent.
    return record_result(*saved);
}

// The service receives only the database and not the actor, so the hidden columns are not kept
// separately for each user.
RemoteResult remote_get_pay_run_columns(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(payroll::get_pay_run_columns(db));
}

RemoteResult remote_save_pay_run_columns(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ColumnsArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A missing list means that nothing is hidden, so null arguments or an empty object clear an
    // earlier choice. What is sent is handed over as the whole list, not as an addition to the
    // stored one.
    return remote_record(payroll::save_pay_run_columns(db, a->hidden.value_or(std::vector<std::string>{})));
}

RemoteResult remote_void_pay_run(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VoidRunArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = run_held(actor, db, a->id)) return std::unexpected(std::move(*held));
    // The reason is optional for the client, but the service expects text, so a missing one is
    // passed as an empty string. The same is done when a single paycheck is voided.
    if (auto r = remote(payroll::void_pay_run(db, a->id, a->reason.value_or(""))); !r)
        return std::unexpected(std::move(r.error()));
    announce_row_change(db, kPayRunsTable, a->id);
    return json::Value();
}

// Voids one employee's paycheck and leaves the others in the run alone. The lease is still the
// run's, so a client holding the run blocks this as well.
RemoteResult remote_void_paycheck(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VoidPaycheckArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = run_held(actor, db, a->pay_run_id)) return std::unexpected(std::move(*held));
    if (auto r = remote(payroll::void_paycheck(db, a->pay_run_id, a->employee_id, a->reason.value_or(""))); !r)
        return std::unexpected(std::move(r.error()));
    announce_row_change(db, kPayRunsTable, a->pay_run_id);
    return json::Value();
}

// Reads like this one ask for no lease, so voided paychecks can be listed while someone else is
// working on the run.
RemoteResult remote_get_voided_paychecks(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PayRunIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::get_voided_paychecks(db, a->pay_run_id));
}

RemoteResult remote_get_tracked_hours(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PayRunIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::get_tracked_hours(db, a->pay_run_id));
}

// Leave belongs to the employee and not to a run, so the ledger is asked for by employee id.
RemoteResult remote_get_pto_ledger(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll::list_pto_ledger(db, a->employee_id));
}

RemoteResult remote_adjust_pto_balance(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AdjustPtoArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The balance sent is the figure to end up with, not a difference. For an employee at 32
    // hours, sending 40 asks for a balance of 40, not 72.
    if (auto r = remote(payroll::set_pto_balance(db, a->employee_id, a->leave_type, a->date, a->balance, a->note)); !r)
        return std::unexpected(std::move(r.error()));
    // The table is written out because this file's constant names the runs. A changed leave
    // balance shows on the employee, and no run is touched.
    announce_row_change(db, "employees", a->employee_id);
    return json::Value();
}

}  // namespace

// Connects the names clients send to the handlers above, which are not visible outside this file.
// Approve, process and delete are bound through their small wrappers because run_step takes an
// extra parameter and does not have the signature the other handlers share.
void register_pay_run_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_pay_runs", &remote_list_pay_runs);
    binder.bind("get_pay_run", &remote_get_pay_run);
    binder.bind("create_pay_run", &remote_create_pay_run);
    binder.bind("approve_pay_run", &remote_approve_pay_run);
    binder.bind("process_pay_run", &remote_process_pay_run);
    binder.bind("delete_pay_run", &remote_delete_pay_run);
    binder.bind("update_payroll_item", &remote_update_payroll_item);
    binder.bind("remove_payroll_item", &remote_remove_payroll_item);
    binder.bind("get_payroll_item_splits", &remote_get_payroll_item_splits);
    binder.bind("save_payroll_item_splits", &remote_save_payroll_item_splits);
    binder.bind("get_pay_run_columns", &remote_get_pay_run_columns);
    binder.bind("save_pay_run_columns", &remote_save_pay_run_columns);
    binder.bind("void_pay_run", &remote_void_pay_run);
    binder.bind("void_paycheck", &remote_void_paycheck);
    binder.bind("get_voided_paychecks", &remote_get_voided_paychecks);
    binder.bind("get_tracked_hours", &remote_get_tracked_hours);
    binder.bind("get_pto_ledger", &remote_get_pto_ledger);
    binder.bind("adjust_pto_balance", &remote_adjust_pto_balance);
}

}  // namespace qv::boundary
