// The built-in returns, the line proposals, and storing or clearing an
// account's line (one transaction for accepting every proposal at once).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/ledger/tax_forms.hpp"
#include "services/ledger/tax_line_mappings.hpp"
#include "services/ledger/tax_line_suggestions.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

// The expected counts include the closing "none" line, so 27 for Schedule C means 26 lines of the
// return plus that one. Adding or removing a line of a return has to be matched here.
TEST(TaxForms, FiveReturnsEachEndingWithNotOnTheReturn) {
    const struct {
        const char* code;
        const char* name;
        std::size_t lines;
        const char* first;
    } cases[] = {{"schedule_c", "Schedule C (Form 1040)", 27, "1"},
                 {"1120", "Form 1120", 20, "1a"},
                 {"1120s", "Form 1120-S", 18, "1a"},
                 {"1065", "Form 1065", 17, "1a"},
                 {"990", "Form 990", 9, "8"}};
    for (const auto& c : cases) {
        auto form = ledger::tax_form_definition(c.code);
        ASSERT_TRUE(form) << c.code;
        EXPECT_EQ(form->name, c.name);
        ASSERT_EQ(form->lines.size(), c.lines) << c.code;
        EXPECT_EQ(form->lines.front().code, c.first) << c.code;
        EXPECT_EQ(form->lines.back().code, "none");
        EXPECT_EQ(form->lines.back().label, "Not on the return");
        EXPECT_EQ(form->lines.back().kind, models::TaxFormLineKind::Deduction);
    }
    // Codes are matched exactly: upper case, a leading blank and an empty text are all unknown,
    // and the message repeats the text as it was given, without trimming.
    for (const char* unknown : {"SCHEDULE_C", "", " 1120", "1040"}) {
        auto form = ledger::tax_form_definition(unknown);
        ASSERT_FALSE(form) << unknown;
        EXPECT_EQ(format_app_error(form.error()), "Validation error: Unknown tax form: " + std::string(unknown));
    }
}

// Many names hold words of more than one keyword row, so moving a row changes the results. The
// return matters too: "Sales Discounts" of type 12 goes to 1b on the 1065 but to 9 on the 990.
// Names match regardless of case.
TEST(TaxLineSuggestions, TypeRulesAndKeywordRowsInOrder) {
    const struct {
        const char* form;
        std::int64_t type;
        const char* name;
        std::optional<std::string> line;
    } cases[] = {
        {"schedule_c", 15, "Office Rent", "18"},           // "office" before "rent"
        {"1120", 16, "Officer salaries", "12"},            // row 1 before the wages row
        {"1065", 12, "Sales Discounts", "1b"},
        {"990", 12, "Sales Discounts", "9"},
        {"990", 12, "Tithes and offerings", "8"},
        {"schedule_c", 12, "Tithes and offerings", "1"},
        {"990", 13, "Donations received", "8"},
        {"schedule_c", 13, "Donations received", "6"},
        {"1120", 13, "Gain on sale of truck", "8"},
        {"1065", 13, "Interest earned", "7"},
        {"1120", 13, "Misc income", "10"},
        {"schedule_c", 5, "COGS - freight", "4"},         // any type by the cost-of-goods words
        {"990", 14, "Materials", "17"},
        {"schedule_c", 5, "Rent", std::nullopt},          // other types get nothing else
        {"schedule_c", 16, "Payroll taxes", "23"},         // row 4: no word of row 3 in it
        {"1120s", 15, "Vehicle lease", "20"},              // row 8 before row 17
        {"schedule_c", 15, "Equipment lease", "20a"},
        {"schedule_c", 15, "Mortgage interest", "16a"},    // row 13 before row 14
        {"schedule_c", 15, "Health insurance", "14"},      // row 5 before row 12
        {"schedule_c", 15, "Gas and electric", "9"},       // row 8 before row 24
        {"schedule_c", 15, "Carpet cleaning", "27a"},      // "car " needs its blank
        {"schedule_c", 15, "CAR WASH", "9"},
        {"schedule_c", 15, "MAR\u212AETING", "8"},         // full Unicode lower-casing: the Kelvin sign is a k
        {"990", 15, "Fundraising events", "16a"},
        {"1120", 15, "Sundry", "26"},
        {"990", 15, "Sundry", "17"},
        {"unknown", 15, "Sundry", "17"},                   // any other form text takes the last
    };
    // Comparing optionals lets "no proposal" be checked by the same expectation as a line code.
    for (const auto& c : cases)
        EXPECT_EQ(ledger::suggest_tax_line(c.form, c.type, c.name), c.line) << c.form << " " << c.type << " " << c.name;
}

class TaxLineMappings : public ::testing::Test {
protected:
    LedgerCompany co;
    std::optional<std::string> stored(std::int64_t account, const std::string& form = "schedule_c") {
        const std::string v = co.scalar_text("SELECT line FROM account_tax_lines WHERE account_id = " +
                                             std::to_string(account) + " AND form = '" + form + "'");
        // The company helper reports an empty result as the text "<no row>". Turning it into
        // nullopt keeps a missing mapping apart from a stored line.
        if (v == "<no row>") return std::nullopt;
        return v;
    }
    // Returns a pointer into the caller's list, or null when the account is not listed, so the
    // list has to outlive the pointer.
    const models::TaxLineMapping* find(const std::vector<models::TaxLineMapping>& list, std::int64_t id) {
        for (const auto& m : list)
            if (m.account_id == id) return &m;
        return nullptr;
    }
};

