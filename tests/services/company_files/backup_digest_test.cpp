// A verified backup carries the digest of its bytes; a backup changed after
// it was made, or a staged copy changed while it waited, is refused in words
// and nothing changes. Backups of damaged books are plain copies, told.
#include "services/company_files/backup_digest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/damaged_copy.hpp"
#include "services/company_files/staged_restore.hpp"
#include "support/backup_files.hpp"
#include "support/company_template.hpp"
#include "support/dispatch_call.hpp"
#include "support/page_damage.hpp"
#include "util/sha256.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

class BackupDigest : public test::CompanyCommandsTest {
protected:
    // The dispatched commands work on the folder in active_dir, so it must point at the fixture's
    // company before a test makes its first call.
    void SetUp() override {
        CompanyCommandsTest::SetUp();
        state.active_dir = lib::ActiveCompanyDir{company.dir().path()};
    }
    fs::path staged() const { return company.dir() / "accounting.db.restore-staged"; }
    // Goes through the command dispatcher, so a refusal arrives as a reply with ok false and the
    // words in body. The path is put into the JSON unescaped and must hold no quote or backslash.
    lib::CommandReply restore(const fs::path& p) {
        return call("restore_database_backup", R"({"backupPath":")" + p.string() + R"("})");
    }
    // A verified backup holding `marker` as the company's name.
    fs::path verified_backup(const std::string& marker) {
        // The name is stored as plain text in the data file, which lets change_one_byte_of find it
        // later. It is joined into the SQL as it stands, so a marker must hold no apostrophe.
        company.exec("UPDATE company_settings SET company_name = '" + marker + "' WHERE id = 1");
        auto made = call("create_verified_backup");
        EXPECT_TRUE(made.ok) << made.body;
        auto result = json::read_text<models::BackupResult>(made.body);
        // An unreadable reply gives an empty path, and the caller's next check then fails.
        return result ? fs::path(result->path) : fs::path();
    }
};

// One byte of a text no index holds, changed in place: SQLite's checks pass.
void change_one_byte_of(const fs::path& file, const std::string& text) {
    // Flips the lowest bit of the text's last character: the final "o" (0x6F) of "Waiting Co"
    // becomes "n" (0x6E). The length stays the same, so the record around it still reads
    // correctly. A failed ASSERT here ends this helper, not the test that called it.
    std::string bytes = test::read_bytes(file);
    const auto at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    bytes[at + text.size() - 1] ^= 0x01;
    test::write_bytes(file, bytes);
    // This proves that SQLite's check cannot see the change, so a later refusal must come from the
    // digest.
    ASSERT_TRUE(verify_backup_file(file).value_or(false)) << "the change should pass SQLite's check";
}

TEST_F(BackupDigest, EveryBackupKeptCarriesItsDigestAndTheListGivesIt) {
    const fs::path made = verified_backup("Digest Co");
    const std::string recorded = recorded_digest(made).value_or("");
    EXPECT_EQ(recorded, util::sha256_hex(test::read_bytes(made)));
    // In the form sha256sum checks.
    EXPECT_EQ(test::read_bytes(digest_path(made)), recorded + "  " + made.filename().string() + "\n");
    auto listed = json::read_text<std::vector<models::BackupInfo>>(call("list_backups").body);
    ASSERT_TRUE(listed && listed->size() == 1u);
    EXPECT_EQ((*listed)[0].sha256, recorded);

    test::TempDir dir;
    // The direct call to a chosen path must leave a digest too, not just the command that writes
    // into the company's folder.
    ASSERT_TRUE(create_database_backup(company.db(), dir / "chosen.db"));
    EXPECT_EQ(recorded_digest(dir / "chosen.db").value_or(""), util::sha256_hex(test::read_bytes(dir / "chosen.db")));
    // Pruning takes a backup's digest with it.
    ASSERT_TRUE(call("prune_backups", R"({"keepCount":0})").ok);
    EXPECT_FALSE(fs::exists(made));
    EXPECT_FALSE(fs::exists(digest_path(made)));
}

TEST_F(BackupDigest, ATamperedBackupIsRefusedBeforeStagingAndNothingChanges) {
    const fs::path backup = verified_backup("Tampered Books Co");
    change_one_byte_of(backup, "Tampered Books Co");
    auto r = restore(backup);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, kChangedBackup);
    EXPECT_FALSE(fs::exists(staged()));
    // A digest line that is not one is refused the same way.
    const fs::path other = verified_backup("Second Co");
    // A digest file that cannot be read as one counts as a mismatch. It must not fall through to
    // the case below, where having no digest file at all is accepted.
    test::write_bytes(digest_path(other), "not a digest\n");
    EXPECT_EQ(restore(other).body, kChangedBackup);
    EXPECT_FALSE(fs::exists(staged()));
    // A backup without a digest (made before digests were kept) is staged as before.
    const fs::path plain = verified_backup("Plain Co");
    fs::remove(digest_path(plain));
    // This comes last because it leaves a staged copy behind, which would upset the checks above
    // that none exists.
    EXPECT_TRUE(restore(plain).ok);
}

