// The nonprofit chart: everything on a fresh company and nothing the second
// time, what a user already made stops an addition, a hide the account rules
// refuse is left alone while the rest happens, and the command's reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/ledger/nonprofit_chart.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

// Shows that the chart can be applied again without harm: the first run reports every change it
// makes, and the second, on the same database, reports none.
TEST(NonprofitChart, AFreshCompanyChangesOnceAndTheSecondRunFindsItDone) {
    LedgerCompany co;
    auto first = ledger::run_nonprofit_chart(co.db());
    ASSERT_TRUE(first) << first.error().message();
    // These three counts explain the audit total checked below: 6 renames, 6 hides and 5 added
    // accounts.
    EXPECT_EQ(first->renamed.size(), 6u);
    EXPECT_EQ(first->hidden.size(), 6u);
    EXPECT_NE(std::find(first->hidden.begin(), first->hidden.end(), "3100 Owner Draws"), first->hidden.end());
    EXPECT_EQ(first->added,
              (std::vector<std::string>{"3300 Net Assets With Donor Restrictions", "4400 Grants",
                                        "4500 Fundraising Events", "4600 In-Kind Contributions",
                                        "4700 Membership Dues"}));
    EXPECT_EQ(first->classes_added,
              (std::vector<std::string>{"Program Services", "Management & General", "Fundraising"}));
    EXPECT_TRUE(first->left_alone.empty());
    // The renamed accounts are looked up by system_role, because the name is what the run changes
    // while the role stays.
    EXPECT_EQ(co.scalar_text("SELECT name FROM accounts WHERE system_role = 'sales_revenue'"), "Contributions");
    EXPECT_EQ(co.scalar_text("SELECT name FROM accounts WHERE system_role = 'opening_balance_equity'"),
              "Opening Balance Net Assets");
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE system_role = 'inventory_asset'"), 0);
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE name = 'Owner Draws'"), 0);
    // One audit row for each account change: 6 renamed + 6 hidden + 5 added = 17. The three new
    // classes are outside this count, since the query takes only rows whose table_name is
    // accounts.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'accounts'"), 17);

    // Nothing is reset between the runs, so this one must recognise its own renames, hides and
    // additions as already done.
    auto second = ledger::run_nonprofit_chart(co.db());
    ASSERT_TRUE(second);
    // Comparing the whole JSON covers all five lists at once and also fixes their names and order
    // in the reply.
    EXPECT_EQ(json::write(*second), R"({"renamed":[],"hidden":[],"added":[],"classes_added":[],"left_alone":[]})");
}

TEST(NonprofitChart, WhatTheUserMadeStaysAndARefusedHideIsLeftAlone) {
    LedgerCompany co;
    // Each row blocks an addition in its own way. 4400 takes the number under another name, so
    // Grants isn't added; 4999 is a free number, but its name matches Membership Dues, so 4700
    // isn't added.
    co.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4400', 'Our grants', 12), "
            "('4999', 'Membership Dues', 12)");
    // Written in lower case on purpose: the class still counts as present, so Program Services
    // must be missing from classes_added.
    co.exec("INSERT INTO classes (name) VALUES ('program services')");
    // An account in use can't be hidden: a posted line on inventory.
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, description) VALUES ('JE-T', '2026-01-05', 't')");
    // MAX(id) picks the entry inserted just above. The entry has no credit side, which doesn't
    // matter here: a line on the account is enough to make the hide refused.
    co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
            "((SELECT MAX(id) FROM journal_entries), (SELECT id FROM accounts WHERE system_role = 'inventory_asset'), "
            "10, 0)");
    auto r = ledger::run_nonprofit_chart(co.db());
    ASSERT_TRUE(r) << r.error().message();
    // Of the five additions on a fresh company, the two blocked by the user's accounts drop out
    // and three remain, in the same order.
    EXPECT_EQ(r->added, (std::vector<std::string>{"3300 Net Assets With Donor Restrictions", "4500 Fundraising Events",
                                                  "4600 In-Kind Contributions"}));
    EXPECT_EQ(r->classes_added, (std::vector<std::string>{"Management & General", "Fundraising"}));
    ASSERT_EQ(r->left_alone.size(), 1u);
    // The six hides of a fresh company split into five done and one left alone, so a refusal
    // doesn't stop the others.
    EXPECT_EQ(r->hidden.size(), 5u);
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE system_role = 'inventory_asset'"), 1);
    EXPECT_EQ(co.scalar_text("SELECT name FROM accounts WHERE account_number = '4400'"), "Our grants");
}

// A nonprofit has no owner drawing money: the drawing account goes from the
// lists, unless something was posted to it, and then it stays with its lines.
TEST(NonprofitChart, OwnerDrawsIsHiddenOnlyWhileUnused) {
    struct Case {
        const char* name;
        bool posted;
        int active_after;
        const char* list;  // where "3100 Owner Draws" is reported
    };
    // Each case builds its own company, because a run changes the chart and would spoil the next
    // case.
    for (const Case& k : {Case{"unused", false, 0, "hidden"}, Case{"posted to", true, 1, "left_alone"}}) {
        LedgerCompany co;
        if (k.posted) {
            co.exec("INSERT INTO journal_entries (entry_number, entry_date, description) VALUES ('JE-D', '2026-02-01', "
                    "'draw')");
            co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
                    "VALUES ((SELECT MAX(id) FROM journal_entries), (SELECT id FROM accounts WHERE name = "
                    "'Owner Draws'), 40, 0)");
        }
        auto r = ledger::run_nonprofit_chart(co.db());
        ASSERT_TRUE(r) << k.name << ": " << r.error().message();
        const auto& hidden = r->hidden;
        const auto& left = r->left_alone;
        // where is the list that must name the account and other the one that must not, so an
        // account reported in both lists fails as well.
        const auto& where = std::string(k.list) == "hidden" ? hidden : left;
        const auto& other = std::string(k.list) == "hidden" ? left : hidden;
        EXPECT_NE(std::find(where.begin(), where.end(), "3100 Owner Draws"), where.end()) << k.name;
        EXPECT_EQ(std::find(other.begin(), other.end(), "3100 Owner Draws"), other.end()) << k.name;
        EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE name = 'Owner Draws'"), k.active_after)
            << k.name;
        // The run itself neither posts nor deletes lines: one stays where one was inserted,
        // otherwise there are none.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), k.posted ? 1 : 0) << k.name;
    }
}

TEST(NonprofitChart, TheCommandAnswersTheReport) {
    LedgerCompany co;
    lib::AppState state;
    // The command works on the database held by the state, so the company's has to be put there
    // before the dispatch.
    state.database = co.shared();
    auto reply = dispatch_and_wait(state, "apply_nonprofit_chart", "{}");
    ASSERT_TRUE(reply.ok) << reply.body;
    // The quote after the bracket matters: an empty list would give [] and fail, so at least one
    // rename must be reported.
    EXPECT_TRUE(reply.body.starts_with(R"({"renamed":[")")) << reply.body;
    EXPECT_NE(reply.body.find("\u2192 Contributions"), std::string::npos) << reply.body;
}

}  // namespace
}  // namespace qv::test
