/*
 * Checks the validation, filtering, paging, auditing and invoicing of time entries against the
 * fixture's company database. Entries are either planted directly with the fixture's entry helper
 * or sent through the create, update and delete functions, and are then read back through the
 * list, load and totals calls. Several expectations name literal ids, which relies on a new
 * database numbering rows from 1 in the order they are inserted. The last test runs the longest
 * path, from a time entry through the create_invoice command to the journal lines of an income
 * account.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/projects/project_checks.hpp"
#include "services/projects/time_entries.hpp"
#include "support/projects_company.hpp"

namespace {

using qv::test::ProjectsCompanyTest;
namespace projects = qv::projects;

class TimeEntryStore : public ProjectsCompanyTest {
protected:
    // Builds an entry in memory only: nothing is saved, and it has no id until create_time_entry
    // returns one.
    static qv::models::TimeEntry typed(std::string date, int minutes) {
        qv::models::TimeEntry e;
        e.entry_date = std::move(date);
        e.duration_minutes = minutes;
        return e;
    }
    // A failed query is recorded as a test failure and then yields default totals, so the caller
    // can go on comparing.
    qv::models::TimeEntryTotals totals(const qv::models::TimeEntryFilter& f) {
        auto r = projects::time_entry_totals(db(), f);
        EXPECT_TRUE(r.has_value());
        return r.value_or(qv::models::TimeEntryTotals{});
    }
    // Ids are returned in list order, so comparing the vectors checks sorting as well as
    // filtering. Dereferencing e.id relies on listed rows carrying an id.
    std::vector<std::int64_t> ids(const qv::models::TimeEntryFilter& f) {
        std::vector<std::int64_t> out;
        auto r = projects::list_time_entries(db(), f);
        EXPECT_TRUE(r.has_value()) << (r ? "" : qv::format_app_error(r.error()));
        if (r)
            for (const auto& e : *r) out.push_back(*e.id);
        return out;
    }
};

TEST_F(TimeEntryStore, ChecksGiveTheirReadyTexts) {
    struct Case {
        const char* date;
        int minutes;
        std::optional<double> rate;
        // Empty means that the entry is accepted.
        std::optional<std::string> refusal;
    };
    // Zero minutes and a zero rate pass, so both limits include 0. Slashes get the format text,
    // while "2026-2-5" has its dashes and is refused as an invalid date. 1899-12-31 exists in the
    // calendar but is still refused. With both minutes and rate negative, the minutes are
    // reported, and that text has no "Validation error:" prefix.
    const Case cases[] = {
        {"2026-03-02", 0, std::nullopt, std::nullopt},
        {"2026-03-02", 30, 0.0, std::nullopt},
        {"", 30, std::nullopt, "Validation error: Entry date cannot be empty"},
        {"2026/03/02", 30, std::nullopt, "Validation error: Entry date must be in YYYY-MM-DD format"},
        {"1899-12-31", 30, std::nullopt, "Validation error: Entry date must be a valid date in YYYY-MM-DD format"},
        {"2026-02-30", 30, std::nullopt, "Validation error: Entry date must be a valid date in YYYY-MM-DD format"},
        {"2026-2-5", 30, std::nullopt, "Validation error: Entry date must be a valid date in YYYY-MM-DD format"},
        {"2026-03-02", -1, -5.0, "Duration minutes must be non-negative"},
        {"2026-03-02", 30, -0.01, "Validation error: Hourly rate cannot be negative"},
    };
    for (const Case& c : cases) {
        auto e = typed(c.date, c.minutes);
        e.hourly_rate = c.rate;
        EXPECT_EQ(projects::validate_time_entry(e), c.refusal) << c.date << " " << c.minutes;
    }

    qv::models::Project p;
    // A name made only of spaces counts as empty.
    p.name = " ";
    EXPECT_EQ(projects::validate_project(p), "Validation error: Project name cannot be empty");
    p.name = "Roof";
    p.start_date = "  ";  // blank: not checked
    // The blank start date passes, so the refusal names the end date.
    p.end_date = "2026-2-5";
    EXPECT_EQ(projects::validate_project(p), "Validation error: End date must be a valid date in YYYY-MM-DD format");
    p.end_date = std::nullopt;
    p.budget_amount = -1;
    EXPECT_EQ(projects::validate_project(p), "Validation error: Budget amount cannot be negative");

    // The filter's own dates are checked too: month 13 returns an error instead of an empty list.
    qv::models::TimeEntryFilter f;
    f.date_to = "2026-13-01";
    EXPECT_EQ(qv::format_app_error(projects::list_time_entries(db(), f).error()),
              "Validation error: Date to must be a valid date in YYYY-MM-DD format");
}

TEST_F(TimeEntryStore, TotalsAndListShareTheFilter) {
    // With no entries the totals are zeros, unlike the totals on a project, which are then
    // missing.
    EXPECT_EQ(totals({}).count, 0);
    EXPECT_EQ(totals({}).total_minutes, 0);
    EXPECT_EQ(totals({}).total_amount, 0.0);

    const auto ada = employee("Ada", "Lovelace");
    const auto roof = project("Roof", 99.0);  // the rate of an entry without its own
    // These three rows get ids 1, 2 and 3, which the expectations below use directly. The third
    // has neither project nor employee.
    entry(roof, 90, 40.0, "2026-03-02", ada);
    entry(roof, 30, std::nullopt, "2026-03-03", ada, 0);
    entry(std::nullopt, 15, 10.0, "2026-03-03");
    qv::models::TimeEntryFilter f;
    f.project_id = roof;
    const auto t = totals(f);
    // The second entry is not billable, yet it is part of the count, the minutes and the amount.
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.total_minutes, 120);
    EXPECT_EQ(t.total_amount, 60.0 + 49.5);  // 1.5 h at 40, 0.5 h at the project's 99

    // Setting is_billable to false selects the entries that are not billable; leaving it unset, as
    // above, selects both kinds.
    f = {};
    f.is_billable = false;
    EXPECT_EQ(ids(f), std::vector<std::int64_t>{2});
    f = {};
    // Both ends of the date range are included, so the same day in both fields selects that day.
    f.date_from = "2026-03-03";
    f.date_to = "2026-03-03";
    EXPECT_EQ(ids(f), (std::vector<std::int64_t>{3, 2}));  // same day: higher id first
    f.employee_id = ada;
    EXPECT_EQ(ids(f), std::vector<std::int64_t>{2});
    // Page 2 lies past the single matching row, but the total still counts it.
    f.page = 2;  // the totals ignore paging
    EXPECT_EQ(totals(f).count, 1);

    // The names come from the joined rows. Roof has no customer, so the customer name is missing,
    // not empty.
    auto listed = projects::load_time_entry(db(), 1);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->project_name, "Roof");
    EXPECT_EQ(listed->employee_name, "Ada Lovelace");
    EXPECT_EQ(listed->customer_name, std::nullopt);
    EXPECT_EQ(qv::format_app_error(projects::load_time_entry(db(), 77).error()), "Not found: Time entry 77 not found");
}

TEST_F(TimeEntryStore, PagesRunNewestFirst) {
    // Entry i is dated i days after 2026-01-01, so a higher id is also a later date and newest
    // first means 40 down to 1.
    company.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                 "INSERT INTO time_entries (entry_date, duration_minutes) "
                 "SELECT date('2026-01-01', '+' || i || ' days'), i FROM n");
    qv::models::TimeEntryFilter f;
    // Without paging fields all 40 rows fit on the default page.
    EXPECT_EQ(ids(f).size(), 40u);
    f.page = 3;
    f.per_page = 10;
    const auto page = ids(f);
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page.front(), 20);  // rows 21-30 of 40..1
    EXPECT_EQ(page.back(), 11);
    f.page = std::nullopt;
    // A page size of 0 becomes one row, here the newest.
    f.per_page = 0;
    EXPECT_EQ(ids(f), std::vector<std::int64_t>{40});
}

TEST_F(TimeEntryStore, ChangesWriteTheirAuditRows) {
    const auto roof = project("Roof");
    auto e = typed("2026-03-02", 90);
    // The stored entry is returned with its new id and with the flags of an entry that set none:
    // billable and not yet billed.
    auto made = projects::create_time_entry(db(), e);
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(made->is_billable);
    EXPECT_FALSE(made->is_billed);

    e.id = made->id;
    e.project_id = roof;
    e.duration_minutes = 60;
    ASSERT_TRUE(projects::update_time_entry(db(), e));
    // An update without an id is refused before any entry is looked up, with a plain text that has
    // no kind in front.
    e.id = std::nullopt;
    EXPECT_EQ(projects::update_time_entry(db(), e).error(), "Time entry ID required");
    e.id = 55;
    EXPECT_EQ(projects::update_time_entry(db(), e).error(), "Not found: Time entry 55 not found");
    EXPECT_EQ(projects::delete_time_entry(db(), 56).error(), "Not found: Time entry 56 not found");
    EXPECT_TRUE(projects::delete_time_entry(db(), *made->id));
    // In the audit text below, rows are joined by " | " and list table, id, action, old values and
    // new values. A dash stands for the side that does not exist: the old values of an insert and
    // the new ones of a delete.
    const std::string r = std::to_string(roof);
    // Neither the refused update of entry 55 nor the refused delete of 56
    // wrote an audit row.
    EXPECT_EQ(audit_rows(), R"(time_entries 1 INSERT - {"duration_minutes":90,"project_id":null} | )"
                            R"(time_entries 1 UPDATE {"duration_minutes":90,"project_id":null} )"
                            R"({"duration_minutes":60,"project_id":)" + r + R"(} | )"
                            R"(time_entries 1 DELETE {"duration_minutes":60,"project_id":)" + r + R"(} -)");

    // Billing is invoicing's: an update may clear the flag, the invoice link stays.
    const auto id = entry(roof, 30);
    const auto cust = customer("Acme");
    // The billed state is planted with SQL. Invoice id 1 is the invoice inserted just before, the
    // first in this database.
    company.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('INV-1', " +
                 std::to_string(cust) + ", '2026-03-01', '2026-03-31');"
                 "UPDATE time_entries SET is_billed = 1, invoice_id = 1 WHERE id = " + std::to_string(id));
    auto billed = projects::load_time_entry(db(), id);
    ASSERT_TRUE(billed);
    billed->is_billed = false;
    auto cleared = projects::update_time_entry(db(), *billed);
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->is_billed);
    EXPECT_EQ(cleared->invoice_id, 1);

    // A stored 2 reads as not billable, so the flag does not follow the rule that any nonzero
    // number is true.
    company.exec("UPDATE time_entries SET is_billable = 2 WHERE id = " + std::to_string(id));
    EXPECT_FALSE(projects::load_time_entry(db(), id)->is_billable);
}

// Time billed from its entry takes the service the entry is billed as (the
// project's, else the employee's) and that service's income account: 4.5 h at
// 85 is 382.50 of 4100 Service Revenue once the invoice is sent, none of 4000
// Sales Revenue, and the entry is billed on the invoice.
TEST_F(TimeEntryStore, BilledTimeIsIncomeOfItsServicesAccount) {
    // The account is looked up by its number because its row id is not known here.
    const auto service_revenue = scalar("SELECT id FROM accounts WHERE account_number = '4100'");
    company.exec("INSERT INTO services (code, name, income_account_id) VALUES ('CARP', 'Carpentry', " +
                 std::to_string(service_revenue) + "), ('HELP', 'Helper', " + std::to_string(service_revenue) + ")");
    const auto carpentry = scalar("SELECT id FROM services WHERE code = 'CARP'");
    const auto helper = scalar("SELECT id FROM services WHERE code = 'HELP'");
    const auto cust = customer("Oak Street Owners");
    const auto ben = employee("Ben", "Carver");
    // Ben has the helper service and logs the time on both projects. On Deck the project's
    // carpentry must therefore win over his own service; Plain has no service, so his is used.
    company.exec("UPDATE employees SET service_id = " + std::to_string(helper) + " WHERE id = " + std::to_string(ben));
    const auto deck = project("Deck", 85, cust);
    company.exec("UPDATE projects SET service_id = " + std::to_string(carpentry) + " WHERE id = " + std::to_string(deck));
    const auto plain = project("Plain", 85, cust);
    struct Case {
        const char* what;
        std::int64_t project_id;
        std::int64_t service;
    };
    // The query ends at the equals sign so that a quoted account number can be appended. Income
    // grows on the credit side, hence credits less debits, and printf turns the sum into text such
    // as "0.00" even when there are no lines.
    const std::string income = "SELECT printf('%.2f', COALESCE(SUM(l.credit_amount - l.debit_amount), 0)) "
                               "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                               "JOIN accounts a ON a.id = l.account_id WHERE e.source_type = 'invoice' AND a.account_number = ";
    for (const Case& c : {Case{"the project's service", deck, carpentry}, Case{"the employee's service", plain, helper}}) {
        SCOPED_TRACE(c.what);
        // 270 minutes are 4.5 hours; at the project's 85 that makes the 382.50 on the invoice.
        const auto id = entry(c.project_id, 270, std::nullopt, "2026-12-14", ben);
        qv::models::TimeEntryFilter on_project;
        on_project.project_id = c.project_id;
        auto listed = projects::list_time_entries(db(), on_project);
        ASSERT_TRUE(listed && listed->size() == 1u);
        ASSERT_EQ(listed->at(0).billing_service_id, c.service);
        // The second round starts with the first invoice's income already in the account, so only
        // the difference is compared.
        const auto before = text(income + "'4100'");
        // The line item carries the service read from the listed entry, and timeEntryIds ties the
        // entry to the invoice. The description piece needs the j delimiter because its text
        // contains a closing parenthesis followed by a quote, which would end a plain raw string
        // early.
        ok("create_invoice", R"({"invoice":{"invoice_number":"","customer_id":)" + std::to_string(cust) +
                                 R"(,"invoice_date":"2026-12-20","due_date":"2027-01-19","status":"sent",)"
                                 R"("subtotal":382.5,"total":382.5,"line_items":[{"service_id":)" +
                                 std::to_string(*listed->at(0).billing_service_id) +
                                 R"j(,"description":"Framing — (4h 30m on Dec 14, 2026)","quantity":4.5,)j"
                                 R"("unit_price":85,"line_total":382.5}]},"timeEntryIds":[)" + std::to_string(id) + "]}");
        EXPECT_DOUBLE_EQ(std::stod(text(income + "'4100'")) - std::stod(before), 382.5);
        EXPECT_EQ(text(income + "'4000'"), "0.00");
        // The first 1 is the billed flag, the second says that an invoice id is set.
        EXPECT_EQ(text("SELECT is_billed || ':' || (invoice_id IS NOT NULL) FROM time_entries WHERE id = " + std::to_string(id)),
                  "1:1");
    }
}

}  // namespace
