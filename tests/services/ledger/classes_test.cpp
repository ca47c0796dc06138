/*
 * Checks the class tree and the list of locations: how rows are listed and searched, which parents
 * a class may have, and what stops a delete. The class tests start from one small tree, whose ids
 * are kept in the fixture, and change it through the store. SQL is used for rows that refer to a
 * class or location and for a loop the store would refuse. Both kinds share one rule: a record in
 * use can't be deleted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/tracking_class.hpp"
#include "services/ledger/classes.hpp"
#include "services/ledger/locations.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::LedgerCompany;

namespace {

// Leaves the id unset, which an insert accepts and an update refuses with "Class ID required"; a
// caller that updates has to fill it in.
models::Class cls(std::string name, std::optional<std::int64_t> parent = std::nullopt,
                  std::optional<std::string> description = std::nullopt, bool active = true) {
    models::Class c;
    c.name = std::move(name);
    c.parent_id = parent;
    c.description = std::move(description);
    c.is_active = active;
    return c;
}

// A -> B -> C, and Admin, Admin 2, Admin > Payroll (described "runs PAY").
struct ClassTreeCompany : LedgerCompany {
    std::int64_t a = 0, b = 0, c = 0, admin = 0, admin2 = 0, payroll = 0;
    // Parents go in before their children, because an insert naming an unknown parent is refused.
    ClassTreeCompany() {
        a = *ledger::insert_class(db(), cls("A"));
        b = *ledger::insert_class(db(), cls("B", a));
        c = *ledger::insert_class(db(), cls("C", b));
        admin = *ledger::insert_class(db(), cls("Admin"));
        admin2 = *ledger::insert_class(db(), cls("Admin 2", std::nullopt, "runs PAY"));
        payroll = *ledger::insert_class(db(), cls("Payroll", admin));
    }
    // Writes each row as full name and depth, such as "A > B/1", so one comparison covers the
    // order, the path and the level.
    std::vector<std::string> listed(const models::ClassFilter& f = {}) {
        std::vector<std::string> out;
        auto list = ledger::list_classes(db(), f);
        EXPECT_TRUE(list) << list.error().message();
        if (list)
            for (const auto& e : *list) out.push_back(e.full_name + "/" + std::to_string(e.depth));
        return out;
    }
    // Sends a whole record with no description and the active flag set, and gives back "ok" or the
    // full error text.
    std::string update(std::int64_t id, const std::string& name, std::optional<std::int64_t> parent) {
        auto c2 = cls(name, parent);
        c2.id = id;
        auto r = ledger::update_class_row(db(), c2);
        return r ? "ok" : format_app_error(r.error());
    }
};

}  // namespace

TEST(Classes, ListsByFullNameBytesWithDepths) {
    ClassTreeCompany co;
    // Names are compared byte by byte over the full path: "Admin 2" comes before "Admin > Payroll"
    // because "2" has a lower code than ">", and "A > B" before "Admin" because a space comes
    // before "d". The depth is the number of classes above.
    EXPECT_EQ(co.listed(), (std::vector<std::string>{"A/0", "A > B/1", "A > B > C/2", "Admin/0", "Admin 2/0",
                                                     "Admin > Payroll/1"}));
    auto list = *ledger::list_classes(co.db(), {});
    EXPECT_FALSE(list[0].parent_name.has_value());
    // This is the direct parent's own name, not its path "A > B".
    EXPECT_EQ(list[2].parent_name.value_or(""), "B");

    models::ClassFilter pay;
    pay.search = "pay";  // name Payroll, description "runs PAY"
    EXPECT_EQ(co.listed(pay), (std::vector<std::string>{"Admin 2/0", "Admin > Payroll/1"}));
    // No name or description here contains an underscore, yet all six classes match: in this
    // search it works as a wildcard for one character, unlike in the budget search.
    models::ClassFilter any;
    any.search = "_";
    EXPECT_EQ(co.listed(any).size(), 6u);
    // The filter picks the rows but does not shorten the names: C is still listed as "A > B > C"
    // at depth 2, although A and B are left out.
    models::ClassFilter children;
    children.parent_id = co.b;
    EXPECT_EQ(co.listed(children), (std::vector<std::string>{"A > B > C/2"}));
}

TEST(Classes, TreeRulesOnCreateAndUpdate) {
    ClassTreeCompany co;
    auto orphan = ledger::insert_class(co.db(), cls("Orphan", 999));
    ASSERT_FALSE(orphan);
    EXPECT_EQ(format_app_error(orphan.error()), "Validation error: Parent class 999 does not exist");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM classes"), 6);

    struct Case {
        std::int64_t id;
        std::optional<std::int64_t> parent;
        std::string expected;
    };
    // The rows run in order on one tree. A can't go under C, as C lies below B and B below A; C
    // may go straight under A, and that move is what the check after the loop reads back.
    const Case cases[] = {
        {co.b, co.b, "Validation error: Class cannot be its own parent"},
        {co.b, 999, "Validation error: Parent class 999 does not exist"},
        {co.a, co.c, "Validation error: Circular reference detected: cannot set parent to a descendant"},
        {co.c, co.a, "ok"},
        {4242, std::nullopt, "Not found: Class 4242 not found"},  // unknown id: no change made
    };
    for (const auto& k : cases) EXPECT_EQ(co.update(k.id, "Moved", k.parent), k.expected) << k.id;
    EXPECT_EQ(co.scalar_int("SELECT parent_id FROM classes WHERE id = " + std::to_string(co.c)), co.a);
    // The refused update also sent the name "Moved", so the old name shows that nothing of it was
    // saved.
    EXPECT_EQ(co.scalar_text("SELECT name FROM classes WHERE id = " + std::to_string(co.a)), "A");
    models::Class no_id = cls("x");
    EXPECT_EQ(format_app_error(ledger::update_class_row(co.db(), no_id).error()), "Validation error: Class ID required");
}

TEST(Classes, DeleteRefusesChildrenAndUses) {
    ClassTreeCompany co;
    // A child that is no longer active still blocks the delete of its parent.
    co.exec("UPDATE classes SET is_active = 0 WHERE id = " + std::to_string(co.c));
    EXPECT_EQ(format_app_error(ledger::delete_class_row(co.db(), co.b).error()),
              "Validation error: Cannot delete class with child classes. Delete or reassign children first.");

    const auto used = [](const std::string& kinds) {
        return "Validation error: This class is in use by " + kinds + ", so it can't be deleted. Deactivate it instead.";
    };
    // C has no children, so the journal line is the only ground for the refusal that follows.
    co.exec("INSERT INTO journal_entries (entry_number, entry_date) VALUES ('JE-1', '2024-01-01');"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, class_id) "
            "VALUES (1, 1, 5, " + std::to_string(co.c) + ")");
    EXPECT_EQ(format_app_error(ledger::delete_class_row(co.db(), co.c).error()), used("journal entries"));

    // Referenced only by a budget item: said so, not a bare foreign-key failure.
    co.exec("INSERT INTO budgets (name, fiscal_year, start_date, end_date) VALUES ('Ops', 2024, '2024-01-01', '2024-12-31');"
            "INSERT INTO budget_items (budget_id, account_id, class_id, period_start, period_end) "
            "VALUES (1, 1, " + std::to_string(co.admin2) + ", '2024-01-01', '2024-12-31')");
    EXPECT_EQ(format_app_error(ledger::delete_class_row(co.db(), co.admin2).error()), used("budgets"));
    // Three refusals so far, and all six classes are still there.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM classes"), 6);

    // Payroll has no children and no uses; being somebody's child does not stop a delete.
    EXPECT_TRUE(ledger::delete_class_row(co.db(), co.payroll));
    EXPECT_EQ(format_app_error(ledger::delete_class_row(co.db(), 4242).error()), "Not found: Class 4242 not found");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM classes"), 5);
    EXPECT_EQ(format_app_error(ledger::load_class(co.db(), co.payroll).error()),
              "Not found: Class " + std::to_string(co.payroll) + " not found");
}

TEST(Classes, AStoredLoopEndsTheWalks) {
    ClassTreeCompany co;
    // A and B point at each other (written by SQL; the store never does this).
    co.exec("UPDATE classes SET parent_id = " + std::to_string(co.b) + " WHERE id = " + std::to_string(co.a));
    auto list = ledger::list_classes(co.db(), {});
    ASSERT_TRUE(list);
    // The list still returns every class once, those in the loop included.
    EXPECT_EQ(list->size(), 6u);
    // A is not below Admin, but the walk up from A never reaches a top class, so the move is
    // refused as circular instead of hanging.
    EXPECT_EQ(co.update(co.admin, "Admin", co.a),
              "Validation error: Circular reference detected: cannot set parent to a descendant");
}

TEST(Locations, UseRuleSearchAndRetiredFilter) {
    LedgerCompany co;
    auto loc = [&](std::string name, std::optional<std::string> address, bool active) {
        models::Location l;
        l.name = std::move(name);
        l.address = std::move(address);
        l.is_active = active;
        return *ledger::insert_location(co.db(), l);
    };
    const auto depot = loc("depot", std::nullopt, false);
    const auto store = loc("Store", "12 Main Street", true);
    const auto annex = loc("Annex", std::nullopt, false);
    co.exec("INSERT INTO time_entries (entry_date, duration_minutes, location_id) VALUES ('2024-01-02', 30, " +
            std::to_string(store) + ")");
    EXPECT_EQ(format_app_error(ledger::delete_location_row(co.db(), store).error()),
              "Validation error: This location is in use by time entries, so it can't be deleted. Deactivate it "
              "instead.");
    // A location in use can't be deleted but may be retired, which is what the refusal above
    // advises.
    models::Location retired = *ledger::load_location(co.db(), store);
    retired.is_active = false;
    ASSERT_TRUE(ledger::update_location_row(co.db(), retired));
    // Without a filter the inactive locations are listed too, so all three come back.
    EXPECT_EQ(ledger::list_locations(co.db(), {})->size(), 3u);

    models::LocationFilter main_street;
    // No name contains "main"; the hit comes from the address "12 Main Street", with letter case
    // ignored.
    main_street.search = "main";
    auto hits = *ledger::list_locations(co.db(), main_street);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].id, store);

    models::LocationFilter inactive;
    // False here asks for inactive rows only, which differs from leaving the filter unset. Store
    // is among them because it was retired above.
    inactive.is_active = false;
    std::vector<std::string> names;
    const auto retired_list = ledger::list_locations(co.db(), inactive);
    ASSERT_TRUE(retired_list);
    for (const auto& l : *retired_list) names.push_back(l.name);
    // Capital letters sort before small ones, so "depot" comes last although it was inserted
    // first.
    EXPECT_EQ(names, (std::vector<std::string>{"Annex", "Store", "depot"}));

    models::Location no_id;
    EXPECT_EQ(format_app_error(ledger::update_location_row(co.db(), no_id).error()),
              "Validation error: Location ID required");
    // Nothing refers to the depot, so it can be deleted even though it is inactive.
    EXPECT_TRUE(ledger::delete_location_row(co.db(), depot));
    EXPECT_TRUE(annex > 0);
}
