// Byte copies of company files (a backup staged for restore, a copy of damaged
// books), made with the system's own calls so that a full disk is told as
// one, and optionally digested while they are read.
#pragma once

#include <filesystem>
#include <system_error>

namespace qv::util {
class Sha256Stream;
}

namespace qv::company_files {

// Copies `from` to a new file `to` (mode 0644, replacing a file there),
// keeping the system's own error: a full disk is ENOSPC (or EFBIG past a
// file-size limit), where the library's copy reports a short copy as EIO. A
// write that stops short without an error counts as a full disk. `from` is
// opened without following a link (ELOOP when it is one). When `digest` is
// given, every byte read is added to it. Not flushed (its pages are sent to
// the disk as it goes, so that the caller's flush has little left to do).
// Once the program's end asked every run to stop (db/run_stop.hpp) the copy
// stops short with ECANCELED.
std::error_code copy_whole_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                util::Sha256Stream* digest = nullptr);

// Sends a file just written (a backup SQLite wrote unsynced) to the disk a
// few MiB at a time, waiting for each, so that the flush after it is short;
// stops short with ECANCELED once the program's end asked every run to stop
// (looked at between the pieces). Not a flush: the caller's flush is what
// makes the file durable. The system's error when the file can't be opened.
std::error_code send_file_to_disk(const std::filesystem::path& file);

// The same as `from`: same device and inode, whatever the names (a hard link
// or a link to it counts). False when either cannot be looked at.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// `p` with `suffix` added to its last name ("…/accounting.db" + "-wal").
std::filesystem::path with_suffix(const std::filesystem::path& p, const char* suffix);

// Removes `p` (a link as a link); a failure or a missing file is ignored.
void remove_file_quietly(const std::filesystem::path& p);

// A regular file with one name: not a link, a folder or a device, and not a
// second name of a file kept elsewhere (a hard link), so moving it into the
// books' place makes the books a file of their own.
bool is_plain_single_file(const std::filesystem::path& p);

}  // namespace qv::company_files
