// The ACH writer byte for byte, each file read back by the independent
// checker: records, totals, blocks and filler, the character folding, the
// file ID modifier by UTC day and the effective-date check.
#include <gtest/gtest.h>

#include "services/payroll_tax/ach_file.hpp"
#include "services/payroll_tax/nacha_check.hpp"
#include "support/company_db.hpp"

namespace {

using namespace qv;
using namespace qv::payroll_tax;

// Pins the ACH text to exact strings, so a shifted column or a changed pad fails here. The tests
// build an AchFile from one fixed sample, add entries through a small credit helper and pass the
// text to check_nacha, which hands back the lines, the totals and a list of problems. Offsets in
// the assertions count from zero within a 94-character record. The last test needs a company
// database, because the file ID modifier is worked out from the files stored there.
AchFile sample_file() {
    AchFile f;
    f.destination_routing = "021000021";
    f.destination_name = "First Bank";
    f.origin = "1123456789";
    f.origin_name = "Acme Inc";
    f.company_name = "Acme";
    f.company_identification = "1123456789";
    f.entry_description = "PAYROLL";
    f.descriptive_date = "260306";
    f.odfi_identification = "02100002";
    f.file_id_modifier = 'A';
    f.created = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{13} +
                std::chrono::minutes{7};
    f.effective_date = {2026, 3, 6};
    return f;
}

// Amounts are in cents. Code 22 is a credit to a checking account; the tests pass 32 for a savings
// credit and 37 for a savings debit.
AchEntry credit(std::int64_t cents, std::uint8_t code = 22, std::string routing = "011000015") {
    return {std::move(routing), "123456789", "42", "Ann Lee", cents, code};
}

TEST(AchWriter, OneCheckingCredit) {
    auto f = sample_file();
    f.entries.push_back(credit(123456));
    const std::string text = ach_file_text(f);
    const auto c = test::check_nacha(text);
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    // Five records (two headers, one entry, two controls) are padded with five lines of nines,
    // because a file is made of blocks of ten lines.
    ASSERT_EQ(c.lines.size(), 10u);
    EXPECT_EQ(c.lines[0],
              "101 021000021112345678926030413" "07A094101FIRST BANK             ACME INC                       ");
    EXPECT_EQ(c.lines[1],
              "5220ACME                                1123456789PPDPAYROLL   260306260306   1021000020000001");
    EXPECT_EQ(c.lines[2],
              "622011000015123456789        0000123456" "42             ANN LEE                 0021000020000001");
    // With one entry the hash is the first eight routing digits, 01100001, zero-padded to ten; the
    // check digit stays out of it. Service class 220 marks a batch of credits only.
    EXPECT_EQ(c.lines[3], "82200000010001100001000000000000000000123456" "1123456789" + std::string(25, ' ') +
                              "021000020000001");
    EXPECT_EQ(c.lines[4], "9000001000001000000010001100001000000000000000000123456" + std::string(39, ' '));
    EXPECT_EQ(c.lines[9], std::string(94, '9'));
}

TEST(AchWriter, BlocksFillerOffsetAndHash) {
    auto seven = sample_file();
    // Seven entries and four other records make eleven lines, one over a block, so the file grows
    // to twenty and the file control, at index 10, counts two blocks.
    for (int i = 0; i < 7; ++i) seven.entries.push_back(credit(100 + i));
    auto c = test::check_nacha(ach_file_text(seven));
    EXPECT_TRUE(c.problems.empty());
    EXPECT_EQ(c.lines.size(), 20u);
    EXPECT_EQ(c.lines[10].substr(7, 6), "000002");

    auto six = sample_file();
    // Six entries give exactly ten records, so the last line must be the file control itself, with
    // no filler after it.
    for (int i = 0; i < 6; ++i) six.entries.push_back(credit(100));
    c = test::check_nacha(ach_file_text(six));
    EXPECT_TRUE(c.problems.empty());
    EXPECT_EQ(c.lines.size(), 10u);
    EXPECT_EQ(c.lines[9].substr(0, 1), "9");
    EXPECT_NE(c.lines[9], std::string(94, '9'));

    auto balanced = sample_file();
    balanced.entries.push_back(credit(5000, 32));
    balanced.entries.push_back(credit(5000, 37));
    c = test::check_nacha(ach_file_text(balanced));
    EXPECT_TRUE(c.problems.empty());
    EXPECT_EQ(c.service_class, "200");
    EXPECT_EQ(c.lines[4].substr(1, 3), "200");
    EXPECT_EQ(c.debit_total, 5000);
    EXPECT_EQ(c.credit_total, 5000);

    auto big = sample_file();
    for (int i = 0; i < 2; ++i) big.entries.push_back(credit(1, 22, "999999995"));  // 99999999 twice
    for (int i = 0; i < 100; ++i) big.entries.push_back(credit(1, 22, "999999995"));
    c = test::check_nacha(ach_file_text(big));
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    // The eleven-digit sum loses its leading 1 because the hash keeps the low ten digits. Index
    // 104 is the batch control, after two headers and 102 entries.
    EXPECT_EQ(c.lines[104].substr(10, 10), "0199999898");  // 102 x 99999999 = 10199999898
}

TEST(AchWriter, FieldRules) {
    // A negative amount is written as zero. An over-long number keeps its low digits, while
    // over-long text keeps its beginning.
    EXPECT_EQ(ach_number(-5, 10), "0000000000");
    EXPECT_EQ(ach_number(12345678901, 10), "2345678901");
    // The apostrophe and ampersand stay, but the opening bracket becomes a blank, which leaves two
    // blanks before P, the 22nd and last character.
    EXPECT_EQ(ach_text("J\xC3\xB3s\xC3\xA9 O'Brien & Sons (Pty.) Ltd-\xC5\x81x", 22), "JOSE O'BRIEN & SONS  P");
    EXPECT_EQ(ach_text("\xC3\x86sa #1\t\xC3\xBF", 10), "AESA  1 Y ");
    EXPECT_EQ(ach_text("\xC3\x85ngstr\xC3\xB6m-\xC5\x81", 12), "ANGSTROM-L  ");
    // Letters with no accent to strip are spelt out, never dropped or left blank.
    EXPECT_EQ(ach_text("\xC5\x81ukasz Wei\xC3\x9F", 22), "LUKASZ WEISS          ");
    EXPECT_EQ(ach_text("\xC3\x98rsted \xC3\x9E\xC3\xB3r", 12), "ORSTED THOR ");
    EXPECT_EQ(ach_text("Wei\xC3\x9F", 4), "WEIS");  // a spelt letter cut at the field's end
    // ach_text keeps leading blanks. The entry record below still starts the receiver's name at
    // its first letter.
    EXPECT_EQ(ach_text("  ab", 3), "  A");

    auto f = sample_file();
    // A nine-digit origin is filled to ten characters with a blank on the left.
    f.origin = "123456789";
    EXPECT_EQ(ach_file_text(f).substr(13, 10), " 123456789");
    // The receiver's name is left-justified and keeps every letter.
    auto named = sample_file();
    named.entries.push_back(credit(100));
    named.entries.back().receiver_name = " \xC5\x81ukasz Wei\xC3\x9F";
    const auto lines = test::check_nacha(ach_file_text(named)).lines;
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[2].substr(54, 22), "LUKASZ WEISS          ");
    EXPECT_EQ(ach_trace_number(f, 12), "021000020000012");
}

