// A host-side update made at the edit version its client read: the save runs
// as ledger::save_at_row_version (the check and the writes in one
// transaction), a stale or missing record answering
// boundary_error_from_row_version and a failed BEGIN or COMMIT its
// AppError's remote error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "json/value.hpp"

#include "boundary/handler.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::boundary {

// `save()` answers a RemoteResult (an error rolls every write back).
template <class Save>
RemoteResult remote_at_row_version(db::Database& db, std::string_view table, std::int64_t id,
                                   std::optional<std::int64_t> expected_version, Save&& save) {
    return ledger::save_at_row_version(
        db, ledger::VersionedRecord{table, id, expected_version}, save,
        [](const RemoteResult& r) { return r.has_value(); },
        [](const ledger::RowVersionRefusal& r) -> RemoteResult {
            return std::unexpected(boundary_error_from_row_version(r));
        },
        [](const AppError& e) -> RemoteResult { return std::unexpected(boundary_error_from_app_error(e)); });
}

// The settings records (one row each, id 1) carry no edit version column:
// they travel with their contents version (ledger::contents_version) as
// "row_version", and a save that names another one is refused as stale.

// The top-level "expected_row_version" of `args` when it is a whole number.
inline std::optional<std::int64_t> expected_row_version_of(const json::Value& args) {
    const json::Value* v = args.is_object() ? args.find("expected_row_version") : nullptr;
    if (!v) return std::nullopt;
    if (const auto* i = v->signed_if()) return *i;
    if (const auto* u = v->unsigned_if(); u && *u <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(*u);
    return std::nullopt;
}

// `reply` (an object) with "row_version", the contents version of row 1 of
// `table` now; any other reply, or no row, as it is.
inline json::Value with_contents_version(db::Database& db, std::string_view table, json::Value reply) {
    if (!reply.is_object()) return reply;
    std::optional<std::int64_t> version;
    {
        auto g = db::lock_connection(db);
        version = ledger::contents_version(g.conn(), table, 1);
    }
    if (version) reply.set("row_version", json::Value(*version));
    return reply;
}

// `save()` of the settings record of `table` made at the contents version the
// client read (none: unchecked), in one transaction with the check; its
// answer as `save()` gives it. For a reply whose form is fixed (the company
// settings' 36 keys): the client asks the version by a lookup of its own.
template <class Save>
RemoteResult remote_checked_at_contents_version(db::Database& db, std::string_view table,
                                                std::optional<std::int64_t> expected_version, Save&& save) {
    return ledger::save_at_row_version(
        db, ledger::VersionedRecord{table, 1, expected_version, true}, save,
        [](const RemoteResult& r) { return r.has_value(); },
        [](const ledger::RowVersionRefusal& r) -> RemoteResult {
            return std::unexpected(boundary_error_from_row_version(r));
        },
        [](const AppError& e) -> RemoteResult { return std::unexpected(boundary_error_from_app_error(e)); });
}

// As remote_checked_at_contents_version, the answer (when it succeeds) given
// the version the row has after the save.
template <class Save>
RemoteResult remote_at_contents_version(db::Database& db, std::string_view table,
                                        std::optional<std::int64_t> expected_version, Save&& save) {
    return remote_checked_at_contents_version(db, table, expected_version, [&]() -> RemoteResult {
        RemoteResult r = save();
        if (!r) return r;
        return with_contents_version(db, table, std::move(*r));
    });
}

}  // namespace qv::boundary
