// The front end's recurring journal entry commands.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// list_recurring_journal_entries, save_recurring_journal_entry,
// delete_recurring_journal_entry, generate_due_recurring_journal_entries and
// generate_next_recurring_journal_entry.
void register_recurring_journal_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
