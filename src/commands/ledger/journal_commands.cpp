// Commands on journal entries. Creation and reversal post and write their
// audit row in one transaction; the edit writes its own audit row inside its
// transaction. In an accountant's copy the accountant's new entries are
// marked "accountant", and only those may be edited.
#include <optional>
#include <string>

#include "commands/ledger/command_support.hpp"
#include "commands/ledger/register.hpp"
#include "db/connection.hpp"
#include "json/command_args.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/accountant_copy.hpp"
#include "services/ledger/audit_log.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/journal_validation.hpp"
#include "services/ledger/posting.hpp"
#include "util/field_checks.hpp"

namespace qv::commands::ledger_detail {

namespace {

using lib::CommandCall;
using lib::CommandReply;

constexpr const char* kAccountantCopyRefusal =
    "This is an accountant's copy: the business's entries can be reviewed but not changed. Your own journal "
    "entries can be.";

CommandReply get_journal_entry(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto id = args.required<std::int64_t>("id");
    if (!id) return reject(id.error());
    auto r = ledger::load_journal_entry(*db, *id);
    return r ? reply(*r) : reject(r.error());
}

CommandReply get_journal_entries(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto filter = args.required<models::JournalEntryFilter>("filter");
    if (!filter) return reject(filter.error());
    auto r = ledger::query_journal_entries(*db, *filter);
    return r ? reply(*r) : reject(r.error());
}

CommandReply create_journal_entry(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto entry = args.required<models::JournalEntry>("entry");
    if (!entry) return reject(entry.error());
    if (ledger::accountant_copy_notice(*db)) {
        entry->source_type = "accountant";
        entry->source_id.reset();
    }
    if (auto msg = ledger::validate_journal_entry(*entry)) return reject_text(*msg);
    auto id = db::with_transaction(*db, [&]() -> Result<std::int64_t> {
        auto posted = ledger::post_new_journal_entry(*db, *entry);
        if (!posted) return posted;
        json::Value v = json::Value::object();
        v.set("description", entry->description ? json::Value(*entry->description) : json::Value());
        v.set("entry_number", json::Value(entry->entry_number));
        (void)ledger::write_audit_log(*db, "journal_entries", *posted, ledger::kAuditInsert, std::nullopt,
                                      json::write(v));
        return posted;
    });
    return id ? reply(*id) : reject(id.error());
}

CommandReply update_journal_entry(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto entry = args.required<models::JournalEntry>("entry");
    if (!entry) return reject(entry.error());
    if (!entry->id) return reject_text("Journal entry ID required");
    const std::int64_t id = *entry->id;
    auto done = db::with_transaction(*db, [&](db::Connection& c) -> Status {
        if (ledger::read_accountant_copy_marker(c)) {
            auto type = c.query_optional("SELECT source_type FROM journal_entries WHERE id = ?1",
                                         [](db::Stmt& st) { return st.get_optional_text(0); }, id);
            if (!type) return fail(AppError::from_sqlite(type.error()));
            if (!*type || !**type || ***type != "accountant")
                return fail(AppError::business_rule(kAccountantCopyRefusal));
        }
        if (auto msg = ledger::validate_journal_entry(*entry)) return fail(AppError::json(*msg));
        return ledger::edit_journal_entry(*db, *entry);
    });
    return done ? reply_null() : reject(done.error());
}

CommandReply reverse_journal_entry(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto entry_id = args.required<std::int64_t>("entryId");
    if (!entry_id) return reject(entry_id.error());
    auto date = args.required<std::string>("date");
    if (!date) return reject(date.error());
    auto memo = args.optional<std::string>("memo");
    if (!memo) return reject(memo.error());
    // The reversal is stored with this date: a text that is no date would
    // put it outside every report period.
    if (auto d = parse_date_field(*date, "Reversal date"); !d) return reject(d.error());
    auto id = db::with_transaction(*db, [&]() -> Result<std::int64_t> {
        auto posted = ledger::post_manual_reversal(*db, *entry_id, *date, *memo);
        if (!posted) return posted;
        json::Value v = json::Value::object();
        v.set("reversal_of", json::Value(*entry_id));
        (void)ledger::write_audit_log(*db, "journal_entries", *posted, ledger::kAuditInsert, std::nullopt,
                                      json::write(v));
        return posted;
    });
    return id ? reply(*id) : reject(id.error());
}

}  // namespace

void register_journal_commands(lib::CommandRegistry& registry) {
    registry.add("get_journal_entry", get_journal_entry);
    registry.add("get_journal_entries", get_journal_entries);
    registry.add("create_journal_entry", create_journal_entry);
    registry.add("update_journal_entry", update_journal_entry);
    registry.add("reverse_journal_entry", reverse_journal_entry);
}

}  // namespace qv::commands::ledger_detail
