// The bank register's kept keys: for each journal line of a posted entry on
// a ledger account whose register was searched or reordered, its place in
// the register (entry date, entry id, line id), its amounts, its value in
// each column order and the lowered text a search looks in, so that such a
// page reads the rows it shows from an index that holds its order.
//
//   qv_perf_regkeys_lines(account_id, day, entry_id, line_id, debit, credit,
//                          num_key, payee_key, memo_word, category_word,
//                          search_reference, search_rest, search_whole,
//                          own_text, day_cents, day_rest, kinds)
//       The lowered text a search looks in is joined from the texts of
//       payee_key, memo_word, category_word and the two parts beside them
//       (register_line_keys, services/banking/register_query.hpp), or is
//       search_whole when that is held (NULL otherwise); the search reads
//       the memo's and the category's texts by their numbers.
//       own_text: not stored, the line's texts but the memo and the
//       category, as the full-text table holds them.
//       debit, credit: in cents (register_amount_key).
//       search_rest: NULL when it is the memo again.
//       memo_word, category_word: the numbers of the lowered memo's and
//       category's texts in qv_perf_regkeys_words.
//       day: the entry's date 'YYYY-MM-DD' as its days since 1970-01-01
//       (register_day_number: the same order, in 2 bytes until 2059-09-18, not
//       the text's 11).
//       kinds: the line's Show kinds as bits (services/banking/register_query.hpp).
//       day_cents and day_rest: what the account's held lines of the line's
//       day add up to through this one (in entry id, then line id order),
//       as a running balance carries it (whole cents, and the rest beside
//       them), so that a line's balance is its day's opening and these.
//       keyed by (account_id, day, entry_id, line_id): the register's
//       order, which a running balance walks; one index per column order
//       (the key, then that order; some of the lines whose key in it is
//       not blank only). A line known by its id alone is found by its
//       entry's id in the journal and that entry's day here:
//   qv_perf_regkeys_entries(entry_id, day)  the day of each entry with a
//       held line, written with its lines.
//   qv_perf_regkeys_text(search_text)  full-text (trigram) table, contentless,
//       one row per held line keyed by its line id with its own_text:
//       which lines hold each trigram (not where: a needle is asked for as
//       all of its trigrams). Written with the lines, in step
//       (services/banking/register_keys_refresh.hpp). A needle in a line's
//       memo or category (or across one of their edges) is found by the
//       texts' numbers instead.
//   qv_perf_regkeys_accounts(account_id, held_through)   the ledger accounts
//       whose lines are held: every line when held_through is NULL; else
//       the account is being held in steps, and only the lines of its
//       entries up to id held_through are (no page reads them until the
//       account is held whole).
//   qv_perf_regkeys_stale(entry_id)        entries whose held lines may be out of date
//   qv_perf_regkeys_mark(through_line)     journal lines above this id are not yet held
//
// The keys are the register's finishing rules (services/banking), which SQL
// can't state, so the file keeps only what tells them out of date: triggers
// on every table those rules read (entries, their lines, register details,
// the payments and checks a reference comes from, vendors', customers' and
// accounts' names) put the entries a change touches into the stale table,
// and a new journal line is known by its id above the mark (ids only grow:
// AUTOINCREMENT). The register brings the held lines up to date before it
// reads them (services/banking/register_keys_refresh.hpp). The triggers are
// plain SQL, so any SQLite that writes the file keeps them true. Nothing
// here is a figure of its own: dropping the tables loses nothing, and the
// register reads its lines the long way until they are built again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

inline constexpr std::string_view kRegisterLines = "qv_perf_regkeys_lines";
inline constexpr std::string_view kRegisterAccounts = "qv_perf_regkeys_accounts";
inline constexpr std::string_view kRegisterStale = "qv_perf_regkeys_stale";
inline constexpr std::string_view kRegisterMark = "qv_perf_regkeys_mark";

// The index of each column order, on (account_id, key, day, entry_id,
// line_id). Those of the check number, the payee, the payment and the
// deposit hold only the lines whose key is not blank (0 for a number, ''
// for a text): most of an account's lines are blank in those orders (no
// check number, no payee; a deposit pays nothing), and are read in the
// register's own order from the table, where they are in that order. A
// memo or a category is seldom blank, so their indexes hold every line,
// by the number of its text (memo_word, category_word: qv_perf_regkeys_words),
// not the text: an order by them walks the texts in order, and each
// text's lines by its number.
inline constexpr std::string_view kRegisterByNum = "qv_perf_regkeys_by_num";
inline constexpr std::string_view kRegisterByPayee = "qv_perf_regkeys_by_payee";
inline constexpr std::string_view kRegisterByMemo = "qv_perf_regkeys_by_memo";
inline constexpr std::string_view kRegisterByCategory = "qv_perf_regkeys_by_category";
inline constexpr std::string_view kRegisterByPayment = "qv_perf_regkeys_by_payment";
inline constexpr std::string_view kRegisterByDeposit = "qv_perf_regkeys_by_deposit";
// The memo and category texts the held lines hold, each once with its
// number (memo_word, category_word), and by their text.
inline constexpr std::string_view kRegisterWords = "qv_perf_regkeys_words";
inline constexpr std::string_view kRegisterWordsByText = "qv_perf_regkeys_words_by_text";
// The day of each entry some held line is of (the lines of one entry are
// all of its day): an entry's held lines are those of that day and entry
// in each held account, found by the register's order.
inline constexpr std::string_view kRegisterEntries = "qv_perf_regkeys_entries";
// The held lines' own texts, full-text by trigram (rowid: the line id).
inline constexpr std::string_view kRegisterText = "qv_perf_regkeys_text";

// True when the index of the column order of `key` (a column of the
// lines) leaves out the blank key; that key as SQL ("0", or "''" for a text
// key: payee_key); and the condition of the lines
// such an index holds ("key <> blank"), which a query must state word for
// word for SQLite to read the index.
bool register_order_leaves_blank(std::string_view key);
std::string_view register_order_blank(std::string_view key);
std::string register_order_held_sql(std::string_view key);

// A date 'YYYY-MM-DD' naming a day that exists (dates::parse_civil_date)
// as the kept lines' day, its days since 1970-01-01, which orders as the
// text does; none for a text of any other form (an account with such a
// date is not kept). register_day_text gives the text again.
std::optional<std::int64_t> register_day_number(std::string_view date);
std::string register_day_text(std::int64_t day);

// A line's debit or credit as the kept lines hold it: in cents. An amount
// of whole cents (one a cent count gives back to the bit, as amounts read
// from the books are) is that count, which the file holds as an integer of
// 1 to 3 bytes instead of an 8-byte real; any other amount is its
// hundredfold, a real (within a unit of its last place when read back).
// Either way no two amounts change places (two within a unit of their last
// place may come out equal), and 0 is 0.
// register_amount_of_key gives the amount again.
double register_amount_key(double amount);
double register_amount_of_key(double key);

// At open: makes the objects when the file's are not these (their rows then
// start empty: no account held). A failure (a read-only or busy file) is
// written to standard error; the register then reads the long way.
void create_register_keys(Connection& conn);

// Drops the column orders' indexes (not the register's order), and makes
// them again as create_register_keys makes them: around a write of many
// held lines, which then goes in the register's order alone and the
// indexes are each made in one sorted pass. Inside the caller's write.
DbResult<void> drop_register_order_indexes(Connection& conn);
DbResult<void> make_register_order_indexes(Connection& conn);

// True when every object is in the file (reads the schema only when it
// changed).
bool register_keys_ready(Connection& conn);

}  // namespace qv::db
