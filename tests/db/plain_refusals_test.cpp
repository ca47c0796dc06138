// The texts of the database, the system and the desktop that a refusal may
// carry, each told in the program's words once, whatever the path that made
// the refusal put before them.
#include "db/plain_refusals.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"

namespace qv::db {
namespace {

// Each case makes three checks: the full reply matches, a second pass leaves it alone, and a
// reworded reply keeps no fragment of the raw text. The comparison covers the whole string, so a
// changed prefix fails as surely as a changed sentence.
TEST(PlainReplyText, RawTextsAreToldInTheProgramsWordsOnce) {
    // The prefix belongs to the expected reply: "Database error: " and "Failed to save: " both
    // give way to "Validation error: " for a broken foreign key.
    const std::string missing = std::string("Validation error: ") + kMissingReferenceText;
    // Expected bare, with nothing before it: even "Could not list the classes: " is dropped along
    // with the missing column's name.
    const std::string fault = kBooksFaultText;
    // Expected alone after "IO error: ", but behind "Could not read that file: ", which is kept
    // because it tells what was being done.
    const std::string gone = "That file or folder is not there: it may have been moved, renamed or removed. Choose it again.";
    struct Case {
        const char* raw;
        // A std::string, since some expected replies are joined at run time from a prefix and a
        // shared text.
        std::string plain;
    };
    // A UNIQUE failure on one column names it ("customer number"), while one over two columns gets
    // the general wording about the same values.
    const Case cases[] = {
        {"Database error: FOREIGN KEY constraint failed", missing},
        {"Failed to save: FOREIGN KEY constraint failed", missing},
        {"Database error: UNIQUE constraint failed: customers.customer_number",
         "Validation error: Another record already has this customer number. Change it and save."},
        {"Database error: UNIQUE constraint failed: state_tax_brackets.state_tax_table_id, "
         "state_tax_brackets.bracket_order",
         "Validation error: Another record already holds the same values. Change them and save."},
        {"Database error: NOT NULL constraint failed: bills.vendor_id",
         "Validation error: Vendor id is missing. Fill it in and save."},
        {"Database error: CHECK constraint failed: amount >= 0", fault},
        {"Database error: SQL logic error", fault},
        {"Database error: no such table: locations", fault},
        {"Could not list the classes: no such column: parent_id", fault},
        {"Database error: register line 4 vanished", fault},
        {"Your books are damaged (database disk image is malformed)", kDamagedFileText},
        {"Database error: file is not a database", kDamagedFileText},
        {"IO error: No such file or directory", gone},
        {"Could not read that file: No such file or directory", "Could not read that file: " + gone},
        {"Could not read that file: Is a directory", "Could not read that file: That is a folder, not a file. Choose the file inside it."},
        {"IO error: Permission denied",
         "This computer's user may not open that file or folder. Choose another, or ask whoever owns it to let you use it."},
        {"Failed to execute child process \"dbus-launch\" (No such file or directory)",
         "A program this needs (dbus-launch) is not installed on this computer, so this was not done. Ask whoever "
         "looks after this computer to install it."},
        {"Failed to send test email: Validation error: Failed to send email: Quorvane could not reach the mail server "
         "at mail.test:25.",
         "Failed to send test email: Quorvane could not reach the mail server at mail.test:25."},
        {"Validation error: Validation error: Name is required", "Validation error: Name is required"},
        {"INV-7: Business rule violation: The period is closed", "INV-7: The period is closed"},
        // The program's own words pass unchanged.
        {"Validation error: Name is required", "Validation error: Name is required"},
        {"Not found: Bill 4 not found", "Not found: Bill 4 not found"},
        {"You don't have access to payroll.", "You don't have access to payroll."},
        {"This file is not a database backup. Choose a backup made by Quorvane.",
         "This file is not a database backup. Choose a backup made by Quorvane."},
        {"Failed to send email: the mail server refused the user name or password.",
         "Failed to send email: the mail server refused the user name or password."},
    };
    for (const Case& c : cases) {
        const std::string plain = plain_reply_text(c.raw);
        EXPECT_EQ(plain, c.plain) << c.raw;
        // A reply must be a fixed point: the doubled "Validation error: " shrinks to one, and a
        // second pass must not strip that one too.
        EXPECT_EQ(plain_reply_text(plain), plain) << "not settled: " << c.raw;
        // The skip is needed: "This file is not a database backup" rightly passes unchanged, yet
        // contains "not a database" from the list below.
        if (plain == c.raw) continue;  // the program's own words
        // This also checks the shared constants, whose wording the table does not spell out. The
        // search is case-sensitive, hence both "no such" and "No such file".
        for (const char* raw : {"constraint failed", "SQL logic", "no such", "malformed", "not a database",
                                "No such file", "child process"})
            EXPECT_EQ(plain.find(raw), std::string::npos) << c.raw << " -> " << plain;
    }
}

}  // namespace
}  // namespace qv::db
