// Each body reads its arguments by key (the binding rejects a missing or
// unreadable one before any work), calls the recurring-entry service and
// answers its result; a service failure answers the error's display text.
#include "commands/ledger/recurring_journal_commands.hpp"

#include <cstdint>
#include <vector>

#include "lib/command_binding.hpp"
#include "models/ledger/recurring_journal_entry.hpp"
#include "services/ledger/recurring_journal_entries.hpp"
#include "util/dates.hpp"

namespace qv::commands {

namespace {

using models::GeneratedRecurringEntry;
using models::RecurringJournalEntry;

Result<std::vector<RecurringJournalEntry>> list_recurring_journal_entries(db::Database& db) {
    return ledger::list_recurring_entries(db);
}

Result<RecurringJournalEntry> save_recurring_journal_entry(db::Database& db,
                                                           lib::Arg<"recurring", RecurringJournalEntry> recurring) {
    return ledger::save_recurring_entry(db, *recurring);
}

Status delete_recurring_journal_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::delete_recurring_entry(db, *id);
}

// Everything due today (local date).
Result<std::vector<GeneratedRecurringEntry>> generate_due_recurring_journal_entries(db::Database& db) {
    return ledger::generate_due_recurring_entries(db, dates::local_today());
}

Result<GeneratedRecurringEntry> generate_next_recurring_journal_entry(db::Database& db,
                                                                      lib::Arg<"id", std::int64_t> id) {
    return ledger::generate_next_recurring_entry(db, *id);
}

}  // namespace

void register_recurring_journal_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "list_recurring_journal_entries", &list_recurring_journal_entries);
    lib::add_command(registry, "save_recurring_journal_entry", &save_recurring_journal_entry);
    lib::add_command(registry, "delete_recurring_journal_entry", &delete_recurring_journal_entry);
    lib::add_command(registry, "generate_due_recurring_journal_entries", &generate_due_recurring_journal_entries);
    lib::add_command(registry, "generate_next_recurring_journal_entry", &generate_next_recurring_journal_entry);
}

}  // namespace qv::commands
