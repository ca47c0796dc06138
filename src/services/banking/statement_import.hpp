// Statement files into a bank account: reading a file for the preview, and
// storing its transactions without duplicates, then the bank rules pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankImportResult;
struct ParsedStatement;
struct ParsedTransaction;
struct StatementColumnPicks;
}  // namespace qv::models

namespace qv::banking {

// parse_bank_statement as a service: a refused file is a Validation error
// with the reader's message (which names the first bad line or block, or
// says why no line of the file can be taken: several accounts, an investment
// statement, columns not recognised, dates in both orders).
// A file that lists no transaction (an OFX account-information reply, a
// statement of a period without any) is refused saying so: there is nothing
// to import. `picks`: the CSV columns the user picked for the date, payee and
// amount roles (a negative one or one past the file's columns is ignored).
Result<models::ParsedStatement> read_bank_statement_file(std::string_view content, std::string_view filename,
                                                         const models::StatementColumnPicks& picks);

// Stores `transactions` as unreconciled rows of the bank account under one
// new batch id, skipping those the account already holds: the same bank
// transaction id when one is given (an empty one included; a repeat within
// the list is skipped too); else the line's import key, its date, exact
// amount and exact description counted over the list (the n-th like line is
// held when the account has n like rows), so like lines of one list are
// each kept and the same list imported again adds nothing. Refused before anything is written: a transaction (counted
// from 1) whose date is no real "YYYY-MM-DD" day or whose amount is not
// finite or is 1e13 or more in size (Validation "Transaction {n} ({date},
// "{description}") has ... Nothing was imported."), an unknown bank account
// (NotFound "Bank account {id} not found"). The checks, inserts and the
// account's last_synced_at are one transaction: a failure stores nothing.
// The rules pass then runs over the account in that same transaction, before
// its commit; a pass that stops is undone whole (no rule stored, nothing
// posted), the lines are stored again without it, and "Bank rules stopped:
// {error}" is the one line of rules.failed: the import's result stands.
// Inside a transaction the caller holds, a pass that stops fails the import.
Result<models::BankImportResult> import_statement_transactions(db::Database& db, std::int64_t bank_account_id,
                                                               std::vector<models::ParsedTransaction> transactions);

}  // namespace qv::banking
