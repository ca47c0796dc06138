// A record's audit values written as SQL, for the runs that log rows in the
// database itself (bulk_audit.hpp's triggers, batch_audit.hpp's statements
// before each commit): the one definition, in SQL, of row_snapshot's values
// (row_audit.hpp: the same columns left out and masked, keys ascending,
// numbers as SQLite writes them, blobs "(file)").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::ledger {

// Running figures the program keeps from the journal and the stock rows (an
// account's current_balance, a product's quantity_on_hand): a posting or a
// stock move changes them, which is not a change of the record.
bool is_kept_figure(std::string_view column);

// SQL true when a trigger's row changed in a column of `columns` other than a
// kept figure ("OLD.\"c\" IS NOT NEW.\"c\" OR ..."), or "0" when none can.
std::string moved_fields(const std::vector<std::string>& columns);

// The columns of moved_fields as an UPDATE trigger's column list
// (" OF \"a\", \"b\""), or "" when there are none: an UPDATE whose SET
// names none of them cannot make moved_fields true, and SQLite then leaves the
// trigger out of the statement's program altogether.
std::string moved_fields_list(const std::vector<std::string>& columns);

// Which rows of `table` are records of their own, as SQL appended to a
// condition over row `row` (" AND (...)"), or "" for every row: a journal
// entry that is a document's posting (its source_id names the document) is
// logged as that document, even when its id equals the document's; an entry
// with no source, or an accountant's entry naming itself as it is removed,
// is its own.
std::string own_record_rows(std::string_view table, std::string_view row);

// `name` as a double-quoted SQL identifier; `text` as a single-quoted SQL literal.
std::string quoted_name(std::string_view name);
std::string sql_text(std::string_view text);

// The snapshot value of column `name` of row `row` (a trigger's "NEW"/"OLD"
// or a table alias) as SQL.
std::string column_value(std::string_view row, std::string_view name);

// The snapshot of row `row` over `columns` (ascending) as one SQL expression
// giving its JSON text. It calls qv_snapshot_json, which the connection must
// have (ensure_snapshot_function) when a statement or trigger holding it is prepared.
std::string record_json(std::string_view row, const std::vector<std::string>& columns);

// Registers qv_snapshot_json(key1, value1, key2, value2, ...) on the
// connection unless it has it: the JSON object text json_object would give
// for the same arguments (members in argument order, integers and reals as
// SQLite writes them as text, texts quoted and escaped byte for byte), except
// that a blob value is written as the text "(file)" instead of failing.
// With an odd count the first argument is an object text an earlier call
// gave, continued with the members that follow (the way past SQLite's limit
// of arguments to one function). Keys must be texts; a key of another type,
// or a first argument of an odd count that is no object text, fails the call.
DbResult<void> ensure_snapshot_function(db::Connection& c);

// The snapshot columns of `table`, ascending; none when it has no id column.
DbResult<std::vector<std::string>> snapshot_columns(db::Connection& c, std::string_view table);

// The rows audited after audit row `mark` under `actor`, noted as the LAN
// command's own (note_audit_row_touched) so the host logs them once.
void note_logged_rows(db::Connection& c, std::int64_t mark, const std::string& actor);

}  // namespace qv::ledger
