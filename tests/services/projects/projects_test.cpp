/*
 * Checks how projects are stored, listed, deleted and staffed, using a company database supplied
 * by the ProjectsCompanyTest fixture. Each test plants rows through fixture helpers or raw SQL,
 * calls the projects functions on db(), and compares the returned models, the error texts or the
 * audit rows. The listing helpers turn a whole result into one comma-joined string, so a single
 * comparison covers both which rows came back and their order. Tests build state as they go, so
 * later expectations depend on the rows and deletions before them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/projects/projects.hpp"
#include "support/projects_company.hpp"

namespace {

using qv::test::ProjectsCompanyTest;
namespace projects = qv::projects;

class ProjectStore : public ProjectsCompanyTest {
protected:
    // A refused query is recorded as a test failure and comes back as an empty list, so a caller
    // expecting no rows still fails.
    std::vector<qv::models::Project> listed(const qv::models::ProjectFilter& f = {}) {
        auto r = projects::list_projects(db(), f);
        EXPECT_TRUE(r.has_value()) << (r ? "" : qv::format_app_error(r.error()));
        return r.value_or(std::vector<qv::models::Project>{});
    }
    // Names keep the order of the query, and no rows gives an empty string.
    std::string names(const qv::models::ProjectFilter& f) {
        std::string out;
        for (const auto& p : listed(f)) out += (out.empty() ? "" : ",") + p.name;
        return out;
    }
};

TEST_F(ProjectStore, TotalsAndCustomerNamesComeFromTheJoinedRows) {
    struct Case {
        const char* label;
        std::optional<double> project_rate;
        bool with_entries;
        std::optional<double> hours;
        std::optional<double> amount;
    };
    // Worked through: 90 minutes at the entry's own 40 is 60, and 30 minutes without a rate takes
    // the project's 50, which adds 25 and makes 85. Without a project rate the second entry adds
    // nothing, yet its half hour still counts towards the 2.0 hours.
    const Case cases[] = {
        {"project rate fills the entry without one", 50.0, true, 2.0, 85.0},
        {"no project rate: that entry is worth 0", std::nullopt, true, 2.0, 60.0},
        {"no entries: no totals", 50.0, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto id = project(c.label, c.project_rate);
        if (c.with_entries) {
            entry(id, 90, 40.0);
            entry(id, 30, std::nullopt, "2026-03-03", std::nullopt, 0);  // not billable: still counted
        }
        // A project without entries must report missing totals, not zeros, which is why the
        // expected values are optionals.
        auto p = projects::load_project(db(), id);
        ASSERT_TRUE(p) << c.label;
        EXPECT_EQ(p->total_hours, c.hours) << c.label;
        EXPECT_EQ(p->total_amount, c.amount) << c.label;
    }

    struct Named {
        std::optional<std::string> company_name, first, last;
        std::optional<std::string> shown;
    };
    // The company name is trimmed and wins when anything is left of it. A blank one falls back to
    // first and last name, a missing first name leaves no stray space, and three empty parts give
    // no name at all.
    const Named named[] = {
        {"  Acme Ltd ", "Ann", "Lee", "Acme Ltd"},
        {"  ", "Ann", "Lee", "Ann Lee"},
        {std::nullopt, std::nullopt, "Lee", "Lee"},
        {"", "", "", std::nullopt},
    };
    for (const Named& n : named) {
        const auto id = project("named", std::nullopt, customer(n.company_name, n.first, n.last));
        auto p = projects::load_project(db(), id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->customer_name, n.shown) << n.last.value_or("-");
    }
    // message() is the bare text; format_app_error puts the kind of error in front, as in "Not
    // found: Employee 999 not found".
    EXPECT_EQ(projects::load_project(db(), 999).error().message(), "Project 999 not found");
}

TEST_F(ProjectStore, FiltersSortingAndPaging) {
    const auto c3 = customer("Three");
    project("Zeta", std::nullopt, c3, "on_hold");
    project("alpha", std::nullopt, c3, "active");
    project("Mid", std::nullopt, std::nullopt, "on_hold");
    project("Odd", std::nullopt, std::nullopt, "Active");
    company.exec("UPDATE projects SET description = 'Roof 50% done' WHERE name = 'Mid'");

    EXPECT_EQ(names({}), "Mid,Odd,Zeta,alpha");  // bytes: upper case first
    qv::models::ProjectFilter f;
    f.customer_id = c3;
    f.status = "on_hold";  // the customer's value in ?1 and the status in ?2
    EXPECT_EQ(names(f), "Zeta");
    // The filter is reset so that the customer from the query above does not linger. A status that
    // no project has gives an empty list, not an error.
    f = {};
    f.status = "archived";
    EXPECT_EQ(names(f), "");
    f = {};
    // Search ignores case: "ZE" finds "Zeta".
    f.search = "ZE";
    EXPECT_EQ(names(f), "Zeta");
    f.search = "50%";  // % is a literal character, in name or description
    EXPECT_EQ(names(f), "Mid");
    // In a LIKE pattern a bare underscore matches any one character and would return every
    // project, so the empty result shows that it is taken literally.
    f.search = "_";
    EXPECT_EQ(names(f), "");
    EXPECT_EQ(listed()[1].status, qv::models::ProjectStatus::Active);  // stored "Active"

    // By name the order is now Mid, Odd, P001 to P116, Zeta, alpha. P-number i sits in row i + 2,
    // so row 101 is P099, and page 3 holds P099 to P116 plus the last two names, 20 rows.
    company.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 116) "
                 "INSERT INTO projects (name) SELECT printf('P%03d', i) FROM n");  // 120 in all
    f = {};
    f.page = 3;  // 50 a page: rows 101-120
    auto third = listed(f);
    ASSERT_EQ(third.size(), 20u);
    EXPECT_EQ(third.front().name, "P099");
    f = {};
    // A page size of 0 is raised to one row; it means neither "none" nor "no limit".
    f.per_page = 0;
    EXPECT_EQ(listed(f).size(), 1u);
}

TEST_F(ProjectStore, DeleteGuardCountsEveryHistoryAndCascadesAssignments) {
    const auto ada = employee("Ada", "Lovelace");
    const auto timed = project("Timed");
    // A timer that is still running is enough to count as history, even though no time entry
    // exists yet.
    company.exec("INSERT INTO active_timers (project_id, started_at) VALUES (" + std::to_string(timed) +
                 ", '2026-03-01 10:00:00')");
    EXPECT_EQ(projects::delete_project(db(), timed).error(),
              "Validation error: Cannot delete project with existing time, mileage, payroll, or bill history. "
              "Deactivate it instead.");
    EXPECT_EQ(audit_rows(), "");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects WHERE id = " + std::to_string(timed)), 1);

    const auto plain = project("Plain");
    qv::models::ProjectEmployee a;
    a.project_id = plain;
    a.employee_id = ada;
    // An assignment does not block the delete; its row goes away with the project. The audit log
    // then holds the delete alone, so assigning wrote no row there.
    ASSERT_TRUE(projects::assign_project_employee(db(), a));
    ASSERT_TRUE(projects::delete_project(db(), plain));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_employees"), 0);
    EXPECT_EQ(audit_rows(), "projects " + std::to_string(plain) + R"( DELETE {"name":"Plain"} -)");

    const auto billed = project("Billed");
    const auto cust = customer("Acme");
    company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, project_id) VALUES "
                 "('INV-1', " + std::to_string(cust) + ", '2026-03-01', '2026-03-31', " + std::to_string(billed) +
                 ")");
    // Documents that refer to the project are refused with a text of their own, separate from the
    // history check above. The one audit row counted afterwards is from deleting "Plain".
    EXPECT_EQ(projects::delete_project(db(), billed).error(),
              "Validation error: Cannot delete project that invoices or sales orders refer to. Deactivate it instead.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log"), 1);  // rolled back with the delete
}

TEST_F(ProjectStore, AssignmentsKeepOneRowPerPair) {
    const auto ada = employee("Ada", "Lovelace");
    const auto bob = employee("Bob", "Adams");
    const auto site = project("Site");
    qv::models::ProjectEmployee a;
    a.project_id = site;
    a.employee_id = ada;
    a.hourly_rate = 30;
    auto first = projects::assign_project_employee(db(), a);
    ASSERT_TRUE(first);
    // A known old timestamp is planted so that the check after reassigning can tell a kept
    // assigned_at from a fresh one.
    company.exec("UPDATE project_employees SET assigned_at = '2026-01-01 08:00:00'");
    ASSERT_TRUE(projects::unassign_project_employee(db(), site, ada));
    EXPECT_TRUE(projects::list_project_employees(db(), site)->empty());
    ASSERT_TRUE(projects::unassign_project_employee(db(), site, bob));  // never assigned: nothing happens

    a.hourly_rate = 45;
    a.is_active = false;  // ignored: an assignment is always active
    auto again = projects::assign_project_employee(db(), a);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);  // the pair's own row, not the last insert elsewhere
    auto team = projects::list_project_employees(db(), site);
    ASSERT_TRUE(team);
    ASSERT_EQ(team->size(), 1u);
    EXPECT_TRUE((*team)[0].is_active);
    EXPECT_EQ((*team)[0].hourly_rate, 45.0);
    EXPECT_EQ((*team)[0].assigned_at, "2026-01-01 08:00:00");
    EXPECT_EQ((*team)[0].employee_name, "Ada Lovelace");
    EXPECT_EQ((*team)[0].project_name, "Site");

    // Assigning again replaces the rate even when the new one is missing: 45 is cleared, not kept.
    a.hourly_rate = std::nullopt;
    ASSERT_TRUE(projects::assign_project_employee(db(), a));
    EXPECT_EQ(projects::list_project_employees(db(), site)->at(0).hourly_rate, std::nullopt);

    // An employee's list: active assignments on active projects only, by name.
    for (const char* status : {"on_hold", "completed", "cancelled", "active"}) {
        qv::models::ProjectEmployee b;
        b.project_id = project(std::string("B ") + status, std::nullopt, std::nullopt, status);
        b.employee_id = bob;
        ASSERT_TRUE(projects::assign_project_employee(db(), b));
    }
    qv::models::ProjectEmployee dropped;
    // The name sorts before "B active", so an ended assignment that leaked into the list would
    // show up as its first row.
    dropped.project_id = project("A dropped");
    dropped.employee_id = bob;
    ASSERT_TRUE(projects::assign_project_employee(db(), dropped));
    ASSERT_TRUE(projects::unassign_project_employee(db(), dropped.project_id, bob));
    auto mine = projects::list_employee_projects(db(), bob);
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ((*mine)[0].project_name, "B active");

    // The project id in this assignment is still valid, so the refusal can only concern the
    // employee.
    a.employee_id = 999;
    EXPECT_EQ(qv::format_app_error(projects::assign_project_employee(db(), a).error()),
              "Not found: Employee 999 not found");
}

}  // namespace
