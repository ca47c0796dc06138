// Prenote files and employees' bank details: entries per distinct employee
// with matching trace numbers, the refusals in their order, encrypted numbers
// while locked, and a file on disk only together with its record.
#include <gtest/gtest.h>

#include <unistd.h>

#include "services/crypto/encrypted_values.hpp"
#include "services/payroll_tax/direct_deposit_company.hpp"
#include "util/sha256.hpp"

namespace {

using namespace qv;

// The inherited prenote helper returns the file's text on success and the error message on
// refusal, so the tests compare both as strings. After a success last_file holds the record.
class PrenoteFiles : public test::DirectDepositCompanyTest {};

TEST_F(PrenoteFiles, OneEntryPerEmployeeWithTheFileTraceNumbers) {
    // Hyphens in the routing number are accepted and dropped: the entry below carries 02100002 and
    // the check digit 1.
    bank_details(bob, "0210-0002-1", "555000111", "Savings");
    company.exec("UPDATE employees SET employee_number = 'E-7' WHERE id = " + std::to_string(ann));
    // Ann is listed twice but gets one entry, and entries keep the order in which employees first
    // appear.
    const std::string file = prenote({ann, bob, ann});
    const auto c = test::check_nacha(file);
    ASSERT_TRUE(c.problems.empty()) << file;
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].code, "23");
    // The employee number fills 15 columns, padded with spaces; Bob has none, so his row id is
    // used instead.
    EXPECT_EQ(c.entries[0].receiver_id, "E-7            ");
    EXPECT_EQ(c.entries[1].code, "33");  // "Savings" is read as savings
    EXPECT_EQ(c.entries[1].receiver_id, std::to_string(bob) + std::string(15 - std::to_string(bob).size(), ' '));
    EXPECT_EQ(c.entries[1].routing8 + c.entries[1].check_digit, "021000021");
    // Prenotes move no money, and their codes are not debits, so the batch is of class 220.
    EXPECT_EQ(c.entries[0].amount + c.entries[1].amount, 0);
    EXPECT_EQ(c.service_class, "220");
    EXPECT_EQ(c.descriptive_date, "260306");

    EXPECT_EQ(last_file.kind, "prenote");
    EXPECT_EQ(last_file.entry_count, 2);
    // No path was given, so the text is only returned and the record has no file name.
    EXPECT_FALSE(last_file.file_name);
    EXPECT_FALSE(last_file.pay_run_id);
    // The inner query sorts first because group_concat joins rows as they reach it. The stored
    // numbers must equal those in the file, so an entry can be found again by its trace.
    EXPECT_EQ(text("SELECT group_concat(trace_number, ',') FROM (SELECT trace_number FROM direct_deposit_entries "
                   "ORDER BY id)"),
              c.entries[0].trace + "," + c.entries[1].trace);
    EXPECT_EQ(c.entries[1].trace, "021000020000002");
    EXPECT_EQ(text("SELECT group_concat(account_type, ',') FROM direct_deposit_entries"), "checking,savings");
    // The stored hash is taken over exactly the text that was returned.
    EXPECT_EQ(text("SELECT file_sha256 FROM direct_deposit_files"), util::sha256_hex(file));
}