TEST_F(BackupDigest, AStagedCopyChangedWhileItWaitsIsDiscardedAtTheStart) {
    const fs::path backup = verified_backup("Waiting Co");
    ASSERT_TRUE(restore(backup).ok);
    // The two fallbacks differ so that two missing digests cannot compare as equal.
    ASSERT_EQ(recorded_digest(staged()).value_or(""), recorded_digest(backup).value_or("?"));
    // Only the staged bytes change; the digest stored beside them stays as staging left it, which
    // is what the start compares against.
    change_one_byte_of(staged(), "Waiting Co");
    const fs::path books = company.dir() / "accounting.db";
    const std::string before = test::read_bytes(books);
    auto applied = apply_staged_restore(books);
    ASSERT_FALSE(applied);
    EXPECT_NE(applied.error().find("no longer matches the digest taken when it was staged"), std::string::npos)
        << applied.error();
    EXPECT_FALSE(fs::exists(staged()));
    EXPECT_FALSE(fs::exists(digest_path(staged())));
    // No pre-restore file and unchanged bytes together show that the refusal came before the live
    // books were touched.
    EXPECT_FALSE(fs::exists(company.dir() / "accounting.db.pre-restore"));
    EXPECT_EQ(test::read_bytes(books), before);
}

TEST(DamagedBooksBackup, IsAPlainCopyMarkedAsDamagedAndToldInWords) {
    test::TempDir dir;
    const fs::path books = dir / "accounting.db";
    test::copy_company_template(books);
    {
        // The inner scope closes this connection before the file's bytes are edited underneath it.
        auto c = db::open_configured_connection(books.string());
        ASSERT_TRUE(c);
        ASSERT_TRUE((*c)->exec_batch("CREATE TABLE t(v TEXT); PRAGMA wal_checkpoint(TRUNCATE);"));
        // Two hundred rows of 40 characters come to about 9 KB, more than one leaf at a page size
        // of 4096 bytes. The damage below needs a second leaf, at index 1.
        for (int i = 0; i < 200; ++i) ASSERT_TRUE((*c)->execute("INSERT INTO t(v) VALUES (?1)", std::string(40, 'x')));
        // Moves everything from the log into the main file and leaves WAL mode, so the junked page
        // cannot be hidden by a good copy in a log.
        ASSERT_TRUE((*c)->exec_batch("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;"));
    }
    // The damage hits a page of table t and not the schema, so the file still opens and the fault
    // shows when the data is read.
    test::junk_whole_page(books, test::table_leaf_pages(books, "t").at(1).pageno);
    auto conn = db::Connection::open(books.string(), db::Connection::default_flags());
    ASSERT_TRUE(conn);
    lib::AppState state;
    state.database = std::make_shared<db::Database>(std::move(*conn));
    state.active_dir = lib::ActiveCompanyDir{dir.path()};
    const std::string bytes = test::read_bytes(books);

    // The copy the window asks for, by each way of asking.
    const fs::path chosen = dir / "chosen.db";
    for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
             {"create_database_backup", R"({"backupPath":")" + chosen.string() + R"("})"},
             {"create_verified_backup", "{}"},
             {"run_scheduled_backup_now", "{}"}}) {
        auto r = test::dispatch_and_wait(state, command, args);
        // The reply is a refusal even though a copy was saved, because what was asked for, a
        // verified backup, was not made.
        ASSERT_FALSE(r.ok) << command;
        EXPECT_EQ(r.body.find("Backup failed"), std::string::npos) << command << ": " << r.body;
        EXPECT_NE(r.body.find("Your books are damaged"), std::string::npos) << command << ": " << r.body;
        EXPECT_NE(r.body.find("A plain copy of the data file as it is was saved instead, as "), std::string::npos)
            << command << ": " << r.body;
    }
    // The chosen name stays free; the plain copy goes under its own damaged-copy name, byte for
    // byte the same as the books.
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_TRUE(test::read_bytes(damaged_copy_path(chosen)) == bytes);
    std::size_t copies = 0;
    for (const auto& e : fs::directory_iterator(dir / "backups")) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.ends_with(".db.damaged-copy")) << name;
        EXPECT_TRUE(test::read_bytes(e.path()) == bytes) << name;
        ++copies;
    }
    // Two of the commands name no path, yet between them they leave one copy in this folder, not
    // two.
    EXPECT_EQ(copies, 1u);
    // Never listed, pruned or offered as a backup.
    EXPECT_TRUE(list_backup_files(dir / "backups").value().empty());
    // The fallback of 9 makes a failed prune differ from the expected 0.
    EXPECT_EQ(prune_backup_files(dir / "backups", 0, books).value_or(9), 0u);

    // Sound books get a backup and no such copy.
    test::CompanyDb sound;
    ASSERT_TRUE(create_database_backup(sound.db(), dir / "sound.db"));
    EXPECT_FALSE(fs::exists(damaged_copy_path(dir / "sound.db")));
}

}  // namespace
}  // namespace qv::company_files
