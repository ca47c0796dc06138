// Restoring a backup. A restore is never done to an open database: the restore
// command only stages the chosen backup beside the database
// (accounting.db.restore-staged); the swap is made at the next start, before
// the database is opened (`apply_staged_restore`, called by the setup hook).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::company_files {

// The file beside `db_path` named "{db file name}.{suffix}"
// ("…/accounting.db" + "restore-staged" -> "…/accounting.db.restore-staged").
// A path without a final name component uses "accounting.db" as the name.
std::filesystem::path sibling_path(const std::filesystem::path& db_path, std::string_view suffix);

// Copies `backup` to the staged file beside `db_path`, replacing one already
// staged: the copy is written under a temporary name in the same folder,
// flushed, and renamed onto the staged name, so that name only ever holds a
// whole copy. The bytes copied are digested: when the backup has a digest
// beside it (backup_digest.hpp) they must match it (else kChangedBackup), and
// the staged file gets the digest of its own bytes beside it, written after
// the rename (an earlier staged copy's digest is removed before it), so a
// digest never lies beside bytes it does not name. Does not touch the open
// database or the backup. On failure the message is "Could not stage the
// backup for restore: {error}" (or kChangedBackup) and the temporary file is
// removed; an earlier staged file stays as it was unless the failure came
// after the rename (the digest could not be written: the new copy is removed
// too). A kill leaves at most the temporary file or a digest without its
// file, which the next start sweeps (leftover_sweep.hpp).
std::expected<void, std::string> stage_backup_for_restore(const std::filesystem::path& backup,
                                                          const std::filesystem::path& db_path);

// Applies the staged file S beside `db_path` (D), which must exist:
//  0. S must be a regular file with one name (not a link, not a hard link of
//     a file kept elsewhere), else nothing is done and S is left where it is
//     ("Something other than a copied backup is at …"). A digest beside S
//     must match S's bytes, else S is deleted ("The staged restore no longer
//     matches the digest …"). D is untouched.
//  1. S, opened read-only, must answer "ok" to "PRAGMA integrity_check" and
//     have a schema version (user_version) this program reads, else S is
//     deleted and the failure says so ("The staged restore failed
//     verification and was discarded; …" / "The staged restore was made by a
//     newer Quorvane (company file version {v}; this app reads up to {n}) and
//     was discarded; …"). D is untouched.
//  2. Committed work still in D's write-ahead log is written into D
//     ("PRAGMA wal_checkpoint(TRUNCATE)"). An older accounting.db.pre-restore
//     (a regular file) and its "-wal" move to
//     accounting.db.pre-restore-{YYYYmmdd_HHMMSS} (and "…-wal"): no restore
//     ever deletes a database. Then D becomes accounting.db.pre-restore; a
//     log the checkpoint could not empty moves with it as
//     accounting.db.pre-restore-wal, and D's shared-memory index is deleted.
//  3. S is renamed to D. If a rename of 2 or 3 fails every file moved so far
//     is put back under its former name.
// If a step of 2 or 3 fails, S stays for the next start. A start stopped
// part-way (killed) leaves S or the books at their names: the next start runs
// this again and finishes it (with D already set aside, S is renamed into
// place and D's log follows D). Returns the path of the kept previous
// database, or the message for the start-up line.
std::expected<std::filesystem::path, std::string> apply_staged_restore(const std::filesystem::path& db_path);

}  // namespace qv::company_files
