// Commands on journal entries. Creation and reversal post and write their
// audit row in one transaction; the edit writes its own audit row inside its
// transaction. In an accountant's copy the accountant's new entries are
// marked "accountant", and only those may be edited.
#include <optional>
#include <string>
#include <vector>

#include "commands/ledger/command_support.hpp"
#include "commands/ledger/register.hpp"
#include "db/connection.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/accountant/copy_marker.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/journal_entries.hpp"

namespace qv::commands::ledger_detail {

namespace {

// Answered by update_journal_entry when the copy marker is set and the stored entry is not marked
// "accountant".
constexpr const char* kAccountantCopyRefusal =
    "This is an accountant's copy: the business's entries can be reviewed but not changed. Your own journal "
    "entries can be.";

Result<models::JournalEntry> get_journal_entry(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_journal_entry(db, *id);
}

Result<std::vector<models::JournalEntry>> get_journal_entries(db::Database& db,
                                                              lib::Arg<"filter", models::JournalEntryFilter> filter) {
    return ledger::query_journal_entries(db, *filter);
}

Reply<std::int64_t> create_journal_entry(db::Database& db, lib::Arg<"entry", models::JournalEntry> arg) {
    // A reference into the argument, so the marking below changes the very entry that is posted
    // and then read for the audit row.
    models::JournalEntry& entry = *arg;
    // Whatever source the front end sent is overwritten in an accountant's copy.
    // update_journal_entry later reads this stored mark to decide whether the entry may be edited,
    // so dropping it would lock the accountant out of their own entry.
    if (ledger::accountant_copy_notice(db)) {
        entry.source_type = "accountant";
        entry.source_id.reset();
    }
    return replied(db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // A failed posting returns at once, because *posted is only valid on success and the audit
        // row needs it as its record id.
        auto posted = ledger::add_journal_entry(db, entry);
        if (!posted) return posted;
        json::Value v = json::Value::object();
        // A missing description is logged as JSON null, so the key is present either way.
        v.set("description", entry.description ? json::Value(*entry.description) : json::Value());
        v.set("entry_number", json::Value(entry.entry_number));
        (void)ledger::write_audit_log(db, "journal_entries", *posted, ledger::kAuditInsert, std::nullopt,
                                      json::write(v));
        return posted;
    }));
}

Reply<void> update_journal_entry(db::Database& db, lib::Arg<"entry", models::JournalEntry> arg) {
    const models::JournalEntry& entry = *arg;
    // Checked before the transaction opens, since both the source lookup and the dereference below
    // need an id.
    if (!entry.id) return rejected(std::string("Journal entry ID required"));
    const std::int64_t id = *entry.id;
    // The service names a closed period before what the entry lacks (its lines, its balance).
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The marker and the source type are read inside the edit's transaction, so the permission
        // check and the edit work on the same state.
        if (ledger::read_accountant_copy_marker(c)) {
            // The stored source type decides, not the one in the request, which a caller could set
            // freely. The result has three layers: the query may fail, the row may be absent, and
            // the column may be null.
            auto type = c.query_optional("SELECT source_type FROM journal_entries WHERE id = ?1",
                                         [](db::Stmt& st) { return st.get_optional_text(0); }, id);
            if (!type) return fail(AppError::from_sqlite(type.error()));
            // An absent row, a null source type and any value other than "accountant" all get the
            // same refusal. A stored "invoice", for example, passes the first two tests and fails
            // the last.
            if (!*type || !**type || ***type != "accountant")
                return fail(AppError::business_rule(kAccountantCopyRefusal));
        }
        return ledger::edit_journal_entry(db, entry);
    });
    if (!done) return rejected(done.error());
    return {};
}

Reply<std::int64_t> reverse_journal_entry(db::Database& db, lib::Arg<"entryId", std::int64_t> entry_id,
                                          lib::Arg<"date", std::string> date,
                                          lib::Arg<"memo", std::optional<std::string>> memo) {
    return replied(db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // *posted is the id of the reversing entry, while *entry_id stays the entry being
        // reversed.
        auto posted = ledger::post_manual_reversal(db, *entry_id, *date, *memo);
        if (!posted) return posted;
        json::Value v = json::Value::object();
        // The audit row is filed under the new entry and points back to the old one: reversing
        // entry 12 with entry 40 logs record 40 with {"reversal_of": 12}.
        v.set("reversal_of", json::Value(*entry_id));
        (void)ledger::write_audit_log(db, "journal_entries", *posted, ledger::kAuditInsert, std::nullopt,
                                      json::write(v));
        return posted;
    }));
}

}  // namespace

void register_journal_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_journal_entry", &get_journal_entry);
    lib::add_command(r, "get_journal_entries", &get_journal_entries);
    lib::add_command(r, "create_journal_entry", &create_journal_entry);
    lib::add_command(r, "update_journal_entry", &update_journal_entry);
    lib::add_command(r, "reverse_journal_entry", &reverse_journal_entry);
}

}  // namespace qv::commands::ledger_detail