TEST_F(PrenoteFiles, RefusalsInTheirOrder) {
    // Both the date and the empty list are wrong; the date is reported, so it is checked first.
    EXPECT_EQ(prenote({}, std::nullopt, "2026-03-07"),
              "Validation error: 2026-03-07 is a Saturday; ACH settles on banking days. Choose the Friday before.");
    EXPECT_EQ(prenote({}), "Validation error: Choose at least one employee to prenote.");
    // 18 digits do not fit the 17-column account field. One bad employee refuses the whole file,
    // though Ann's details are good.
    bank_details(bob, "021000021", "123456789012345678");
    EXPECT_EQ(prenote({ann, bob}),
              "Validation error: Bob Stone's account number on file isn't valid. Re-enter it on the employee's page.");
    // Nine digits, but the checksum fails: 3 x (1 + 4 + 7) + 7 x (2 + 5 + 8) + (3 + 6 + 9) = 159,
    // not a multiple of 10.
    bank_details(bob, "123456789", "1234");
    EXPECT_EQ(prenote({bob}),
              "Validation error: Bob Stone's routing number on file isn't valid. Re-enter it on the employee's page.");
    company.exec("UPDATE employees SET bank_account_number = '' WHERE id = " + std::to_string(bob));
    EXPECT_EQ(prenote({bob}), "Validation error: Bob Stone has no bank account on file. Add their routing and "
                              "account numbers on the employee's page.");
    EXPECT_EQ(prenote({9999}), "Not found: Employee 9999 not found");
    // A type other than checking or savings is refused rather than taken as checking.
    bank_details(bob, "021000021", "555000111", "Money market");
    EXPECT_EQ(prenote({ann, bob}), "Validation error: Bob Stone's bank account type on file is \"Money market\", "
                                   "which is neither Checking nor Savings. Choose one on the employee's page.");
    // A name of spaces counts as not set.
    company.exec("UPDATE direct_deposit_settings SET company_name = '   '");
    EXPECT_EQ(prenote({ann}), "Validation error: Direct deposit isn't set up yet: Enter the company name employees "
                              "will see (16 characters).");
    // None of the refusals above may leave a record behind.
    EXPECT_EQ(count("direct_deposit_files"), 0);
}

TEST_F(PrenoteFiles, EncryptedNumbersNeedTheUnlockedApp) {
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                 "key_hash = '$argon2id$stand-in' WHERE id = 1");
    // Setting the key stands for unlocking the app; the number can then be encrypted here and
    // decrypted by the next call.
    key.set("correct horse");
    auto sealed = crypto::encrypt_field(db(), key, "1234567890");
    ASSERT_TRUE(sealed);
    company.exec("UPDATE employees SET bank_account_number = '" + *sealed + "' WHERE id = " + std::to_string(ann));
    // The file carries the plain number, padded to 17 columns.
    EXPECT_EQ(test::check_nacha(prenote({ann})).entries.at(0).account, "1234567890       ");
    // From here the app is locked, and the stored number can no longer be read.
    key.clear();
    test::TempDir dir;
    EXPECT_EQ(prenote({ann}, (dir / "p.ach").string()),
              "Validation error: Ann Lee's bank details are encrypted. Unlock the app with your master password to "
              "make the file.");
    EXPECT_FALSE(std::filesystem::exists(dir / "p.ach"));
    // The one record is from the unlocked call; the refused call added neither a record nor a
    // file.
    EXPECT_EQ(count("direct_deposit_files"), 1);
}

TEST_F(PrenoteFiles, FileOnDiskOnlyWithItsRecord) {
    test::TempDir dir;
    const auto path = dir / "prenote.ach";
    const std::string text = prenote({ann}, path.string());
    EXPECT_EQ(read_file(path), text);
    EXPECT_EQ(last_file.file_name, path.string());

    // An unwritable path: nothing recorded, the file that is there untouched.
    std::filesystem::create_directory(dir / "locked");
    const auto kept = dir / "locked" / "old.ach";
    { std::ofstream(kept) << "old"; }
    // Without write permission no file can be created or renamed in the directory, but old.ach
    // itself could still be opened for writing. The refusal therefore depends on the new file not
    // being written straight over the old one.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string refused = prenote({bob}, kept.string());
    // Restored before the checks, so the temporary directory can be removed whatever they find.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
    // Root is not bound by permission bits, so the save succeeds there and these expectations do
    // not apply.
    if (geteuid() != 0) {
        // The fixed start of the message is 42 characters long; the text after it is not compared.
        EXPECT_EQ(refused.substr(0, 42), "Validation error: Couldn't save the file: ") << refused;
        EXPECT_EQ(read_file(kept), "old");
        EXPECT_EQ(count("direct_deposit_files"), 1);
    }
    // A missing parent directory is not created, so this save fails for root as well.
    EXPECT_EQ(prenote({bob}, (dir / "missing" / "x.ach").string()).substr(0, 42),
              "Validation error: Couldn't save the file: ");
    // Ann's entry is the one; run as root, Bob's save into the locked directory went through and
    // makes it two.
    EXPECT_EQ(count("direct_deposit_entries"), geteuid() != 0 ? 1 : 2);
}

}  // namespace
