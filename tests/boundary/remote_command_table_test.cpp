/*
 * Pins the table of commands a remote caller may name, and the decisions made from its rows. The
 * grouped tables and the flat registry are held against each other first, then lookup by name,
 * then the two checks that take a found row: access, from the actor's grants, and the maintenance
 * gate. A command added, moved or given another kind or area has to be matched by the numbers and
 * cases here.
 */
#include "boundary/remote_command_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "boundary/remote_call.hpp"

namespace qv::boundary {
namespace {

// Leaves is_local at its default, so a test that wants a local actor sets it afterwards.
SessionActor grants_actor(AreaSet read, AreaSet write, bool admin = false) {
    SessionActor a;
    a.user_id = 5;
    a.display_name = "Pat";
    a.is_admin = admin;
    a.read_areas = read;
    a.write_areas = write;
    return a;
}

TEST(RemoteCommandTable, HoldsEachOf555NamesOnceInSeventeenTables) {
    const auto groups = remote_command_groups();
    // A fatal check, because the loop below indexes the 17 expected sizes by group.
    ASSERT_EQ(groups.size(), 17u);
    const std::size_t expected[] = {67, 47, 38, 45, 83, 15, 38, 41, 50, 44, 24, 14, 19, 12, 6, 7, 5};
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].rows.size(), expected[i]) << groups[i].title;
        // insert reports false in second when the name is already in the set, so a repeat is
        // caught even across two groups.
        for (const auto& row : groups[i].rows) EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
    }
    EXPECT_EQ(names.size(), 555u);

    const auto& registry = remote_command_registry();
    ASSERT_EQ(registry.size(), 555u);
    std::size_t i = 0;
    for (const auto& g : groups) {
        // i runs on across the groups, so the registry has to be the groups laid end to end.
        for (const auto& row : g.rows) EXPECT_EQ(registry[i++].name, row.name) << "registry keeps list order";
    }
}

// Rows of these two kinds are judged without an area and hold Area::Sales as filler.
// get_audit_log, for one, is listed under Sales, yet a sales grant has no bearing on it.
TEST(RemoteCommandTable, AdministratorAndAnyUserRowsHaveAreaZero) {
    for (const auto& c : remote_command_registry()) {
        if (c.kind == AccessKind::Administrator || c.kind == AccessKind::AnySignedIn) {
            EXPECT_EQ(c.area, Area::Sales) << c.name;
        }
        EXPECT_LE(static_cast<unsigned>(c.area), 4u) << c.name;
    }
    struct Spot {
        const char* name;
        AccessKind kind;
        Area area;
    };
    // The kind can't be told from the name alone: render_register_checks_pdf sounds like a read
    // but needs the change grant for banking.
    const Spot spots[] = {
        {"list_customers", AccessKind::Read, Area::Sales},
        {"save_1099_settings", AccessKind::Write, Area::Purchasing},
        {"render_register_checks_pdf", AccessKind::Write, Area::Banking},
        {"get_payroll_summary", AccessKind::Read, Area::Payroll},
        {"create_class", AccessKind::Write, Area::Books},
        {"get_audit_log", AccessKind::Administrator, Area::Sales},
        {"get_company_settings", AccessKind::AnySignedIn, Area::Sales},
        {"get_company_settings_version", AccessKind::AnySignedIn, Area::Sales},
        {"leave_maintenance", AccessKind::Administrator, Area::Sales},
        {"describe", AccessKind::AnySignedIn, Area::Sales},
    };
    for (const Spot& s : spots) {
        const RemoteCommand* c = find_remote_command(s.name);
        ASSERT_NE(c, nullptr) << s.name;
        EXPECT_EQ(c->kind, s.kind) << s.name;
        EXPECT_EQ(c->area, s.area) << s.name;
    }
}

TEST(RemoteCommandTable, LookupIsExactAndWhole) {
    EXPECT_NE(find_remote_command("list_customers"), nullptr);
    for (const char* name : {"List_customers", "LIST_CUSTOMERS", "list_customers ", " list_customers", "list_customer", "",
                             "remote_invoke"}) {
        EXPECT_EQ(find_remote_command(name), nullptr) << '"' << name << '"';
    }
    // The length 15 takes in the 14 characters of the name and the zero byte after them. Without
    // it the view would end at the zero byte and the lookup would succeed.
    EXPECT_EQ(find_remote_command(std::string_view("list_customers\0", 15)), nullptr);
}

TEST(RemoteCommandTable, AccessByKindAndArea) {
    const SessionActor nobody = grants_actor(kNoAreas, kNoAreas);
    const SessionActor admin = grants_actor(kAllAreas, kAllAreas, true);
    const SessionActor buyer = grants_actor(area_bit(Area::Purchasing), kNoAreas);
    SessionActor local = nobody;
    // Being local is enough by itself: this actor has no grants and is not an administrator, yet
    // passes each row below.
    local.is_local = true;
    for (const auto& c : remote_command_registry()) {
        const bool any = c.kind == AccessKind::AnySignedIn;
        // The check returns a refusal or nothing, so no value means allowed. With no grants, only
        // the AnySignedIn rows are open.
        EXPECT_EQ(!check_command_access(nobody, c).has_value(), any) << c.name;
        EXPECT_FALSE(check_command_access(admin, c)) << c.name;
        EXPECT_FALSE(check_command_access(local, c)) << c.name;
    }
    auto refused = check_command_access(buyer, *find_remote_command("create_bill"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, "not_permitted");
    // The wording tells two refusals apart: the buyer may read purchasing and is told so, while
    // for payroll, which the buyer can't read, the answer is no access.
    EXPECT_EQ(refused->message, "You can look at purchasing, but not change it.");
    EXPECT_FALSE(check_command_access(buyer, *find_remote_command("list_bills")));
    refused = check_command_access(buyer, *find_remote_command("list_pay_runs"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "You don't have access to payroll.");
    // A change in an area the user may not even look at is refused as such.
    refused = check_command_access(buyer, *find_remote_command("create_pay_run"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "You don't have access to payroll.");
    refused = check_command_access(buyer, *find_remote_command("create_user"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Only an administrator can do that.");
}

// Plain reads pass and changes are held back. leave_maintenance passes although it is an
// administrator's command like create_user, since gating it would block the way out of
// maintenance. A lease can likewise be released but not acquired or renewed.
TEST(RemoteCommandTable, MaintenanceGateByKind) {
    struct Case {
        const char* name;
        bool gated;
    };
    const Case cases[] = {
        {"list_customers", false}, {"create_customer", true}, {"create_user", true},
        {"leave_maintenance", false}, {"enter_maintenance", true}, {"acquire_lease", true},
        {"renew_lease", true},     {"release_lease", false},  {"catch_up", false},
        {"describe", false},       {"get_classes", false},
        {"run_custom_report", false}, {"save_custom_report", true}, {"set_report_dashboard", true},
    };
    for (const Case& c : cases) EXPECT_EQ(maintenance_gate_applies(*find_remote_command(c.name)), c.gated) << c.name;
}

}  // namespace
}  // namespace qv::boundary
