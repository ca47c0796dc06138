// What a search tests of an account's entries not yet held (while the
// account is held in steps: services/banking/register_keys_refresh.hpp),
// read once and kept in memory between pages, so that a page after the
// first finds its candidates (register_unheld_search.hpp) without reading
// every entry not yet held again.
//
// Kept true so: the held keys' triggers mark every entry a change of the
// books touches (an entry, a line, register details, a payment's
// reference, a party's name; db/register_keys.hpp) and a new line is above
// the keys' mark, whichever connection or process writes. The kept texts
// are used only in a read that finds nothing so marked (every change then
// taken in by a refresh), and only when no refresh has taken in a change
// since they were read: every refresh that takes one in counts it
// (register_keys_changes) before its writes commit, and a page reads the
// count before its read transaction begins. Anything else (another
// account, fewer entries held than when read) reads them again.
//
// Cost (UnheldTexts::bytes): 33 bytes an entry not yet held when they were
// read, 24 a line and its texts, a text met again in its place right after
// itself kept once: some 14 MB for 200,000 entries of one line each, a
// tenth of them register entries; one account's at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <thread>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::banking {

// How many times a refresh of the held keys has taken in a change of the
// books (process-wide; only grows). note_register_keys_change counts one:
// the refresh calls it before its writes commit.
std::uint64_t register_keys_changes();
void note_register_keys_change();

// The kept inputs of ledger account `ledger`'s posted entries after entry
// `after` with a line on it, in ascending id order. Entry k's lines are
// line_id/debit/credit [line_at[k], line_at[k + 1]) by id, its texts
// text_ref [text_at[k], text_at[k + 1]): a text's number times two, plus
// one when it is searched for the needle's first run anywhere in it (a text
// a searched text is taken a part of), else where a match may start
// (searched whole). Text t is lowered as the search's tests lower it, the
// bytes [text_start[t], text_start[t + 1]) of `lowered`; text_any[t]: it
// holds a capital sigma (lowered by its neighbours), so it may hold
// anything. A text met again right after itself (in the same place of the
// next entry) is not kept twice.
// day[k]: the day its date names when the date is written as that day's
// text (register_day_text), else kOddDay (no day's entries hold it).
// payee_of[k]: a register entry's details payee as written (a number of
// `payees`, the same way), the payee its lines show; kNone for none.
struct UnheldTexts {
    std::int64_t ledger = 0;
    std::int64_t after = 0;
    std::uint64_t changes = 0;  // register_keys_changes() before the read began
    std::vector<std::int64_t> ids;
    std::vector<std::int32_t> day;  // register_day_number of the date, or kOddDay
    // The entries' places by day (then id), those of kOddDay left out.
    std::vector<std::uint32_t> by_day;
    std::vector<std::uint32_t> split_lines;  // a register or bank-feed entry's lines (every account's), else 0
    std::vector<std::uint8_t> split_kind;    // 1: a register or bank-feed entry
    std::vector<std::uint32_t> line_at, text_at;
    std::vector<std::int64_t> line_id;
    std::vector<double> debit, credit;  // NULL as 0
    std::vector<std::uint32_t> text_ref;
    std::string lowered;
    std::vector<std::uint32_t> text_start;
    std::vector<std::uint8_t> text_any;
    std::vector<std::uint32_t> payee_of;
    std::string payees;
    std::vector<std::uint32_t> payee_start;

    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::int32_t kOddDay = INT32_MIN;  // no date, or one not written 'YYYY-MM-DD'
    // The places of the entries of day `day` (by_day's), ascending by id.
    std::pair<const std::uint32_t*, const std::uint32_t*> of_day(std::int32_t day) const;
    std::size_t size() const { return ids.size(); }
    std::size_t texts() const { return text_any.size(); }
    std::string_view text(std::uint32_t t) const {
        return std::string_view(lowered).substr(text_start[t], text_start[t + 1] - text_start[t]);
    }
    std::string_view payee(std::uint32_t p) const {
        return std::string_view(payees).substr(payee_start[p], payee_start[p + 1] - payee_start[p]);
    }
    // The first entry after `id`; the place of entry `id`, or size().
    std::size_t first_after(std::int64_t id) const;
    std::size_t place_of(std::int64_t id) const;
    std::size_t bytes() const;
};

// The company's kept texts (db::Database::shared_state): one account's,
// read on a thread and connections of their own, in slices by entry id
// read at once (read_unheld_texts_in_slices: a read of 200,000 entries
// takes some 200 ms on one connection). A page finds its candidates
// through SQLite until they are read, but for one asked while a read under
// way is nearly done (sooner, as the pace so far tells, than the page's own
// read would be: kOwnReadPerEntry), which waits for it.
struct UnheldTextsStore {
    UnheldTextsStore() = default;
    UnheldTextsStore(const UnheldTextsStore&) = delete;
    UnheldTextsStore& operator=(const UnheldTextsStore&) = delete;
    ~UnheldTextsStore();  // stops the read under way and closes its connections

