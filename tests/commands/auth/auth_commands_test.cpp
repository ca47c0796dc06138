/*
 * Tests the app password at two levels. The first fixture calls the command functions directly
 * with a company database and a session, which separates what is stored in auth_settings from the
 * unlocked state held in memory. The later tests go through the dispatch, where the lock gate
 * decides from the same two sources whether a command may run. Together they cover enabling,
 * unlocking, changing and disabling, the audit entries, and rows or hashes that cannot be read.
 */
#include "commands/auth/auth_commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/lock_gate.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"

namespace qv::commands {
namespace {

// One company file; a "restart" is a fresh AppSession on the same file.
class AppPasswordTest : public ::testing::Test {
protected:
    test::CompanyDb company;
    // Held by pointer so that restart() can swap in a fresh session while the database stays open.
    std::unique_ptr<auth::AppSession> session = std::make_unique<auth::AppSession>();

    // The new session has lost the unlocked state, while the password hash and hint remain in the
    // company file.
    void restart() { session = std::make_unique<auth::AppSession>(); }

    std::string status() { return json::write(get_auth_status(company.db(), *session)); }
    // There are three outcomes: true for the right password, false for a wrong one, and an error
    // when the password could not be checked at all.
    Result<bool> unlock(std::string pw) { return unlock_app(company.db(), *session, {std::move(pw)}); }
    Status enable(std::string pw, std::optional<std::string> hint = std::nullopt) {
        return enable_app_password(company.db(), *session, {std::move(pw)}, {std::move(hint)});
    }
    Status change(std::string old_pw, std::string new_pw, std::optional<std::string> hint = std::nullopt) {
        return change_app_password(company.db(), *session, {std::move(old_pw)}, {std::move(new_pw)},
                                   {std::move(hint)});
    }
    Status disable(std::string pw) { return disable_app_password(company.db(), *session, {std::move(pw)}); }

    // Turns success into "ok" so that a failed comparison prints the actual error text.
    static std::string text(const Status& s) { return s ? "ok" : format_app_error(s.error()); }
};

// With protection off the status counts as authenticated, whatever the session's own flag says.
constexpr const char* kOff = R"({"is_enabled":false,"is_authenticated":true,"hint":null})";

TEST_F(AppPasswordTest, EnableRestartUnlockAndLock) {
    EXPECT_EQ(status(), kOff);
    lock_app(*session);  // protection off: still authenticated
    EXPECT_EQ(status(), kOff);

    ASSERT_EQ(text(enable("1234", "our dog")), "ok");
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":true,"hint":"our dog"})");

    restart();
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":false,"hint":"our dog"})");
    // A wrong password is an ordinary false, not an error, and leaves the session locked.
    EXPECT_EQ(unlock("12345"), Result<bool>(false));
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":false,"hint":"our dog"})");
    EXPECT_EQ(unlock("1234"), Result<bool>(true));
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":true,"hint":"our dog"})");
    lock_app(*session);
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":false,"hint":"our dog"})");

    // A second enable is refused and the first password stays.
    EXPECT_EQ(text(enable("abcd")).rfind("Validation error: An app password is already set", 0), 0u);
    // Checking both passwords shows that the refused call did not overwrite the stored hash.
    EXPECT_EQ(unlock("abcd"), Result<bool>(false));
    EXPECT_EQ(unlock("1234"), Result<bool>(true));
}

