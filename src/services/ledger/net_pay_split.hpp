// Moving a paycheck's net pay out of its pay run's one net-pay credit onto a
// credit line of its own on the bank account's ledger account, so that each
// check (or direct deposit) clears on its own in the register and in a
// reconciliation. The pay run's entry is rewritten through
// ledger::rewrite_journal_entry (lines kept under their ids, balances moved,
// the entry balanced to the cent) once for all the paychecks of one print or
// one file; the caller runs this inside its transaction. Check printing and
// direct-deposit files share it.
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

namespace qv::ledger {

// The pay run's net-pay line as found, with the credit still left on it
// (lowered by each split; `gone` once the line was used up and deleted).
struct NetPayLine {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    double remaining_credit = 0.0;
    bool gone = false;
};

// The entry's first line (lowest id) described `description` whose credit is
// above zero; none when there is no such line.
Result<std::optional<NetPayLine>> find_net_pay_line(db::Database& db, std::int64_t journal_entry_id,
                                                    std::string_view description);

// Moves `net_pay` (dollars) off `line` into a new credit line of entry
// `journal_entry_id` on `bank_ledger_account_id`, described `description`,
// numbered after the entry's highest line. Refuses, in this order: no line
// left or a net pay above the remaining credit by more than half a cent
// (business rule), the net-pay line in a bank reconciliation (validation),
// the pay date in the closed period ("printing paychecks for a pay run").
// Under half a cent left deletes the net-pay line and moves the whole
// remaining credit. The new line's id. The same action text serves direct
// deposits.
Result<std::int64_t> move_net_pay_to_bank_line(db::Database& db, std::string_view pay_run_number, std::string_view pay_date,
                                      std::int64_t journal_entry_id, std::optional<NetPayLine>& line, double net_pay,
                                      std::string_view description, std::int64_t bank_ledger_account_id);

// One paycheck's share of a batched split.
struct NetPaySplit {
    double net_pay = 0.0;
    std::string description;
};

// The splits of move_net_pay_to_bank_line, in the order given, with one read
// and one rewrite of the entry: the stored lines, their ids and the accounts'
// balances come out as after one call per split in that order, and the
// refusals are those the first refused call would give (nothing written).
// The new lines' ids, in the order of `splits`; none given writes nothing.
Result<std::vector<std::int64_t>> move_net_pay_to_bank_lines(db::Database& db, std::string_view pay_run_number,
                                                             std::string_view pay_date, std::int64_t journal_entry_id,
                                                             std::optional<NetPayLine>& line,
                                                             const std::vector<NetPaySplit>& splits,
                                                             std::int64_t bank_ledger_account_id);

}  // namespace qv::ledger
