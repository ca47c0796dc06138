// What a killed multi-step file change leaves, and the start-up sweep that
// clears it. A restore's staging copies under "{books}.restore-staging-{id}"
// and renames when whole; a rebuild writes "{chosen}.unfinished-{id}" and
// renames when whole, with a record "{books}.rebuild-unfinished-{id}" beside
// the books saying where, removed when the rebuild ends either way. The start
// that holds the books sweeps what a kill left of these before it applies a
// staged restore.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::company_files {

// The record of a rebuild in progress beside `db_path`: the unfinished file
// and the name chosen for it. Written and flushed before the unfinished file
// is made; empty path when the record could not be written (the rebuild then
// does not start).
struct RebuildRecord {
    std::filesystem::path record;
    std::filesystem::path unfinished;
    std::filesystem::path chosen;
};

// The unfinished name of a rebuild into `chosen`: "{chosen}.unfinished-{id}".
std::filesystem::path unfinished_rebuild_path(const std::filesystem::path& chosen);

// Writes the record; the error is the system's text.
std::expected<RebuildRecord, std::string> record_rebuild(const std::filesystem::path& db_path,
                                                         const std::filesystem::path& chosen);

// Removes the record (the rebuild ended: renamed into place, or failed and cleared).
void end_rebuild_record(const RebuildRecord& r);

// Removes, beside the books at `db_path`: staging copies left by a killed
// restore command; a staged file's digest or check files ("-wal", "-shm")
// without the staged file; the note of a staging's source that belongs to
// no staged copy in place (restore_notice.hpp); each rebuild record with the
// unfinished file it names (only a regular file of that pattern, with its
// "-wal", "-shm" and "-journal"). Answers one sentence per rebuild that was cut off, naming the
// name chosen for it and saying nothing was saved there; staging leftovers
// need no words (the restore command never said it had staged them).
std::vector<std::string> sweep_leftovers(const std::filesystem::path& db_path);

}  // namespace qv::company_files
