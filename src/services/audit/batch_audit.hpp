// The audit of an import run written in bulk, one statement per watched
// table just before each of the run's commits, instead of a trigger's work
// per row (bulk_audit.hpp): the same audit rows, values and user_id texts.
//
// For each transaction of the run (each db::WriteBatch batch it is set on,
// or each `logged` piece of work inside the caller's transaction):
//   - a row whose id is above its table's largest id when the transaction
//     began is one the run made: one "INSERT" row, new values the whole
//     record as row_snapshot shows it when the transaction commits;
//   - a row of the run's earlier transactions changed again: its "INSERT"
//     row's new values become the record as it now stands;
//   - a row the run did not make whose fields changed (other than left-out
//     columns and kept running figures): its values before the first change
//     are kept by a light trigger (table qv_batch_audit_before, emptied at
//     each commit), and one "UPDATE" row holds the fields that differ, old
//     and new, none when none differ;
//   - a row removed: one "DELETE" row with its old values (a row made in the
//     same transaction also gets its "INSERT" row; one changed in it also
//     its "UPDATE" row).
// The rows are written inside the transaction, so a rolled-back unit or
// batch (and a batch lost and run again) logs only what was committed, once.
// A journal entry that is a document's posting is logged as that document.
// The audit rows' user_id is the run's source, or "<user> · <source>" for a
// signed-in LAN user (audit_actor); while an ImportSource lives on the
// thread, its source instead. Audit rows a service writes for a watched
// table are dropped (write_audit_log); "EXPORT" rows stay. Another thread's
// writes are not logged by the run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/write_batch.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::ledger {

class BatchAudit final : public db::BatchStep {
public:
    // Starts watching `tables` (tables of the books with an integer id;
    // other names are left out) on this thread under `source`. Takes the connection lock
    // for a moment. When the database refuses to set up the logging, ok()
    // says so and the run should not write.
    BatchAudit(db::Database& db, std::string_view source, std::span<const std::string_view> tables);
    ~BatchAudit();
    BatchAudit(const BatchAudit&) = delete;
    BatchAudit& operator=(const BatchAudit&) = delete;

    // Empty, or the database's failure to set up the logging.
    const Status& ok() const { return status_; }

    // db::BatchStep: marks the tables' largest ids; logs the transaction's rows.
    DbResult<void> opened(db::Connection& c) override;
    DbResult<void> closing(db::Connection& c) override;

    // Runs `work` (returning Status or Result<T>) inside the transaction the
    // caller holds on `c`, and logs its rows when it succeeds; a failure to
    // log fails the work (the caller rolls back). Failed work logs nothing
    // (the caller rolls it back).
    template <class F>
    auto logged(db::Connection& c, F&& work) -> decltype(work()) {
        using R = decltype(work());
        if (auto o = opened(c); !o) return R(fail(AppError::from_sqlite(o.error())));
        R result = work();
        if (!result) {
            forget();
            return result;
        }
        if (auto cl = closing(c); !cl) return R(fail(AppError::from_sqlite(cl.error())));
        return result;
    }

    // Ends the open transaction's watch without logging it (it is being rolled back).
    void forget() { in_transaction_ = false; }

    // A watched table: its snapshot columns, marks and statements.
    struct Table {
        std::string name;
        std::vector<std::string> columns;
        std::int64_t run_mark = 0;    // largest id when the run began
        std::int64_t batch_mark = 0;  // largest id when the open transaction began
        std::string insert_sql, update_sql, rewrite_sql;
    };
    // The watched table named so, if any.
    const Table* watched(std::string_view table) const;
    bool in_transaction() const { return in_transaction_; }
    const std::string& actor() const { return actor_; }
    std::int64_t audit_mark() const { return audit_mark_; }

private:
    db::Database& db_;
    Status status_;
    bool pushed_ = false;
    std::string actor_;
    std::int64_t audit_mark_ = 0;  // the last audit row before the run
    std::vector<Table> tables_;
    bool in_transaction_ = false;
};

// While one lives, every BatchAudit begun on this thread logs under `source`
// (a run started by another program, such as the command-line import).
class ImportSource {
public:
    explicit ImportSource(std::string_view source);
    ~ImportSource();
    ImportSource(const ImportSource&) = delete;
    ImportSource& operator=(const ImportSource&) = delete;

private:
    std::optional<std::string> previous_;
};

// True while a BatchAudit of this thread watches `table`.
bool batch_audit_watches(std::string_view table);

}  // namespace qv::ledger