TEST_F(AppPasswordTest, PasswordRulesAndTheirOrder) {
    EXPECT_EQ(text(enable("123")), "Validation error: Password must be at least 4 characters");
    // Four characters of several bytes each count as four.
    ASSERT_EQ(text(enable("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")), "ok");
    // Restarting locks the session, so the next steps show what a change does to a locked run.
    restart();
    // The old password is checked before the new one's length; a wrong
    // change leaves the run locked.
    EXPECT_EQ(text(change("wrong", "abc")), "Validation error: Incorrect password");
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":false,"hint":null})");
    EXPECT_EQ(text(change("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "abc")),
              "Validation error: Password must be at least 4 characters");
    // A successful change proves knowledge of the old password, so it also unlocks the session.
    ASSERT_EQ(text(change("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "abcd", "letters")), "ok");
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":true,"hint":"letters"})");
    // Without a hint the stored one is cleared.
    ASSERT_EQ(text(change("abcd", "wxyz")), "ok");
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":true,"hint":null})");

    EXPECT_EQ(text(disable("abcd")), "Validation error: Incorrect password");
    // Reusing the current password is allowed. The new hint gives the following disable something
    // to clear.
    ASSERT_EQ(text(change("wxyz", "wxyz", "again")), "ok");
    ASSERT_EQ(text(disable("wxyz")), "ok");
    EXPECT_EQ(status(), kOff);  // the hint went with it
    // The status does not show the hash, so the row is read directly to prove that disabling
    // removed it.
    auto g = db::lock_connection(company.db());
    auto hash = g->query_row("SELECT password_hash IS NULL FROM auth_settings WHERE id = 1",
                             [](db::Stmt& st) { return db::read_flag(st, 0); });
    ASSERT_TRUE(hash);
    EXPECT_TRUE(*hash);
}

TEST_F(AppPasswordTest, ProtectionOffAndAMissingRow) {
    // With no password set, unlocking is an error rather than false, so a caller can tell it from
    // a wrong password.
    auto off = unlock("1234");
    ASSERT_FALSE(off);
    EXPECT_EQ(format_app_error(off.error()), "Business rule violation: Password protection is not enabled");
    EXPECT_EQ(text(disable("1234")), "Not found: No password set");
    EXPECT_EQ(text(change("1234", "5678")), "Not found: No password set");

    company.exec("DELETE FROM auth_settings");
    // An unreadable lock row reads as locked, never as open.
    EXPECT_EQ(status(), R"({"is_enabled":true,"is_authenticated":false,"hint":null})");
    EXPECT_EQ(text(disable("1234")), "Not found: Auth settings not found");
    EXPECT_EQ(text(change("1234", "5678")), "Not found: Auth settings not found");
    EXPECT_EQ(text(enable("1234")), "Not found: Auth settings not found");
    // Unlocking gives the same message for a missing row as for protection that is off, although
    // the status above reports locked.
    auto missing = unlock("1234");
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Business rule violation: Password protection is not enabled");
}

// Each change of the app password is in the audit trail, with the change's
// transaction: on, changed, off; never a password or a hint's text. A refused
// change leaves no row.
TEST_F(AppPasswordTest, EachChangeIsInTheAuditTrailWithoutThePassword) {
    const auto trail = [&] {
        auto g = db::lock_connection(company.db());
        // Joins the entries into one text. In SQL a NULL operand makes the whole concatenation
        // NULL and group_concat skips it, so an entry lacking old or new values would drop out and
        // fail the comparison. No entries at all give an empty string.
        return g->query_row("SELECT COALESCE(group_concat(action || ' ' || old_values || ' ' || new_values, ' | '), '') "
                            "FROM audit_log WHERE table_name = 'auth_settings' AND record_id = 1",
                            [](db::Stmt& st) { return st.get_text(0); })
            .value_or("(failed)");
    };
    ASSERT_EQ(text(enable("1234", "our dog")), "ok");
    EXPECT_NE(text(change("9999", "5678")), "ok");
    ASSERT_EQ(text(change("1234", "5678", "the cat")), "ok");
    EXPECT_NE(text(disable("1234")), "ok");
    ASSERT_EQ(text(disable("5678")), "ok");
    const std::string logged = trail();
    // Five calls were made but only the three that succeeded appear. The change entry uses fixed
    // phrases in place of true and false, since protection was on both before and after it.
    EXPECT_EQ(logged, R"(UPDATE {"app_password":false} {"app_password":true} | )"
                      R"(UPDATE {"app_password":"the earlier one"} {"app_password":"a new one"} | )"
                      R"(UPDATE {"app_password":true} {"app_password":false})");
    // "dog" and "cat" are parts of the two hints, so this catches a logged hint as well as a
    // logged password.
    for (const char* secret : {"1234", "5678", "dog", "cat"}) EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST_F(AppPasswordTest, UnreadableStoredHash) {
    // Text that does not parse as a hash is reported as an error, so damaged data is not mistaken
    // for a wrong password.
    company.exec("UPDATE auth_settings SET is_enabled = 1, password_hash = 'not a hash' WHERE id = 1");
    auto r = unlock("1234");
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Hash parse error: missing algorithm identifier");
    // This value has the expected form and parses, so the mismatch is a plain false.
    company.exec("UPDATE auth_settings SET password_hash = '$pbkdf2-sha256$i=1000$c2FsdA$aGFzaA' WHERE id = 1");
    EXPECT_EQ(unlock("1234"), Result<bool>(false));
}

// The gate in the dispatch, with the program's own command bodies.
using LockGateTest = test::CompanyCommandsTest;

TEST_F(LockGateTest, LockedProgramRefusesAllButTheAppPasswordCommands) {
    EXPECT_TRUE(call("get_company_settings").ok);
    ASSERT_TRUE(call("enable_app_password", R"({"password":"s3cret"})").ok);
    EXPECT_TRUE(call("get_company_settings").ok);  // the run that enabled it stays open

    // Clears only the flag in memory; the stored row still says that protection is on.
    state.app_session.set_unlocked(false);  // as after a restart
    const std::string locked(lib::kLockedText);
    EXPECT_EQ(call("get_company_settings").body, locked);
    EXPECT_EQ(call("update_app_settings", R"({"settings":{}})").body, locked);
    // An unknown name gets its own reply even while locked, not the lock text.
    EXPECT_EQ(call("no_such_command").body, "Command no_such_command not found");
    auto st = call("get_auth_status");
    EXPECT_TRUE(st.ok);
    EXPECT_EQ(st.body, R"({"is_enabled":true,"is_authenticated":false,"hint":null})");
    EXPECT_EQ(call("unlock_app", R"({"password":"wrong"})").body, "false");
    // The failed unlock above must not have opened the gate.
    EXPECT_EQ(call("get_company_settings").body, locked);
    EXPECT_EQ(call("unlock_app", R"({"password":"s3cret"})").body, "true");
    EXPECT_TRUE(call("get_company_settings").ok);

    EXPECT_TRUE(call("lock_app").ok);
    EXPECT_EQ(call("get_app_settings").body, locked);
    // Disabling works while locked because it checks the password itself. Afterwards the gate is
    // open although nobody unlocked the session.
    EXPECT_TRUE(call("disable_app_password", R"({"password":"s3cret"})").ok);
    EXPECT_TRUE(call("get_app_settings").ok);
    state.app_session.set_unlocked(false);
    EXPECT_TRUE(call("get_app_settings").ok);  // protection off: open without the flag
}

// Breaks the lock row in several ways. In each case the gate must refuse and append the reason to
// the same prefix, because treating an unreadable row as no protection would open the program.
TEST_F(LockGateTest, UnreadableLockRowKeepsTheProgramLocked) {
    const std::string prefix = "Quorvane stays locked because its app password settings could not be read: ";
    company.exec("DELETE FROM auth_settings");
    EXPECT_EQ(call("get_company_settings").body, prefix + "Not found: Auth settings not found");
    // The status command stays available, so a caller can still learn that the program is locked.
    EXPECT_TRUE(call("get_auth_status").ok);

    // The row was deleted above, so it is inserted anew. The value 2 is neither off nor on and is
    // refused rather than read as true.
    company.exec("INSERT INTO auth_settings (id, is_enabled) VALUES (1, 2)");
    EXPECT_EQ(call("get_company_settings").body,
              prefix + "Database error: Auth settings hold an unknown lock state (2)");

    company.exec("DROP TABLE auth_settings");
    // rfind with position 0 matches only at the start, so this compares the beginning and leaves
    // the rest of SQLite's message open.
    EXPECT_EQ(call("get_company_settings").body.rfind(prefix + "Database error: no such table", 0), 0u);

    // The gate is called directly with a state that has no database. It returns the refusal text,
    // or nullopt when the command may pass, as unlock_app does here even without a database.
    lib::AppState no_db;
    EXPECT_EQ(lib::lock_gate_refusal(no_db, "get_company_settings"), prefix + "The company database is not open.");
    EXPECT_EQ(lib::lock_gate_refusal(no_db, "unlock_app"), std::nullopt);
}

}  // namespace
}  // namespace qv::commands
