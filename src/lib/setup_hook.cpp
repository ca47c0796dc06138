#include "lib/setup_hook.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "services/company_files/books_holder.hpp"
#include "services/company_files/default_data.hpp"
#include "services/company_files/file_audit.hpp"
#include "services/company_files/file_steps.hpp"
#include "services/company_files/leftover_sweep.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/staged_restore.hpp"
#include "services/files/form_templates.hpp"

namespace qv::lib {

namespace {

// How long a start waits for another copy to let go of the books before it
// tells its user who holds them.
constexpr std::chrono::milliseconds kEndingCopyPatience{4000};

void stderr_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool exists_no_follow(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The start refused because another copy holds the books: who, and the
// offer to look at them read-only (the window's Quit is "not at all").
StartRefusal held_elsewhere(const company_files::BooksHolderFacts& who, const std::filesystem::path& db_path) {
    StartRefusal r;
    r.title = "These books are open in another copy of Quorvane";
    r.text = "The company file " + db_path.string() + " is open in " + company_files::holder_words(who) +
             ". Only one copy of Quorvane changes a company's books at a time, so this copy did not open them for "
             "changing" +
             (exists_no_follow(company_files::sibling_path(db_path, "restore-staged"))
                  ? " and did not apply the restore waiting beside them (it stays staged)"
                  : std::string()) +
             ". You can open them here read-only, to look and print but not change anything, or quit and work in "
             "the other copy. To work in them here, close Quorvane there first, then start it here again.";
    r.offers.push_back(StartOffer{StartOffer::Kind::OpenReadOnly, "Open read-only", {}, {}});
    return r;
}

// A staged restore that was not applied: why, and whether it waits.
struct RestoreNotApplied {
    std::string why;
    bool staged_kept = false;
};

// Step 2: applies a waiting restore before the books are opened; `applied`
// is told what it brought in.
std::optional<RestoreNotApplied> apply_waiting_restore(const std::filesystem::path& db_path,
                                                       std::optional<company_files::RestoreFacts>& applied) {
    const auto staged = company_files::sibling_path(db_path, "restore-staged");
    if (!exists_no_follow(staged)) return std::nullopt;
    // A copy looking at these books would go on showing the ones set aside,
    // as its own restore is refused while this copy holds them. The gate
    // stands from this check to the end of the swap: a copy that begins to
    // look meanwhile waits, then looks at the books put in place.
    const company_files::RestoreGate gate(db_path);
    if (!gate.shut()) {
        const std::string why =
            "These books are open read-only in another copy of Quorvane, which would go on showing the books set "
            "aside. Close Quorvane there, then start it here again to apply the restore";
        stderr_line("Staged restore not applied: " + why);
        return RestoreNotApplied{why, true};
    }
    const std::string backup_day = company_files::staged_backup_day(db_path);
    // Told before the swap, and only while the staged copy is the books: a
    // start stopped after the swap still tells the next one what was done.
    company_files::write_restore_notice(db_path, backup_day, company_files::sibling_path(db_path, "pre-restore"),
                                        company_files::file_identity(staged));
    company_files::reached_file_step("restore.notice-written");
    const std::string source = company_files::take_restore_source(db_path);
    auto restored = company_files::apply_staged_restore(db_path);
    if (restored) {
        stderr_line("Restore applied; the previous database is kept at " + restored->string());
        applied = company_files::RestoreFacts{backup_day, source, restored->filename().string()};
        return std::nullopt;
    }
    company_files::drop_restore_notice(db_path);
    stderr_line("Staged restore not applied: " + restored.error());
    return RestoreNotApplied{restored.error(), exists_no_follow(staged)};
}

}  // namespace

std::expected<void, StartRefusal> setup_hook(AppState& state, const std::filesystem::path& company_dir,
                                             const std::filesystem::path& data_dir, BooksAccess access) {
    const std::filesystem::path db_path = company_dir / "accounting.db";
    // The hold comes first: a restore is applied, and the books opened for
    // changing, only by the one copy that holds them.
    company_files::HoldAttempt hold;
    if (access == BooksAccess::Change) {
        // A copy of this program that is ending (the one that restarted into
        // these books, or a window just closed) lets go within moments.
        hold = company_files::take_books_hold(db_path, kEndingCopyPatience);
        if (hold.other) return std::unexpected(held_elsewhere(*hold.other, db_path));
    }
    // What a stopped restore, staging or rebuild left goes before anything
    // else is done with the books.
    const std::vector<std::string> swept =
        access == BooksAccess::Change ? company_files::sweep_leftovers(db_path) : std::vector<std::string>{};
    std::optional<company_files::RestoreFacts> restored;
    const auto not_applied =
        access == BooksAccess::Change ? apply_waiting_restore(db_path, restored) : std::optional<RestoreNotApplied>{};

    // A copy that only looks locks its reading byte before it opens the
    // books, so a start swapping a restore into place meanwhile sees it, or
    // it waits for the swap and looks at the books put in place.
    std::unique_ptr<company_files::ReadingHold> reading;
    if (access == BooksAccess::LookOnly) reading = std::make_unique<company_files::ReadingHold>(db_path);
    auto books = open_books(company_dir, data_dir, access);
    // Books not opened for changing are not held: the folder stays as it was.
    if (!books || !books->writable) hold.hold.withdraw();
    // The company file's own lock goes on the file now in place (made just
    // now, or put there by the restore).
    if (books && books->writable && !hold.hold.bind_books(db_path)) {
        hold.hold.withdraw();
        return std::unexpected(
            held_elsewhere(company_files::books_held_elsewhere(db_path).value_or(company_files::BooksHolderFacts{}),
                           db_path));
    }
    if (!books) {
        StartRefusal refused = std::move(books.error());
        if (not_applied) refused.text += "\n\nA staged restore was not applied either: " + not_applied->why;
        return std::unexpected(std::move(refused));
    }
    std::shared_ptr<db::Database> db = std::move(books->database);

    auto& notices = db->shared_state<company_files::StartNotices>();
    if (not_applied) notices.restore_not_applied(not_applied->why, not_applied->staged_kept);
    for (const std::string& text : swept) notices.leftover_removed(text);
    if (hold.taken_over) {
        notices.hold_taken_over("These books were last opened by " + company_files::holder_words(*hold.taken_over) +
                                ", which ended without closing them (the program stopped or the computer went "
                                "off). That copy is no longer running, so this one has taken the books over. Work "
                                "saved there before it stopped is in the books.");
    }
    db->shared_state<company_files::BooksHolder>().keep(std::move(hold.hold));
    if (access == BooksAccess::LookOnly) {
        db->shared_state<company_files::BooksHolder>().keep_reading(std::move(reading));
        const auto who = company_files::books_held_elsewhere(db_path);
        notices.read_only("These books are open in another copy of Quorvane" +
                          (who ? " (" + company_files::holder_words(*who) + ")" : std::string()) +
                          ", so this copy shows them read-only: you can look at everything and print reports, but "
                          "nothing can be entered, changed or deleted here. To work in them here, close Quorvane "
                          "there, then start it here again.");
    } else if (!books->writable) {
        notices.read_only(books->read_only_text);
    } else {
        if (auto seeded = company_files::seed_default_data(*db); !seeded)
            stderr_line("Warning: Failed to seed default data: " + format_app_error(seeded.error()));
        // The restored books' trail (the backup's own) says they were restored, from what.
        if (restored) company_files::audit_restore(*db, *restored);
    }

    // The order in which the states come under management.
    state.database = std::move(db);
    state.session_key.clear();
    state.app_session.set_unlocked(false);
    state.host.exchange(nullptr);
    state.client.exchange(nullptr);
    state.active_dir = ActiveCompanyDir{company_dir};
    state.data_root = DataRoot{data_dir};
    if (state.resource_dir.path.empty()) state.resource_dir = ResourceDir{files::program_resource_folder()};
    return {};
}

}  // namespace qv::lib
