// Paying a pay run by direct deposit: the preview, the pay-run and prenote
// ACH files written where the user chose, the lists behind the direct-deposit
// screen, taking a file back and removing an employee's bank details.
#include <string>
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/direct_deposit.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/payroll_args.hpp"
#include "net/session_key.hpp"
#include "repositories/payroll/direct_deposit_rows.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "services/payroll/employee_identifiers.hpp"
#include "services/payroll_tax/direct_deposit_files.hpp"

namespace qv::commands::payroll_detail {

namespace {

Result<models::DirectDepositPreview> get_direct_deposit_preview(db::Database& db,
                                                                lib::Arg<"payRunId", std::int64_t> pay_run_id) {
    return payroll_tax::build_direct_deposit_preview(db, *pay_run_id);
}

// The session key goes to the service along with the request and path; this function neither reads
// nor keeps it.
Result<models::DirectDepositFile> create_direct_deposit_file(db::Database& db, net::SessionKey& key,
                                                             lib::Arg<"request", models::DirectDepositRequest> request,
                                                             lib::Arg<"filePath", std::string> path) {
    // The service answers a pair-like value, of which only the first part, the file record,
    // belongs in the reply.
    auto made = payroll_tax::write_direct_deposit_file(db, key, *request, *path);
    // The error has to be wrapped anew, because the service's result holds a different value type
    // than this function's and can't be returned directly.
    if (!made) return fail(made.error());
    // The record is a member of a local, which the language would copy on return; the explicit
    // move avoids that. The second part is dropped with the local.
    return std::move(made->first);
}

// Takes a list of employees and a date instead of a pay run, then follows the same steps as
// create_direct_deposit_file. An empty list is not stopped here but passed to the service.
Result<models::DirectDepositFile> create_prenote_file(db::Database& db, net::SessionKey& key,
                                                      lib::Arg<"employeeIds", std::vector<std::int64_t>> ids,
                                                      lib::Arg<"effectiveDate", std::string> effective_date,
                                                      lib::Arg<"filePath", std::string> path) {
    auto made = payroll_tax::write_prenote_file(db, key, *ids, *effective_date, *path);
    if (!made) return fail(made.error());
    // Again only the file record is answered, moved out of the local result.
    return std::move(made->first);
}

// Reads straight from the repository with no service between, so the list holds exactly what the
// query returns.
Result<std::vector<models::DirectDepositEmployee>> get_direct_deposit_employees(db::Database& db) {
    return repo::list_direct_deposit_employees(db);
}

Result<std::vector<models::DirectDepositFile>> get_prenote_files(db::Database& db) {
    // The list is shared with other uses and is narrowed by its second argument; the empty
    // optional stands where a value could be given, which is why this command needs no argument.
    return repo::list_direct_deposit_files(db, std::nullopt);
}

// Goes through the service instead of the repository used by the lists above, so any rule on
// taking a file back belongs there.
Status delete_direct_deposit_file(db::Database& db, lib::Arg<"fileId", std::int64_t> file_id) {
    return payroll_tax::remove_direct_deposit_file(db, *file_id);
}

Status clear_employee_bank_details(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::clear_employee_bank_fields(db, *employee_id);
}

}  // namespace

// Commands are bound by pointer, so an argument added to a function above changes what the front
// end must send, while this list stays the same.
void register_direct_deposit_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_direct_deposit_preview", &get_direct_deposit_preview);
    lib::add_command(r, "create_direct_deposit_file", &create_direct_deposit_file);
    lib::add_command(r, "create_prenote_file", &create_prenote_file);
    lib::add_command(r, "get_direct_deposit_employees", &get_direct_deposit_employees);
    lib::add_command(r, "get_prenote_files", &get_prenote_files);
    lib::add_command(r, "delete_direct_deposit_file", &delete_direct_deposit_file);
    lib::add_command(r, "clear_employee_bank_details", &clear_employee_bank_details);
}

}  // namespace qv::commands::payroll_detail