TEST_F(TaxLineMappings, SetTrimsChecksAndClears) {
    const std::int64_t rent = co.account("6200");
    // The blanks are trimmed before the code is looked up among the lines of the return, and the
    // trimmed form is what gets stored.
    ASSERT_TRUE(ledger::save_account_tax_line(co.db(), rent, "schedule_c", std::string(" 16a ")));
    EXPECT_EQ(stored(rent), "16a");
    ASSERT_TRUE(ledger::save_account_tax_line(co.db(), rent, "schedule_c", std::string("20b")));
    EXPECT_EQ(stored(rent), "20b");  // replaced, not a second row
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM account_tax_lines"), 1);

    // The message quotes the code after trimming, unlike an unknown form, which is quoted as
    // given.
    auto bad = ledger::save_account_tax_line(co.db(), rent, "schedule_c", std::string(" 16c "));
    ASSERT_FALSE(bad);
    EXPECT_EQ(format_app_error(bad.error()), "Validation error: 16c isn't a line of this return");
    auto upper = ledger::save_account_tax_line(co.db(), rent, "SCHEDULE_C", std::string("1"));
    ASSERT_FALSE(upper);
    EXPECT_EQ(format_app_error(upper.error()), "Validation error: Unknown tax form: SCHEDULE_C");
    // Neither refused call touched the line stored before them.
    EXPECT_EQ(stored(rent), "20b");
    // Form and line are valid here, so it is the account id alone that causes the refusal.
    EXPECT_FALSE(ledger::save_account_tax_line(co.db(), 999999, "schedule_c", std::string("1")));

    // Empty text, blanks only and no value at all mean "clear". Each pass stores 21 first, so
    // there is a row to remove.
    for (const std::optional<std::string>& clear : {std::optional<std::string>(""), std::optional<std::string>("   "),
                                                    std::optional<std::string>()}) {
        ASSERT_TRUE(ledger::save_account_tax_line(co.db(), rent, "schedule_c", std::string("21")));
        ASSERT_TRUE(ledger::save_account_tax_line(co.db(), rent, "schedule_c", clear));
        EXPECT_EQ(stored(rent), std::nullopt);
        auto list = ledger::list_tax_line_mappings(co.db(), "schedule_c");
        ASSERT_TRUE(list);
        const auto* m = find(*list, rent);
        // Clearing removes the stored line, not the account: it must still be listed, now without
        // a line.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->line, std::nullopt);
        EXPECT_EQ(m->suggested, "20b");  // the proposal is back
    }
}

TEST_F(TaxLineMappings, ListShowsStoredLinesAndProposalsByNumber) {
    co.exec("INSERT INTO accounts (account_number, name, account_type_id, is_active) VALUES "
            "('6990', 'Retired Advertising', 15, 0), ('1990', 'Not Listed Asset', 1, 1)");
    // The inactive 6990 has to be listed and the active 1990 must not be: the account's category
    // decides, not is_active.
    const std::int64_t retired = co.account("6990");
    ASSERT_TRUE(ledger::save_account_tax_line(co.db(), co.account("4000"), "1120", std::string("1a")));
    auto list = ledger::list_tax_line_mappings(co.db(), "1120");
    ASSERT_TRUE(list);
    // Starts empty, which sorts before every account number, so the first comparison holds.
    std::string previous;
    for (const auto& m : *list) {
        EXPECT_TRUE(m.category == "revenue" || m.category == "expense") << m.account_number;
        // The numbers are compared as text, so the list has to be sorted by their characters, not
        // by numeric value.
        EXPECT_LE(previous, m.account_number);
        previous = m.account_number;
        // A stored line suppresses the proposal, so an account never shows both.
        if (m.line) {
            EXPECT_EQ(m.suggested, std::nullopt) << m.account_number;
        }
    }
    EXPECT_EQ(find(*list, co.account("1990")), nullptr);
    ASSERT_NE(find(*list, retired), nullptr);
    // The proposal comes from the word "Advertising" in the account's name.
    EXPECT_EQ(find(*list, retired)->suggested, "22");
    EXPECT_EQ(find(*list, co.account("4000"))->line, "1a");
    EXPECT_FALSE(ledger::list_tax_line_mappings(co.db(), "1040"));
}

TEST_F(TaxLineMappings, AcceptingStoresEveryProposalOnceAndAllOrNothing) {
    auto first = ledger::apply_tax_line_suggestions(co.db(), "1065");
    ASSERT_TRUE(first);
    // A lower bound is enough here because the exact number depends on the company's chart of
    // accounts. The next line ties the returned count to the rows really stored.
    EXPECT_GT(*first, 3);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM account_tax_lines WHERE form = '1065'"), *first);
    EXPECT_EQ(stored(co.account("6000"), "1065"), "9");
    auto second = ledger::apply_tax_line_suggestions(co.db(), "1065");
    ASSERT_TRUE(second);
    // The first run left no account with an open proposal, so the second finds nothing to store.
    EXPECT_EQ(*second, 0);

    // The third store fails: none of the proposals stays.
    co.exec("CREATE TRIGGER qv_test_third_tax_line BEFORE INSERT ON account_tax_lines "
            "WHEN (SELECT COUNT(*) FROM account_tax_lines WHERE form = '990') >= 2 "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger lets two inserts for the 990 pass and aborts the third, which finds two rows
    // already there.
    auto failed = ledger::apply_tax_line_suggestions(co.db(), "990");
    ASSERT_FALSE(failed);
    // ABORT takes back only the statement that raised it. The two earlier rows disappear only if
    // the whole run shares one transaction, which is what a count of 0 shows.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM account_tax_lines WHERE form = '990'"), 0);
    EXPECT_EQ(failed.error().kind(), AppError::Kind::Database);
}

}  // namespace
}  // namespace qv::test
