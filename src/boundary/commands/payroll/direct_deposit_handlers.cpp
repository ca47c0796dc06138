// The host's direct-deposit commands: the company's ACH settings (replies
// never carry the full offset account number), the employees set up for
// direct deposit, a pay run's preview, the prenote files, the pay-run and
// prenote ACH files, taking a file back and clearing an employee's bank
// details.
//
// The ACH files carry full routing and account numbers: they are made only
// when the host can unseal what it stores (host_locked naming "bank account
// numbers" otherwise), travel as base64 text in the reply (nothing is written
// on the host's disk), are named in their direct_deposit_files row and leave
// one EXPORT audit row each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/bookkeeping.hpp"
#include "boundary/host_key.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/versioned_save.hpp"
#include "json/record.hpp"
#include "models/payroll/direct_deposit.hpp"
#include "models/payroll/direct_deposit_settings.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/payroll_records.hpp"
#include "repositories/payroll/direct_deposit_rows.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "services/audit/row_audit.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/session_key.hpp"
#include "services/payroll/employee_identifiers.hpp"
#include "services/payroll_tax/direct_deposit_files.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"

namespace qv::boundary {

// The employees and the effective date must be present for the arguments to read; file_name may be
// absent, and deliver_ach_file then picks the default name.
struct RemotePrenoteArgs {
    std::vector<std::int64_t> employee_ids;  // required
    std::string effective_date;              // required
    std::optional<std::string> file_name;
};
QV_JSON_RECORD_DECLARE(RemotePrenoteArgs);
// The record is registered under the name "PrenoteArgs", which differs from the C++ type name.
// Renaming the struct therefore leaves the registered name unchanged.
QV_JSON_RECORD_NAMED(RemotePrenoteArgs, "PrenoteArgs", field("employee_ids", &Self::employee_ids),
                     field("effective_date", &Self::effective_date), field("file_name", &Self::file_name, defaulted));

namespace {

constexpr const char* kDepositFilesTable = "direct_deposit_files";

// Compares against '0' to '9' directly, so the result does not depend on the locale. "12-34" gives
// true; an empty string or "----" gives false.
bool has_ascii_digit(const std::string& s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// Absent, empty and whitespace-only text all count as blank: " \t" gives false and " a " gives
// true. It only tests and does not trim.
bool has_non_blank(const std::optional<std::string>& s) {
    if (!s) return false;
    for (char c : *s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return true;
    return false;
}

// Names the made file, writes its export audit row and answers {file, record}.
RemoteResult deliver_ach_file(db::Database& db, payroll_tax::MadeAchFile made, const std::optional<std::string>& name,
                              const std::string& default_name, const std::string& description) {
    // Only the row half of the pair is moved out. The file text in made.second stays intact and is
    // read further down.
    models::DirectDepositFile row = std::move(made.first);
    // A usable client name is kept exactly as sent, including outer spaces. The name is set on the
    // local row too, so the record in the reply agrees with the one stored next.
    row.file_name = has_non_blank(name) ? *name : default_name;
    if (auto r = remote(repo::set_direct_deposit_file_name(db, row.id, *row.file_name)); !r)
        return std::unexpected(std::move(r.error()));
    (void)ledger::audit_export(db, kDepositFilesTable, row.id, description);
    // A reference, not a copy: made is a by-value parameter and lives until the function returns,
    // so the byte span built from this text stays valid while it is encoded.
    const std::string& text = made.second;
    json::Value out = json::Value::object();
    // The text is viewed as raw bytes with its explicit size, so the encoding does not depend on a
    // terminating zero.
    out.set("file", bytes_result(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    out.set("record", record_result(row));
    return out;
}

constexpr std::string_view kDepositSettingsTable = "direct_deposit_settings";

RemoteResult remote_get_direct_deposit_settings(const SessionActor&, db::Database& db, json::Value) {
    auto read = remote_record(payroll_tax::load_direct_deposit_settings(db));
    if (!read) return read;
    // Adds the contents version of the settings table to the reply. The save command checks
    // against the same table, so a client can send back what it read here.
    return with_contents_version(db, kDepositSettingsTable, std::move(*read));
}

// A new offset account number (one with a digit) needs the host's data key.
RemoteResult remote_save_direct_deposit_settings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::DirectDepositSettingsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Both branches below must fill this pointer, because it is dereferenced when the settings are
    // stored. It is declared outside them so that the key outlives the closure that uses it.
    std::unique_ptr<crypto::SessionKey> key;
    // An account number of "123456" takes the checked path. An absent or empty one, or one without
    // digits such as "----", carries no new number to seal and takes the other path.
    if (a->settings.offset_account && has_ascii_digit(*a->settings.offset_account)) {
        auto k = require_host_data_key(db, kBankNumbersSecret);
        if (!k) return std::unexpected(std::move(k.error()));
        key = std::move(*k);
    } else {
        // This path does not go through require_host_data_key, so changing other settings is not
        // refused by that check.
        key = crypto::session_data_key();
    }
    // The expected version is read from the raw args, not from the parsed record, so args must
    // still be intact here. The closure moves the settings out and can therefore run only once.
    return remote_at_contents_version(db, kDepositSettingsTable, expected_row_version_of(args), [&] {
        return remote_record(payroll_tax::store_direct_deposit_settings(db, *key, std::move(a->settings)));
    });
}

RemoteResult remote_get_direct_deposit_employees(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(repo::list_direct_deposit_employees(db));
}

RemoteResult remote_get_direct_deposit_preview(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PayRunIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(payroll_tax::build_direct_deposit_preview(db, a->pay_run_id));
}

RemoteResult remote_get_prenote_files(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(repo::list_direct_deposit_files(db, std::nullopt));
}

RemoteResult remote_render_direct_deposit_file(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::DepositFileArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const auto& request = a->request;
    // The returned optional holds an error when the pay run may not be changed now. Testing it
    // first means a refused request neither asks for the key nor makes a file.
    if (auto held = check_record_not_held(actor, db, "pay_runs", request.pay_run_id))
        return std::unexpected(std::move(*held));
    // Must precede the writing step: if the stored bank numbers cannot be read, the command ends
    // here before a file or its row exists.
    auto key = require_readable_sealed_values(db, kSealedBankNumbersQuery, kBankNumbersSecret);
    if (!key) return std::unexpected(std::move(key.error()));
    // The double dereference first unwraps the expected and then the key pointer it holds.
    auto made = remote(payroll_tax::write_direct_deposit_file(db, **key, request, std::nullopt));
    if (!made) return std::unexpected(std::move(made.error()));
    // The id is copied before made is moved. Reading it inside the call below would depend on the
    // order in which arguments are evaluated, which C++ leaves open.
    const std::int64_t id = made->first.id;
    // Built early for the same reason, as it reads entry_count from made. With 5 entries it begins
    // "Direct deposit file for 5 employees".
    const std::string description =
        "Direct deposit file for " + std::to_string(made->first.entry_count) + " employees, with their bank account numbers";
    // With id 12 and no usable client name, the file is called "direct-deposit-12.ach".
    auto out = deliver_ach_file(db, std::move(*made), a->file_name, "direct-deposit-" + std::to_string(id) + ".ach",
                                description);
    // If naming the file failed, the error is returned and the pay run and bank account below are
    // not announced.
    if (!out) return out;
    // What is booked is the pay run, not the file row, so the id must come from the request.
    record_remote_change(actor, db, "pay_runs", request.pay_run_id);
    // The bank account is only announced; no change is recorded for it under the actor.
    announce_row_change(db, "bank_accounts", request.bank_account_id);
    return out;
}

// Follows the same path as the pay-run file but has no pay run to test for a hold and books no
// change afterwards, so the actor is not needed. Its trace is the audit row written in
// deliver_ach_file.
RemoteResult remote_render_prenote_file(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemotePrenoteArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto key = require_readable_sealed_values(db, kSealedBankNumbersQuery, kBankNumbersSecret);
    if (!key) return std::unexpected(std::move(key.error()));
    auto made = remote(payroll_tax::write_prenote_file(db, **key, a->employee_ids, a->effective_date, std::nullopt));
    if (!made) return std::unexpected(std::move(made.error()));
    // Taken before the move, as in the pay-run handler. Id 7 gives the default name
    // "prenote-7.ach".
    const std::int64_t id = made->first.id;
    const std::string description =
        "Prenote file for " + std::to_string(made->first.entry_count) + " employees, with their bank account numbers";
    return deliver_ach_file(db, std::move(*made), a->file_name, "prenote-" + std::to_string(id) + ".ach", description);
}

RemoteResult remote_delete_direct_deposit_file(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::FileIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service decides whether the file may be removed; its refusal reaches the client
    // unchanged and nothing is booked.
    if (auto r = remote(payroll_tax::remove_direct_deposit_file(db, a->file_id)); !r)
        return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kDepositFilesTable, a->file_id);
    return json::Value();
}

RemoteResult remote_clear_employee_bank_details(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // An employee record held for editing elsewhere is refused before any field is cleared, so the
    // clearing cannot slip in under an open edit.
    if (auto held = check_record_not_held(actor, db, "employees", a->employee_id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(payroll::clear_employee_bank_fields(db, a->employee_id)); !r)
        return std::unexpected(std::move(r.error()));
    // Booked against the employee, the record that changed, and only once the fields have been
    // cleared.
    record_remote_change(actor, db, "employees", a->employee_id);
    return json::Value();
}

}  // namespace

// Each name here is the client's command string. The two render commands make files and change
// stored rows despite their names, so they should not be treated as plain reads.
void register_direct_deposit_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_direct_deposit_settings", &remote_get_direct_deposit_settings);
    binder.bind("save_direct_deposit_settings", &remote_save_direct_deposit_settings);
    binder.bind("get_direct_deposit_employees", &remote_get_direct_deposit_employees);
    binder.bind("get_direct_deposit_preview", &remote_get_direct_deposit_preview);
    binder.bind("get_prenote_files", &remote_get_prenote_files);
    binder.bind("render_direct_deposit_file", &remote_render_direct_deposit_file);
    binder.bind("render_prenote_file", &remote_render_prenote_file);
    binder.bind("delete_direct_deposit_file", &remote_delete_direct_deposit_file);
    binder.bind("clear_employee_bank_details", &remote_clear_employee_bank_details);
}

}  // namespace qv::boundary
