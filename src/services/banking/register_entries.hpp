// Entries written straight into a bank account's register (checks,
// withdrawals, deposits, transfers out and in): building the balanced journal
// entry of one, posting it with its bank_register_details row, editing it in
// place and reading it back for editing. A register entry is a journal entry
// with source_type "bank_register" and source_id = its bank account.
//
// Lines of a built entry: the bank line first (line_order 1, the bank
// account's ledger account, debit for money in, credit for money out), then
// one category line or one line per split (line_order 2, 3, ...). Amounts are
// rounded to cents before they reach a line; money compares within 0.005.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankRegisterEntry;
struct CategorySplit;
struct JournalEntry;
struct JournalEntryLine;
struct RegisterEntryDetail;
}  // namespace qv::models

namespace qv::banking {

// Which way the money moves through the bank line.
enum class MoneyDirection { In, Out };

// The one account on the other side of a bank posting, with its tracking.
struct CategoryChoice {
    std::int64_t account_id = 0;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
};

// The other-side lines of a bank posting of `amount` (already in cents),
// described `description`. Exactly one split: "A split needs at least two
// lines."; no split: the category's one line (order 2), "Choose the account
// this goes to." without one; two or more splits (the category ignored): one
// line per split (order n + 1), each rounded to cents and refused, first
// failure winning, when below a cent ("Split line {n} needs an amount."),
// without an account ("... needs an account.") or on the bank's own ledger
// account; a negative split goes to the opposite column. Splits whose rounded
// total differs from the amount by more than 0.005 are refused with "The split
// lines add up to {total}, not the {amount} of the whole — {difference} still
// to go." (amount above the splits) or "... — {difference} too much.". All
// refusals are Validation errors. A split line's description is the
// description, then " — " and the trimmed memo when it has one.
Result<std::vector<models::JournalEntryLine>> build_category_lines(MoneyDirection direction,
                                                                   std::int64_t bank_ledger_account_id,
                                                                   const std::optional<CategoryChoice>& category,
                                                                   const std::vector<models::CategorySplit>& splits,
                                                                   double amount, std::string_view description);

// The label of the type ("Check", "Deposit", "Withdrawal", "Transfer out",
// "Transfer in"; the type text itself when unknown), then " #{reference}",
// " — {payee}" and " ({memo})", each only when present and not empty as sent.
std::string register_entry_description(const models::BankRegisterEntry& entry);

// Checks `entry` and builds its journal entry (reads bank_accounts, writes
// nothing). In order: the date is a real "YYYY-MM-DD" day ("A valid date is
// required"); the amount is finite and at least a cent once rounded ("Amount
// must be greater than zero"); the bank account's ledger account (NotFound
// "bank account {id} not found"); by type the category or the transfer's
// other bank account ("Unknown register entry type '{type}'" for any other
// text); the lines. The number is "BR-" and 8 characters of a new UUID.
Result<models::JournalEntry> build_register_journal_entry(db::Database& db, const models::BankRegisterEntry& entry);

// Builds, then in one transaction (joining the caller's) posts the entry
// through the ledger (a clashing "BR-" number is drawn again), stores its
// vendor and customer and its details row. Gives the journal entry id. The
// audit row is the caller's.
Result<std::int64_t> create_register_entry(db::Database& db, const models::BankRegisterEntry& entry);

// Rewrites register entry `journal_entry_id` as `entry`, keeping its number,
// its printed_at and the ids of lines whose account and cents did not change.
// Refused: an entry not written in the register ("Only an entry written in the
// register can be changed here."), a voided one ("This entry has been voided,
// so it can't be changed. Record it again if it's needed."), every refusal of
// building, and the ledger's own (closed period, reconciled lines). The load,
// the checks and the rewrite are one transaction: a failure changes nothing.
Status update_register_entry(db::Database& db, std::int64_t journal_entry_id, const models::BankRegisterEntry& entry);

// Reads a register entry back as the entry form shows it: from its details
// row, or from its description when it has none (type "withdrawal" when the
// description carries no label). Refused: an entry of another source ("That
// entry wasn't written in the register; open it from where it was made."), no
// bank account at all ("This register entry has no bank account."), an
// unknown bank account (NotFound "bank account {id} not found").
Result<models::RegisterEntryDetail> load_register_entry(db::Database& db, std::int64_t journal_entry_id);

struct BankAccountRef {
    std::int64_t id = 0;
    std::string name;
};

// The bank account (lowest id) tied to ledger account `ledger_account_id`;
// none when no bank account is.
Result<std::optional<BankAccountRef>> find_bank_account_by_ledger_account(db::Database& db,
                                                                          std::int64_t ledger_account_id);

}  // namespace qv::banking
