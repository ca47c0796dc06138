// Commands of statement reconciliation. Start, finalize and delete write
// their "bank_reconciliations" audit row in the transaction of the change;
// reopen's audit row is the service's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/reconciliation.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/audit/audit_log.hpp"

namespace qv::commands::banking_detail {

namespace {

constexpr std::string_view kTable = "bank_reconciliations";

Result<models::BankReconciliation> start_bank_reconciliation(db::Database& db,
                                                             lib::Arg<"bankAccountId", std::int64_t> account,
                                                             lib::Arg<"statementDate", std::string> date,
                                                             lib::Arg<"statementEndingBalance", double> ending) {
    return db::with_transaction(db, [&]() -> Result<models::BankReconciliation> {
        auto rec = banking::start_reconciliation(db, *account, *date, *ending);
        if (!rec) return rec;
        json::Value v = json::Value::object();
        v.set("bank_account_id", json::Value(*account));
        v.set("statement_date", json::Value(*date));
        (void)ledger::write_audit_log(db, kTable, rec->id.value_or(0), ledger::kAuditInsert, std::nullopt,
                                      json::write(v));
        return rec;
    });
}

Result<models::ReconciliationWorksheet> get_reconciliation_worksheet(
    db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::build_reconciliation_worksheet(db, *id);
}

Result<models::ReconciliationWorksheet> set_reconciliation_line_cleared(
    db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id, lib::Arg<"journalEntryLineId", std::int64_t> line,
    lib::Arg<"cleared", bool> cleared) {
    if (auto r = banking::set_line_cleared(db, *id, *line, *cleared); !r) return fail(r.error());
    return banking::build_reconciliation_worksheet(db, *id);
}

Result<models::BankReconciliation> finalize_bank_reconciliation(db::Database& db,
                                                                lib::Arg<"reconciliationId", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Result<models::BankReconciliation> {
        auto rec = banking::finalize_reconciliation(db, *id);
        if (!rec) return rec;
        (void)ledger::write_audit_log(db, kTable, *id, ledger::kAuditUpdate, std::string("{}"),
                                      std::string("{\"status\":\"finalized\"}"));
        return rec;
    });
}

Result<std::vector<models::BankReconciliation>> get_bank_reconciliations(
    db::Database& db, lib::Arg<"bankAccountId", std::int64_t> account) {
    return banking::list_reconciliations(db, *account);
}

Result<models::ReconciliationReport> get_reconciliation_report(db::Database& db,
                                                               lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::build_reconciliation_report(db, *id);
}

Status delete_bank_reconciliation(db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        if (auto r = banking::delete_reconciliation(db, *id); !r) return r;
        (void)ledger::write_audit_log(db, kTable, *id, ledger::kAuditDelete, std::string("{}"), std::nullopt);
        return {};
    });
}

Result<models::BankReconciliation> reopen_bank_reconciliation(db::Database& db,
                                                              lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::reopen_reconciliation(db, *id);
}

Status set_reconciliation_notes(db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id,
                                lib::Arg<"notes", std::string> notes) {
    return banking::update_reconciliation_notes(db, *id, *notes);
}

Result<json::Value> get_reconciliation_summary(db::Database& db, lib::Arg<"bankAccountId", std::int64_t> account) {
    return banking::bank_account_summary(db, *account);
}

}  // namespace

void register_reconciliation_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "start_bank_reconciliation", &start_bank_reconciliation);
    lib::add_command(r, "get_reconciliation_worksheet", &get_reconciliation_worksheet);
    lib::add_command(r, "set_reconciliation_line_cleared", &set_reconciliation_line_cleared);
    lib::add_command(r, "finalize_bank_reconciliation", &finalize_bank_reconciliation);
    lib::add_command(r, "get_bank_reconciliations", &get_bank_reconciliations);
    lib::add_command(r, "get_reconciliation_report", &get_reconciliation_report);
    lib::add_command(r, "delete_bank_reconciliation", &delete_bank_reconciliation);
    lib::add_command(r, "reopen_bank_reconciliation", &reopen_bank_reconciliation);
    lib::add_command(r, "set_reconciliation_notes", &set_reconciliation_notes);
    lib::add_command(r, "get_reconciliation_summary", &get_reconciliation_summary);
}

}  // namespace qv::commands::banking_detail
