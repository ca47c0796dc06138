// The start-up step that needs the company database. The window shell calls
// it once, on a thread of its own while its main loop runs (the page loads
// meanwhile), after the data directory and the active company's folder are
// known and before any command is dispatched.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "lib/open_books.hpp"

namespace qv::lib {

class AppState;

// In this order: takes the hold on the books (company_files/books_holder.hpp;
// with LookOnly, none): when another copy holds them the start is refused in
// words naming that copy, with the offer to open them read-only, and nothing
// else is done (no restore applied); then removes what a stopped restore,
// staging or rebuild left (company_files/leftover_sweep.hpp; a rebuild cut off
// is told as a "leftover_removed" notice); then applies a staged restore if one waits beside
// company_dir/"accounting.db" (one line on standard error: "Restore applied;
// the previous database is kept at {path}" or "Staged restore not applied:
// {message}"; a restore not applied is also kept for the window, with whether
// the staged copy waits for the next start; it waits, too, while another copy
// has the books open only to look, which would go on showing the books set
// aside; the notice of an applied restore is written before the swap and told
// only once the staged copy is the books, so a start killed after the swap
// still tells the next one); opens the books (open_books:
// created when missing, read-only when they may not be written, refused when
// the file is not a company's books); seeds the built-in default data into
// writable books (a failure only writes "Warning: Failed to seed default data:
// {error}"); then puts the states under management in `state`: the database,
// an empty session key, a locked app session, no host, no client connection,
// the company folder and the data directory. The hold is kept with the
// database's shared states for its life; a hold taken over from a copy whose
// process had ended is told as a start notice ("hold_taken_over"), and books
// opened LookOnly as a read-only notice naming the holder.
//
// The only failure is books that cannot be opened: the refusal says why in
// words and what the user can do; `state` is left without a database, nothing
// was written to the file, and the caller shows the refusal and stops.
std::expected<void, StartRefusal> setup_hook(AppState& state, const std::filesystem::path& company_dir,
                                             const std::filesystem::path& data_dir,
                                             BooksAccess access = BooksAccess::Change);

}  // namespace qv::lib