    std::mutex mutex;
    std::shared_ptr<const UnheldTexts> kept;
    // The read in the background, and its pace: rows read of about
    // rows_expected since `began` (its first row's time).
    std::thread reader;
    bool reading = false;
    std::condition_variable ended;  // notified when `reading` goes false
    std::int64_t reading_ledger = 0;
    std::chrono::steady_clock::time_point began;
    std::atomic<std::uint64_t> rows_read{0};
    std::uint64_t rows_expected = 0;
    std::atomic<bool> stop{false};
    // How a slice's connection is opened (set at the account's first page
    // in steps, from the books' source; when empty,
    // db::open_own_reading_connection). Each is opened at its slice's first
    // read, and kept: the first slice's `conn`, the others' slice_conns,
    // each with its share of one connection's page cache.
    std::function<std::unique_ptr<db::Connection>()> open_slice;
    std::unique_ptr<db::Connection> conn;
    std::vector<std::unique_ptr<db::Connection>> slice_conns;
    int slices = 0;  // tests: this many slices; 0: unheld_texts_slices's
};

// The most slices a read is made in, and the span of entry ids each stands
// for (a smaller account is read in fewer).
inline constexpr std::int64_t kMostUnheldTextsSlices = 8;
inline constexpr std::int64_t kUnheldTextsSliceSpan = 16384;
inline constexpr std::size_t kPiecesPerSlice = 6;  // a read in slices takes its ids in pieces
// A page waits for a read under way that looks to end sooner than the
// page's own read of the entries it stands for would: kOwnReadPerEntry an
// entry (one connection's pace with the read's connections busy beside it:
// some 150 ms for 200,000 entries), kWorthWaitingFor at least and
// kMostWaitForTexts at most.
inline constexpr std::chrono::nanoseconds kOwnReadPerEntry{750};
inline constexpr std::chrono::milliseconds kWorthWaitingFor{80};
inline constexpr std::chrono::milliseconds kMostWaitForTexts{200};

// The slices to read `span` entry ids in: one a kUnheldTextsSliceSpan, no
// more than the machine's cores less one, nor kMostUnheldTextsSlices.
int unheld_texts_slices(std::int64_t span);

// A page's use of the company's kept texts: register_keys_changes() as read
// before the page's read transaction began (a read-only connection's, or
// one with no write of the caller's under way).
struct UnheldTextsUse {
    db::Database* db = nullptr;
    UnheldTextsStore* store = nullptr;
    std::uint64_t changes = 0;
};
UnheldTextsUse unheld_texts_use(db::Database& db);

// Inside the page's read transaction, with `through` the entry the account
// is held through (register_keys_through_as_kept's answer in this read):
// the kept texts of the entries after it when those kept are current in
// this read; else none (the caller asks SQLite), and they are read again
// in the background.
// A read under way that looks nearly done is waited for unless `wait` is
// false (the caller tries a few of its own reads first).
Result<std::shared_ptr<const UnheldTexts>> unheld_texts_for(db::Connection& conn, const UnheldTextsUse& use,
                                                           std::int64_t ledger, std::int64_t through,
                                                           bool wait = true);

// Reads them (for the background read, and tests): none when an index the
// read needs is missing, or `stop` was set meanwhile.
Result<std::shared_ptr<UnheldTexts>> read_unheld_texts(db::Connection& conn, std::int64_t ledger, std::int64_t after,
                                                       const std::atomic<bool>* stop = nullptr);

// A read in slices: conns[i] is slice i's connection (an empty one is
// opened by `open` first, on the slice's thread).
struct UnheldTextsSlices {
    std::vector<std::unique_ptr<db::Connection>*> conns;
    std::function<std::unique_ptr<db::Connection>()> open;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<std::uint64_t>* rows = nullptr;  // 1,024 added every 1,024 rows read
    // Called once the first connection's read began, before the others'
    // begin theirs (on the calling thread, with the connection's read
    // transaction open).
    std::function<void()> first_began;
};

// Reads them as read_unheld_texts does, of the entries after the one the
// account is held through (register_keys_through_as_kept), in
// conns.size() slices by entry id: the first on the calling thread, each
// other on a thread of its own, all at once, each in a read transaction of
// its own. None when the account may not be read so or is held whole, a
// slice's connection could not be opened, the slices' reads disagree on
// what the account is held through (a write between their starts marks
// what it touched), an index is missing, or `stop` was set meanwhile.
Result<std::shared_ptr<UnheldTexts>> read_unheld_texts_in_slices(std::int64_t ledger, const UnheldTextsSlices& how);

// At a page of ledger account `ledger` held in steps through entry
// `through` (not whole), under the connection lock with `books` the
// books' connection and no write under way: starts the background read of
// its texts unless they are kept already or a read is under way (so they
// are ready sooner than at its first search).
void read_unheld_texts_ahead(db::Database& db, db::Connection& books, std::int64_t ledger, std::int64_t through);

// Waits for the read in the background, if one is under way (tests).
void wait_for_unheld_texts(UnheldTextsStore& store);

// Lets go of the kept texts (the account is held whole).
void forget_unheld_texts(UnheldTextsStore& store);

}  // namespace qv::banking