TEST(AchWriter, EffectiveDates) {
    EXPECT_TRUE(check_effective_date("2026-03-06"));
    const struct {
        const char* text;
        const char* out;
    } refused[] = {
        {"2026-03-08", "Validation error: 2026-03-08 is a Sunday; ACH settles on banking days. Choose the Friday before."},
        {"2026-03-07",
         "Validation error: 2026-03-07 is a Saturday; ACH settles on banking days. Choose the Friday before."},
        {"05/15/2026", "Validation error: Enter the effective date as YYYY-MM-DD."},
        {"2026-02-30", "Validation error: Enter the effective date as YYYY-MM-DD."},
    };
    // Both weekend dates lead back to Friday 2026-03-06. 2026-02-30 has the right shape but is no
    // calendar day, and gets the same message as a wrong format.
    for (const auto& c : refused) {
        auto r = check_effective_date(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(format_app_error(r.error()), c.out);
    }
}

TEST(AchWriter, BeginRefusesIncompleteSettingsAndCountsTheUtcDay) {
    test::CompanyDb company;
    models::DirectDepositSettings s;
    s.odfi_routing = "021000021";
    s.company_identification = "1123456789";
    s.immediate_origin = "1123456789";
    // Two settings are still empty, and one refusal names both.
    auto r = begin_ach_file(company.db(), s, {2026, 3, 6}, "260306");
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()),
              "Validation error: Direct deposit isn't set up yet: Enter the company name employees will see (16 "
              "characters). Enter an entry description, such as PAYROLL.");
    s.company_name = "Acme";
    s.entry_description = "PAYROLL";
    auto first = begin_ach_file(company.db(), s, {2026, 3, 6}, "260306");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->file_id_modifier, 'A');
    EXPECT_EQ(first->odfi_identification, "02100002");

    const auto midnight = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4};
    // The two rows lie one second apart on either side of UTC midnight. Counting both for the same
    // day would give C instead of B.
    company.exec("INSERT INTO direct_deposit_files (kind, effective_date, entry_count, total_amount, created_at) "
                 "VALUES ('prenote', '2026-03-06', 1, 0, '2026-03-04 00:00:00'), "
                 "('prenote', '2026-03-06', 1, 0, '2026-03-03 23:59:59')");
    EXPECT_EQ(*ach_file_id_modifier(company.db(), midnight), 'B');
    EXPECT_EQ(*ach_file_id_modifier(company.db(), midnight - std::chrono::seconds{1}), 'B');
    EXPECT_EQ(*ach_file_id_modifier(company.db(), midnight + std::chrono::days{1}), 'A');
}

}  // namespace
