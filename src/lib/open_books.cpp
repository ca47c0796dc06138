/*
 * Turns accounting.db in a company's folder into an open database, or into a refusal with words
 * and offers. open_books rules out a link, has the file examined, and then opens it as the verdict
 * allows: read-only, as a new company, or for writing. Its refusals all start from one helper,
 * which adds the backups before the other companies, because the second step counts the offers
 * already there. take_start_offer acts later on the offer the user picked, by staging a backup or
 * by changing the registry's active company.
 */
#include "lib/open_books.hpp"

#include <sys/stat.h>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "db/open_check.hpp"
#include "db/storage_faults.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/books_holder.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/restore_staging.hpp"
#include "services/company_files/staged_restore.hpp"

namespace qv::lib {

namespace fs = std::filesystem;
using db::CompanyFileState;
using db::WriteAccess;

namespace {

constexpr std::size_t kCompaniesOffered = 4;

// lstat looks at the name itself, so a link to a regular file gives false, as do a missing path
// and a failed call.
bool is_regular_file_no_follow(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A link whose target is gone still counts, because lstat does not follow it.
bool is_link_no_follow(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The title and the reason, finishing "…because it {reason}".
struct Problem {
    std::string title;
    std::string reason;
};

// Each reason must read on after "because it" and end its own sentence, since refusal() puts the
// next sentence straight after it.
Problem problem_of(const db::CompanyFileVerdict& v) {
    switch (v.state) {
        case CompanyFileState::Empty:
            return {"The company file is empty", "is empty (0 bytes): it holds no books."};
        case CompanyFileState::NotADatabase:
            return {"The company file is not a company's books",
                    "is not a database at all; an export, a document or an incomplete copy may have been put in its "
                    "place."};
        case CompanyFileState::Foreign:
            return {"The company file is not a company's books",
                    "is a database of another program, not a Quorvane company's books."};
        case CompanyFileState::Damaged:
            return {"The company file is damaged", "is damaged (" + v.detail + "), so the books cannot be read from it."};
        case CompanyFileState::Newer:
            return {"The company file is from a newer Quorvane",
                    "was saved by a newer version of Quorvane (company file version " + std::to_string(v.version) +
                        "; this version reads up to " + std::to_string(db::known_step_count()) +
                        "). Install that version to open it."};
        case CompanyFileState::Unopenable:
            return {"The company file could not be opened", "could not be opened (" + v.detail + ")."};
        // open_books asks for words just for the states it refuses, so these two do not come here
        // from it. They are named, with no default case, so that a compiler's switch warning can
        // point out a new state that has no words yet.
        case CompanyFileState::Missing:
        case CompanyFileState::Ours: break;
    }
    return {"The company file could not be opened", "could not be opened."};
}

// A failed open of our own books, as the end of "…because it …".
std::string open_failure_reason(const DbError& e) {
    // A fault of the disk or of permissions is told by its cause; any other error falls through to
    // the last line, which quotes the database's own message.
    if (auto fault = db::storage_fault(e)) {
        switch (*fault) {
            case db::StorageFault::Full:
                return "could not be brought up to date: the disk that holds it is full. Free some space and start "
                       "Quorvane again.";
            case db::StorageFault::NotWritable:
                return "could not be opened for writing: this program may not write to it or its folder.";
            case db::StorageFault::Io:
                return "could not be read (an input/output error). Check that the disk is connected and working.";
        }
    }
    return "could not be opened (" + e.message + ").";
}

// Where the backups are and how to restore one; the offers that exist.
void add_backups(StartRefusal& r, const fs::path& company_dir) {
    const fs::path folder = company_files::verified_backups_folder(company_dir);
    auto listed = company_files::list_backup_files(folder);
    if (listed && !listed->empty()) {
        // Taking the front relies on the list being sorted newest first. The test for an empty
        // list above must stay, as front() on an empty list is undefined.
        const auto& newest = listed->front();
        const fs::path file(newest.path);
        // The first ten characters of created_at are enough for a date written as year, month and
        // day; a backup without a time gets no brackets at all.
        r.text += "\n\nThe newest backup of this company is " + file.filename().string() +
                  (newest.created_at.empty() ? "" : " (" + newest.created_at.substr(0, 10) + ")") + ", in " +
                  folder.string() +
                  ". \"Restore the newest backup\" checks it and puts it in place at the next start; the file now "
                  "in place is kept beside it, unchanged, as accounting.db.pre-restore.";
        r.offers.push_back(StartOffer{StartOffer::Kind::RestoreBackup, "Restore the newest backup", file, {}});
    } else {
        r.text += "\n\nNo backups of this company were found in " + folder.string() + ".";
    }
    const fs::path kept = company_files::sibling_path(company_dir / "accounting.db", "pre-restore");
    // The link test runs first, so a link is never handed to the examination, and the kept file is
    // offered only when it proves to be our own books. This makes the second of at most two
    // restore offers.
    if (is_regular_file_no_follow(kept) && db::examine_company_file(kept).state == CompanyFileState::Ours) {
        r.text += " The books as they were before the last restore are kept as " + kept.string() + ".";
        r.offers.push_back(
            StartOffer{StartOffer::Kind::RestoreBackup, "Go back to the books before the last restore", kept, {}});
    }
    r.text += " To restore a backup kept elsewhere, copy it into " + company_dir.string() +
              " under the name accounting.db.restore-staged and start Quorvane again: it is checked, then takes the "
              "place of the file above, which is kept beside it as accounting.db.pre-restore.";
}

void add_other_companies(StartRefusal& r, const fs::path& data_dir) {
    const auto registry = db::load_company_registry(data_dir);
    // The registry serves just the offers here, so failing to load it leaves the refusal as it is,
    // without companies to switch to.
    if (!registry) return;
    std::string names;
    for (const auto& entry : registry->companies) {
        // Choosing the company that is already active would change nothing in the registry.
        if (entry.id == registry->active_id) continue;
        // The cap is on the whole list. add_backups has put in at most two offers, so the 2 keeps
        // room for four companies beside them: with both restore offers present, the loop stops at
        // 2 + 4 = 6. The text names just the companies that got a button.
        if (r.offers.size() >= kCompaniesOffered + 2) break;
        names += (names.empty() ? "" : ", ") + entry.name;
        r.offers.push_back(StartOffer{StartOffer::Kind::OpenCompany, "Open " + entry.name, {}, entry.id});
    }
    if (!names.empty()) r.text += "\n\nYou can also open another company: " + names + ".";
}

StartRefusal refusal(const fs::path& company_dir, const fs::path& data_dir, std::string title,
                     const std::string& reason) {
    StartRefusal r;
    r.title = std::move(title);
    r.text = "Quorvane did not open the company file " + (company_dir / "accounting.db").string() + " because it " +
             reason + " The file was left exactly as it is; nothing was written to it.";
    add_backups(r, company_dir);
    add_other_companies(r, data_dir);
    return r;
}

// Any value other than FileReadOnly is worded as the folder's permissions, so this must be called
// only once Writable has been ruled out, as open_books does.
std::string read_only_words(WriteAccess access, const fs::path& company_dir) {
    const std::string why = access == WriteAccess::FileReadOnly
                                ? "this program may not write to the company file " +
                                      (company_dir / "accounting.db").string() + "."
                                : "this program may not write in the company's folder " + company_dir.string() +
                                      ", where the books keep their log while they change.";
    return "These books can be read but not changed: " + why +
           " You can look at everything and print reports, but nothing can be entered, changed or deleted. To work "
           "in them, allow writing there (or restore a backup into a company you can change), then start Quorvane "
           "again.";
}

}  // namespace

// The order of the tests matters. The link test comes before the examination, which could
// otherwise be judging the file the link names, and the read-only cases return before the last
// step, which opens for writing or creates the file.
std::expected<OpenedBooks, StartRefusal> open_books(const fs::path& company_dir, const fs::path& data_dir,
                                                    BooksAccess access) {
    const fs::path db_path = company_dir / "accounting.db";
    // The books are a file of their own: through a link they would be
    // whatever the link names (a backup that a prune deletes, another
    // company's books), and work saved there would be lost with it.
    if (is_link_no_follow(db_path)) {
        std::error_code ec;
        // The link can vanish between the two calls. The error code keeps that from throwing, and
        // the text then leaves the target out.
        const fs::path target = fs::read_symlink(db_path, ec);
        return std::unexpected(refusal(
            company_dir, data_dir, "The company file is a link",
            "is a link to another file" + (ec ? std::string() : " (" + target.string() + ")") +
                ", not the books themselves. Put a copy of the file it names in its place (or copy it in as "
                "accounting.db.restore-staged), then start Quorvane again."));
    }
    const db::CompanyFileVerdict v = db::examine_company_file(db_path);
    // A missing file goes on from here, because the last step makes a new company of it.
    if (v.state != CompanyFileState::Missing && v.state != CompanyFileState::Ours) {
        Problem p = problem_of(v);
        return std::unexpected(refusal(company_dir, data_dir, std::move(p.title), p.reason));
    }

    OpenedBooks out;
    // Looking only is settled before permissions and version are weighed, so older books open here
    // as they are. read_only_text stays empty, which leaves any explanation to the caller.
    if (access == BooksAccess::LookOnly) {
        // The test above let through just Ours and Missing, so the file is missing here. It must
        // not reach the last step, where looking would create a new company.
        if (v.state != CompanyFileState::Ours) {
            return std::unexpected(refusal(company_dir, data_dir, "The company file could not be opened",
                                           "is no longer there to look at."));
        }
        // Writable access: another copy writes the file, so it is never read
        // as a file that cannot change.
        auto opened = db::open_read_only_company_database(db_path, WriteAccess::Writable);
        if (!opened) {
            return std::unexpected(refusal(company_dir, data_dir, "The company file could not be opened",
                                           open_failure_reason(opened.error())));
        }
        out.database = std::move(*opened);
        out.writable = false;
        return out;
    }
    if (v.state == CompanyFileState::Ours && v.access != WriteAccess::Writable) {
        // Bringing books up to date means writing to them, so older ones cannot be opened
        // read-only on this path. With 15 known steps, books at version 14 are refused, while
        // books at version 15 go on and open for reading.
        if (v.version < db::known_step_count()) {
            const std::string why = v.access == WriteAccess::FileReadOnly
                                        ? "this program may not write to it."
                                        : "this program may not write in its folder, " + company_dir.string() + ".";
            return std::unexpected(refusal(company_dir, data_dir, "The company file cannot be brought up to date",
                                           "needs to be brought up to date for this version of Quorvane, but " + why +
                                               " Allow writing there, then start Quorvane again."));
        }
        // Unlike the LookOnly call, this one passes on the access that was found, so the opener is
        // told whether it is the file or its folder that cannot be written.
        auto opened = db::open_read_only_company_database(db_path, v.access);
        if (!opened) {
            return std::unexpected(refusal(company_dir, data_dir, "The company file could not be opened",
                                           open_failure_reason(opened.error())));
        }
        out.database = std::move(*opened);
        out.writable = false;
        out.read_only_text = read_only_words(v.access, company_dir);
        return out;
    }

    // A company file made now is a copy of the schema made at the program's
    // start (db/migrations.hpp).
    auto opened = v.state == CompanyFileState::Missing ? db::open_new_or_company_database(db_path.string())
                                                       : db::open_company_database(db_path.string());
    if (!opened) {
        const bool creating = v.state == CompanyFileState::Missing;
        StartRefusal r = refusal(company_dir, data_dir,
                                 creating ? "The company file could not be created" : "The company file could not be opened",
                                 open_failure_reason(opened.error()));
        // The common text speaks of a file left exactly as it is, which does not fit one that
        // could not be made, so the text is written anew. The offers are cleared before the
        // companies are added again, or the companies would be listed twice; the restore offers go
        // with them.
        if (creating) {
            r.text = "Quorvane could not create the company file " + db_path.string() + ": it " +
                     open_failure_reason(opened.error());
            r.offers.clear();
            add_other_companies(r, data_dir);
        }
        return std::unexpected(std::move(r));
    }
    // writable keeps its default of true and read_only_text stays empty, which marks books opened
    // for change.
    out.database = std::move(*opened);
    return out;
}

std::expected<void, std::string> take_start_offer(const StartOffer& offer, const fs::path& company_dir,
                                                  const fs::path& data_dir) {
    // This choice changes neither the books nor the registry, so there is nothing to carry out.
    if (offer.kind == StartOffer::Kind::OpenReadOnly) return {};
    if (offer.kind == StartOffer::Kind::RestoreBackup) {
        // Asked first, so that when another copy holds the books the refusal comes before the
        // backup is checked or anything is staged.
        if (auto alone = company_files::refuse_while_held_elsewhere(company_dir / "accounting.db", "restore a backup");
            !alone) {
            return alone;
        }
        // The check must pass before staging, because a staged file is what the next start puts in
        // place of the books.
        if (auto checked = company_files::check_backup_for_restore(offer.backup); !checked) return checked;
        return company_files::stage_backup_for_restore(offer.backup, company_dir / "accounting.db");
    }
    // Held to the end of the function, across load, change and save. Without it, a change that
    // another holder of this lock saves in between would be overwritten by the older copy loaded
    // here.
    auto lock = db::lock_company_registry();
    auto registry = db::load_company_registry(data_dir);
    if (!registry) return std::unexpected(std::string("Company registry not found."));
    bool known = false;
    // The offer was made earlier and the registry may have changed since, so the id is looked up
    // again; making an unlisted id active would leave the registry pointing at no company.
    for (const auto& entry : registry->companies) known = known || entry.id == offer.company_id;
    if (!known) return std::unexpected(std::string("Unknown company."));
    registry->active_id = offer.company_id;
    if (auto saved = db::save_company_registry(data_dir, *registry); !saved) {
        return std::unexpected(saved.error().message());
    }
    return {};
}

}  // namespace qv::lib
