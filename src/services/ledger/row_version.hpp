// The optimistic check of a host-side update: the client sends the row
// version it read, and the update goes ahead only while the stored version is
// still that one. Nothing is locked between the client's read and its save.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace qv::ledger {

// A refusal in the host's error-reply shape: code, message and optional
// details (compact JSON text).
struct RowVersionRefusal {
    std::string code;
    std::string message;
    std::optional<std::string> details;
    bool operator==(const RowVersionRefusal&) const = default;
};

// No expected version: accepted without reading. Otherwise reads
// "SELECT row_version FROM {table} WHERE id = ?1" under the connection lock:
//   no row, a failing query, or a table that is not one of the program's
//     -> "not_found", "That record no longer exists."
//   a stored version other than the expected one (higher or lower)
//     -> "stale", "This record changed while you were editing — someone else
//        saved it first. Reload to see the latest before saving again.",
//        details {"table":..,"id":..,"row_version":stored}
std::expected<void, RowVersionRefusal> check_row_version(db::Database& db, std::string_view table,
                                                         std::int64_t record_id,
                                                         std::optional<std::int64_t> expected_version);

// The contents version of a row kept without an edit version column (a
// settings record): a digest of every stored value of row `id` of `table`,
// a whole number from 0 to 2^53 - 1 (one a window script holds exactly).
// Any change of any stored value gives another version (but for a digest
// collision, about one in 2^53). None when the row is not there or the table
// is not one of the program's. The caller holds the connection.
std::optional<std::int64_t> contents_version(db::Connection& c, std::string_view table, std::int64_t id);

// contents_version of each of `ids` of `table`, in their order (none: not
// there, or a table not one of the program's), read in one statement. The
// caller holds the connection.
std::vector<std::optional<std::int64_t>> contents_versions(db::Connection& c, std::string_view table,
                                                           std::span<const std::int64_t> ids);

// A read or save of records kept without an edit version column, whose
// version is their contents_version: a save names its record as the member
// `record_key` of its arguments, with its integer "id"; a read's
// `record_key` is empty.
struct ContentsVersionedCall {
    std::string_view command;
    std::string_view table;
    std::string_view record_key;
};

// The call of the table named `command` (a save, or a read), or null.
const ContentsVersionedCall* contents_versioned_save(std::string_view command);
const ContentsVersionedCall* contents_versioned_read(std::string_view command);

// `reply` (a record, or an array of them) with "row_version", its
// contents_version now, on each record of `table` it holds (an object with
// an integer "id" and no "row_version"; a row not there is left as it is).
// Whether any was added. The caller holds the connection.
bool add_contents_versions(db::Connection& c, std::string_view table, json::Value& reply);

// A read whose reply holds such records as members of one object (a budget
// `{"budget": {...}, "items": [...]}` with its lines): each member names the
// table of the record, or the records, it holds.
struct VersionedMember {
    std::string_view member;
    std::string_view table;
};
struct NestedVersionedRead {
    std::string_view command;
    VersionedMember first;
    VersionedMember second;
};

// The nested read named `command`, or null.
const NestedVersionedRead* nested_versioned_read(std::string_view command);

// add_contents_versions on each member of `reply` the read names; whether any
// was added. The caller holds the connection.
bool add_nested_contents_versions(db::Connection& c, const NestedVersionedRead& read, json::Value& reply);

// As check_row_version, the stored version being the row's contents_version.
std::expected<void, RowVersionRefusal> check_contents_version(db::Database& db, std::string_view table,
                                                              std::int64_t record_id,
                                                              std::optional<std::int64_t> expected_version);

// The record a save changes and the edit version its form read (none: the
// save is not checked). `by_contents`: the version is the row's
// contents_version (its table has no row_version column).
struct VersionedRecord {
    std::string_view table;
    std::int64_t id = 0;
    std::optional<std::int64_t> expected_version;
    bool by_contents = false;
};

// check_row_version or check_contents_version of `record`, as it names.
std::expected<void, RowVersionRefusal> check_record_version(db::Database& db, const VersionedRecord& record);

// The one way a save is made at the version its form read: one transaction
// (db::with_transaction, the connection lock held from BEGIN to COMMIT) whose
// first step is check_record_version, then `save()` (whose own transaction joins
// this one, and whose UPDATE raises the version by the table's trigger). So no
// other change can come between the check and the save's writes.
//   save()            -> R, the save's own answer
//   saved(const R&)   -> whether the save succeeded; when not, every write is
//                        rolled back and its answer returned as it is
//   refused(RowVersionRefusal) -> R, the answer of a stale or missing record
//                        (nothing of the save runs)
//   failed(AppError)  -> R, the answer of a failed BEGIN or COMMIT (nothing is
//                        kept)
// Inside a transaction already open on this thread everything joins it, and a
// failure is left to that transaction's owner to roll back.
template <class Save, class Saved, class Refused, class Failed>
std::invoke_result_t<Save&> save_at_row_version(db::Database& db, const VersionedRecord& record, Save&& save,
                                                Saved&& saved, Refused&& refused, Failed&& failed) {
    using R = std::invoke_result_t<Save&>;
    std::optional<R> answer;
    bool save_succeeded = false;
    auto done = db::with_transaction(db, [&]() -> Status {
        if (auto v = check_record_version(db, record); !v) {
            answer.emplace(refused(v.error()));
            return fail(AppError::validation(v.error().message));
        }
        answer.emplace(save());
        save_succeeded = saved(*answer);
        if (!save_succeeded) return fail(AppError::validation("the save failed"));
        return {};
    });
    if (!done && (!answer || save_succeeded)) return failed(done.error());
    return std::move(*answer);
}

}  // namespace qv::ledger
