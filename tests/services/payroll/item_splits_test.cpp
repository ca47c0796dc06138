/*
 * Tests dividing a paycheck's hours among classes and accounts, and saving the set of pay-run
 * column keys. The split tests start from a run with one paycheck, save lists of splits against
 * it, and compare the table's contents as one line of text. They also follow the run through
 * approval and processing, since its status decides whether splits may still change and processing
 * fills in what they leave out. The column tests need no run and use a fixture of their own.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "services/payroll/item_splits.hpp"
#include "services/payroll/pay_run_company.hpp"

namespace {

using qv::models::PayrollItemSplit;
using namespace qv::payroll;

class ItemSplits : public qv::test::PayRunCompanyTest {
protected:
    // The employee is hired before the run is created so that the run has a paycheck for her. The
    // item query has no WHERE and relies on that being the only one.
    void SetUp() override {
        ada = hire("Ada", "Lovelace");
        run = create_run(run_args("2026-03-06"));
        item = scalar("SELECT id FROM payroll_items");
        c3 = add_class("Three");
        c5 = add_class("Five");
        acct = account_id("6200");
    }
    // Writes each split as class/account/hours/order, with "-" for NULL, so class 3 with no
    // account and 30 hours in first place reads "3/-/30.00/0". With no rows group_concat gives
    // NULL, which becomes empty text.
    std::string stored() {
        return text("SELECT group_concat(printf('%s/%s/%.2f/%d', IFNULL(class_id, '-'), IFNULL(account_id, '-'), "
                    "hours, sort_order), ' ') FROM (SELECT * FROM payroll_item_splits ORDER BY sort_order, id)")
            .value_or("");
    }
    std::int64_t ada = 0, run = 0, item = 0, c3 = 0, c5 = 0, acct = 0;
};

TEST_F(ItemSplits, SavedInOrderRoundedWithZeroHoursDropped) {
    auto saved = save_item_splits(db(), item, {{c3, std::nullopt, 30}, {c5, acct, 10}});
    ASSERT_TRUE(saved.has_value()) << error_text(saved);
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[0].class_id, std::optional<std::int64_t>(c3));
    EXPECT_EQ((*saved)[1].account_id, std::optional<std::int64_t>(acct));
    const std::string a = std::to_string(acct), three = std::to_string(c3), five = std::to_string(c5);
    EXPECT_EQ(stored(), three + "/-/30.00/0 " + five + "/" + a + "/10.00/1");

    // A save replaces the whole list, so the 30 and 10 hours from before are gone. Zero lines,
    // -0.0 included, are dropped before numbering: the 5-hour split was third in the list but gets
    // order 1.
    ASSERT_TRUE(save_item_splits(db(), item, {{c3, std::nullopt, 2.346}, {c5, std::nullopt, 0}, {c5, acct, 5},
                                              {std::nullopt, std::nullopt, -0.0}}));
    EXPECT_EQ(stored(), three + "/-/2.35/0 " + five + "/" + a + "/5.00/1");
    ASSERT_TRUE(save_item_splits(db(), item, {{c3, std::nullopt, 7.456}}));
    // Reads the number itself because stored() prints two decimals and would show 7.46 even for an
    // unrounded 7.456.
    EXPECT_DOUBLE_EQ(list_item_splits(db(), item)->at(0).hours, 7.46);
    ASSERT_TRUE(save_item_splits(db(), item, {}));
    EXPECT_EQ(stored(), "");
}

TEST_F(ItemSplits, RefusalsChangeNothing) {
    ASSERT_TRUE(save_item_splits(db(), item, {{c3, std::nullopt, 8}}));
    const std::string before = stored();
    // NaN is neither below nor above zero, so a bare "less than 0" check would let it through;
    // infinity has to be caught separately as well.
    const double bad_hours[] = {-1, std::numeric_limits<double>::infinity(), std::nan("")};
    // The bad split follows a good one, so a save that wrote as it went would leave class 5 behind
    // and fail the comparison with "before".
    for (double h : bad_hours)
        EXPECT_EQ(error_text(save_item_splits(db(), item, {{c5, std::nullopt, 4}, {c3, std::nullopt, h}})),
                  "Validation error: Hours on a split can't be negative.")
            << h;
    EXPECT_EQ(error_text(save_item_splits(db(), 9999, {{c3, std::nullopt, 1}})),
              "Not found: That paycheck isn't on a pay run.");
    // Listing an unknown paycheck gives an empty list, while saving to one is an error.
    EXPECT_TRUE(list_item_splits(db(), 9999)->empty());
    EXPECT_EQ(error_text(save_item_splits(db(), item, {{c3, std::nullopt, 2}, {424242, std::nullopt, 1}})),
              "Not found: Class 424242 not found");
    EXPECT_EQ(error_text(save_item_splits(db(), item, {{c3, 515151, 2}})), "Not found: Account 515151 not found");
    EXPECT_EQ(stored(), before);

    ASSERT_TRUE(approve_pay_run(db(), run));
    // Approval doesn't lock the splits; they can be changed until the run is processed.
    EXPECT_TRUE(save_item_splits(db(), item, {{c5, std::nullopt, 3}}));
    for (const char* status : {"processed", "void"}) {
        // Sets the status directly, so the refusal is tested on the status alone, with no checks
        // actually posted.
        company.exec(std::string("UPDATE pay_runs SET status = '") + status + "'");
        EXPECT_EQ(error_text(save_item_splits(db(), item, {{c3, std::nullopt, 1}})),
                  "Business rule violation: This pay run has been processed: its checks have posted where they "
                  "were charged.")
            << status;
    }
}

TEST_F(ItemSplits, ProcessingCompletesSplits) {
    const auto bob = hire("Bob", "Babbage");
    // The run from SetUp was made before the second hire. It is replaced by one that covers both
    // employees, so the fixture's run and item ids must not be used from here on.
    company.exec("DELETE FROM pay_runs");
    const auto wage_account = account_id("6300");
    company.exec("UPDATE employees SET wage_account_id = " + std::to_string(wage_account) + ", class_id = " +
                 std::to_string(c5));
    const auto second = create_run(run_args("2026-03-06"));
    const auto ada_item = scalar("SELECT id FROM payroll_items WHERE employee_id = " + std::to_string(ada));
    ASSERT_TRUE(save_item_splits(db(), ada_item, {{c3, std::nullopt, 30}, {c3, acct, 10}}));
    ASSERT_TRUE(approve_pay_run(db(), second));
    ASSERT_TRUE(process_pay_run(db(), second));
    const std::string w = std::to_string(wage_account);
    // The split saved without an account takes the employee's wage account; the one that named an
    // account keeps it.
    EXPECT_EQ(text("SELECT group_concat(IFNULL(account_id, '-'), ',') FROM (SELECT account_id FROM "
                   "payroll_item_splits WHERE payroll_item_id = " + std::to_string(ada_item) +
                   " ORDER BY sort_order)"),
              std::optional<std::string>(w + "," + std::to_string(acct)));
    // A paycheck with no splits gets one at processing, with the employee's own class and wage
    // account and all 40 hours.
    EXPECT_EQ(text("SELECT printf('%d/%d/%.2f/%d', s.class_id, s.account_id, s.hours, s.sort_order) FROM payroll_item_splits "
                   "s JOIN payroll_items i ON i.id = s.payroll_item_id WHERE i.employee_id = " + std::to_string(bob)),
              std::optional<std::string>(std::to_string(c5) + "/" + w + "/40.00/0"));
}

class PayRunColumns : public qv::test::PayRunCompanyTest {};

TEST_F(PayRunColumns, SavedSetAnsweredByKey) {
    EXPECT_TRUE(get_pay_run_columns(db())->empty());
    // Repeated keys collapse to one and the answer comes back in alphabetical order, not the order
    // sent. Each save replaces the last, so an empty list clears the set.
    const struct {
        std::vector<std::string> keys;
        std::vector<std::string> answer;
    } cases[] = {
        {{"tips", "bonus", "tips"}, {"bonus", "tips"}},
        {{"vacation", "overtime"}, {"overtime", "vacation"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        auto saved = save_pay_run_columns(db(), c.keys);
        ASSERT_TRUE(saved.has_value()) << error_text(saved);
        EXPECT_EQ(*saved, c.answer);
    }
    ASSERT_TRUE(save_pay_run_columns(db(), {"repay", "cash_tips"}));
    // Keys must match exactly, capitals included. The valid "bonus" sent alongside must not be
    // saved either, which the check after the loop confirms.
    for (const char* bad : {"Tips", "salary"})
        EXPECT_EQ(error_text(save_pay_run_columns(db(), {"bonus", bad})),
                  std::string("Validation error: There's no pay-run column called \"") + bad + "\".");
    EXPECT_EQ(*get_pay_run_columns(db()), (std::vector<std::string>{"cash_tips", "repay"}));
    // A key that is no longer a known column can still sit in the table; reading leaves it out
    // instead of failing.
    company.exec("INSERT INTO pay_run_hidden_columns (column_key) VALUES ('retired')");
    EXPECT_EQ(*get_pay_run_columns(db()), (std::vector<std::string>{"cash_tips", "repay"}));
}

}  // namespace
