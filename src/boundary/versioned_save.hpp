// A host-side update made at the edit version its client read: the save runs
// as ledger::save_at_row_version (the check and the writes in one
// transaction), a stale or missing record answering
// boundary_error_from_row_version and a failed BEGIN or COMMIT its
// AppError's remote error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace qv::boundary
