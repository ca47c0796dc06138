// The commands that make, remove or otherwise change a record outside a
// form's save (create, delete, void, cancel, approve, dispose, apply ...),
// each with the table it writes and where its arguments name the record it
// changes. The dispatch audits each such command's rows by this table
// (lib/record_audit_gate.hpp), and the LAN host logs a remote removal of a
// record it names with the values the record had.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// One record change of a command: the table it writes, and where its
// arguments name the record it changes: the member `id_key` of the argument
// `record_key` (an empty record key: the top-level argument `id_key`). An
// empty id key names none (a create).
struct RecordedChange {
    std::string_view command;
    std::string_view table;
    std::string_view id_key;
    std::string_view record_key;
};

// Every row of the table (a command may have several, one per table).
std::span<const RecordedChange> recorded_changes();

// The rows of `command`, in the table's order; none for a command outside it.
std::vector<const RecordedChange*> recorded_changes_of(std::string_view command);

// The id of the record `args` name for `change`; none for a create, or
// arguments without an integer there.
std::optional<std::int64_t> named_record_id(const RecordedChange& change, const json::Value& args);

// The audit of one run of a command of the table, on `db`: begin() inside
// the command's transaction before its body runs (reads each table's largest
// id, the values of each record the arguments name, and the last audit row),
// finish() after the body succeeded, in the same transaction: every row the
// command added to its tables is logged "INSERT" with its values unless its
// service logged it (audit_rows_added), and each named record "DELETE" with
// its old values or "UPDATE" of the fields that changed (audit_named_row).
// Empty (doing nothing) for a command outside the table.
class RecordedChangeAudit {
public:
    // `args` is read only when a row of the command names a record; an
    // unreadable text names none.
    RecordedChangeAudit(db::Database& db, std::string_view command, std::string_view args_json);
    RecordedChangeAudit(db::Database& db, std::string_view command, const json::Value& args);

    bool empty() const { return watches_.empty(); }
    void begin();
    void finish();

private:
    struct Watch {
        const RecordedChange* change = nullptr;
        std::int64_t largest_id = 0;
        std::optional<std::int64_t> named_id;
        std::optional<json::Value> before;
    };
    db::Database& db_;
    std::vector<Watch> watches_;
    std::int64_t mark_ = 0;
};

}  // namespace qv::ledger
