// Start, finalize and delete of a reconciliation with their audit rows, the
// one path of the local commands and the host's handlers.
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/reconciliation.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "services/banking/bank_reconciliation.hpp"

namespace qv::banking {

namespace {
constexpr std::string_view kReconciliationTable = "bank_reconciliations";
}  // namespace

Result<models::BankReconciliation> start_reconciliation_recorded(db::Database& db, std::int64_t bank_account_id,
                                                                 std::string_view statement_date,
                                                                 double statement_ending_balance) {
    // The outer transaction spans both the start and its audit row, so a started reconciliation
    // isn't committed before its row has been attempted.
    return db::with_transaction(db, [&]() -> Result<models::BankReconciliation> {
        auto rec = start_reconciliation(db, bank_account_id, statement_date, statement_ending_balance);
        // A refused start returns here, so no audit row is written for it.
        if (!rec) return rec;
        json::Value v = json::Value::object();
        v.set("bank_account_id", json::Value(bank_account_id));
        v.set("statement_date", json::Value(std::string(statement_date)));
        (void)ledger::write_audit_log(db, kReconciliationTable, rec->id.value_or(0), ledger::kAuditInsert, std::nullopt,
                                      json::write(v));
        return rec;
    });
}

Result<models::BankReconciliation> finalize_reconciliation_recorded(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&]() -> Result<models::BankReconciliation> {
        // finalize_reconciliation opens a transaction of its own, which joins this one. Its guards
        // therefore run under the same transaction as the audit write, and a refusal passes
        // through unchanged with nothing recorded.
        auto rec = finalize_reconciliation(db, id);
        if (!rec) return rec;
        (void)ledger::write_audit_log(db, kReconciliationTable, id, ledger::kAuditUpdate, std::string("{}"),
                                      std::string("{\"status\":\"finalized\"}"));
        return rec;
    });
}

Status delete_reconciliation_recorded(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&]() -> Status {
        // The snapshot has to be taken before the delete, because afterwards there is no row to
        // read. It becomes the old value of the audit row, with "{}" standing in when no snapshot
        // could be read; if the delete is refused, it is simply dropped.
        const auto before = ledger::read_row_snapshot(db, kReconciliationTable, id);
        if (auto r = delete_reconciliation(db, id); !r) return r;
        (void)ledger::write_audit_log(db, kReconciliationTable, id, ledger::kAuditDelete, before.value_or("{}"),
                                      std::nullopt);
        return {};
    });
}

}  // namespace qv::banking
