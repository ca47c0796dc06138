// The two services behind the IIF commands. The preview reads the file and
// reports what an import would do without writing (it opens no transaction);
// the run commits the list sections as one unit and writes every transaction
// block as its own unit (a savepoint inside short batches, db::WriteBatch),
// so one bad block never undoes the others, and a second run of the same file
// adds nothing (each record carries its block's import key). A batch whose
// COMMIT fails is run again block by block, each committed on its own.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/import/iif_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

// Fails only on a file that is not IIF, a failed account listing, or a
// service error of a lookup; a block's problem is on its row.
Result<models::IifImportPreview> preview_iif_text(db::Database& db, std::string_view content,
                                                  const models::IifImportOptions& options);

// Fails on a file that is not IIF (nothing written), a failed account
// listing, a failed duplicate check or a failed reset after a rollback (what
// was committed before stays). A block's failure is one text of `errors`:
// "{label} (line {n}): {message}" with the file line of its TRNS row.
Result<models::IifImportResult> import_iif_text(db::Database& db, std::string_view content,
                                                const models::IifImportOptions& options);

}  // namespace qv::imports
