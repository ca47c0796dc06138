// The check-book view of a bank account: every journal line on its ledger
// account, whatever wrote it, with a running balance; the payee suggestions;
// the last entry written for a payee; the checks waiting to be printed. All
// only read.
//
// Scale: a register page reads the entries of its own days and the opening
// balance from the per-account totals; the payee lookups and the reversal
// checks go through indexes (db/speed_indexes.cpp), never a whole table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankRegisterLine;
struct RegisterEntryDetail;
struct RegisterQuery;
}  // namespace qv::models

namespace qv::banking {

// A page of the register, newest first (date, then entry id, then line id,
// all descending): at most `limit` lines (0 or below: every line) starting
// `offset` lines (0 or below: none) after the newest. Every balance is the
// running sum over the whole history (carried unrounded, each rounded to
// cents for its own line), whatever the page. A page is read from its own
// days only, its opening balance taken from the ledger's per-account totals;
// an unknown bank account is NotFound "bank account {id} not found".
Result<std::vector<models::BankRegisterLine>> list_bank_register(db::Database& db, std::int64_t bank_account_id,
                                                                 std::int64_t limit, std::int64_t offset = 0);

// The whole register, newest first, as the JSON text of its lines (the same
// lines and balances as list_bank_register with no limit), written line by
// line as it is read so that a long history is held once, as text.
Result<std::string> bank_register_json(db::Database& db, std::int64_t bank_account_id);

// The register as the screen's query asks (search, date range, kind of
// line, column order): the matching lines in the asked order, then at most
// `limit` of them (0 or below: all) after the first `offset`. Balances are
// the register's own running balances. A plain query is list_bank_register.
// A search or a column order over the whole register (every day, every kind
// of line) reads the page from the register's kept keys, brought up to date
// first (the first such page of an account reads its whole history once);
// otherwise, or when the keys can't be written, one light pass over the
// lines of the query's days (all days when it has no range) reads only what
// the filter and order look at (date and amounts alone when they read no
// text), then only the page's lines are read in full; a query word outside
// the known ones is a validation error. Only lines of posted entries are
// held in the kept keys.
Result<std::vector<models::BankRegisterLine>> list_bank_register_matching(db::Database& db,
                                                                          std::int64_t bank_account_id,
                                                                          const models::RegisterQuery& query,
                                                                          std::int64_t limit, std::int64_t offset);

// The same page always read through the one pass, never the kept keys: the
// answer the kept keys' pages are checked against.
Result<std::vector<models::BankRegisterLine>> list_bank_register_matching_by_pass(db::Database& db,
                                                                                  std::int64_t bank_account_id,
                                                                                  const models::RegisterQuery& query,
                                                                                  std::int64_t limit,
                                                                                  std::int64_t offset);

// At most 1000 payee names typed in the register, one per payee ignoring ASCII
// case, most recently used first (by the newest entry of each payee: its
// date, then its id), each in the form of that newest entry.
Result<std::vector<std::string>> list_register_payees(db::Database& db);

// The newest check, withdrawal or deposit written for the payee (ASCII case
// ignored, trimmed; blank = absent) or naming the vendor, never a voided one;
// none when there is nothing to look for or nothing found.
Result<std::optional<models::RegisterEntryDetail>> find_last_register_entry_for_payee(
    db::Database& db, const std::optional<std::string>& payee, std::optional<std::int64_t> vendor_id);

// The journal entry ids of the account's register checks marked to print and
// not voided, oldest first (date, then id).
Result<std::vector<std::int64_t>> list_register_checks_to_print(db::Database& db, std::int64_t bank_account_id);

}  // namespace qv::banking
