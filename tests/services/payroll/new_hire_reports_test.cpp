/*
 * Checks the list of new hires and its deadlines, the marking of a hire as reported, the rehiring
 * of an employee and the move of a contractor to vendors. Employees are inserted with hire(), then
 * report() and mark() call the service and turn its results into plain rows or message text. The
 * calls build on each other through the database: a mark changes what the next report() returns,
 * and a rehire removes the mark. Refusals are compared as whole messages, so a change of wording
 * fails these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/payroll/new_hire_reports.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/termination_service.hpp"
#include "util/dates.hpp"

namespace {

using qv::models::NewHireReportRow;

class NewHires : public qv::test::PayRunCompanyTest {
protected:
    // The current day is passed in, so the overdue checks don't depend on the clock. The range
    // defaults to the year 2024; a refused call fails the test and gives an empty list.
    std::vector<NewHireReportRow> report(const std::string& today, const std::string& from = "2024-01-01",
                                         const std::string& to = "2024-12-31") {
        auto rows = qv::payroll::get_new_hire_report(db(), from, to, today);
        EXPECT_TRUE(rows) << error_text(rows);
        return rows ? *rows : std::vector<NewHireReportRow>{};
    }
    // Gives an empty string on success and the message on a refusal. A date sets the mark, nullopt
    // clears it.
    std::string mark(std::int64_t id, std::optional<std::string> on) {
        auto s = qv::payroll::mark_new_hire_reported(db(), id, on);
        return s ? std::string() : qv::format_app_error(s.error());
    }
    std::int64_t vendors() { return count("vendors"); }
};

TEST_F(NewHires, DueTwentyDaysAfterHireAndOverdueOnlyAfterThat) {
    // The home state and the work state differ, so a report that mixed them up would fail below.
    const auto ada = hire("Ada", "Lovelace", ", hire_date, state, work_state, ssn_last_four, address_line1, city",
                          ", '2024-05-01', 'NY', 'NJ', '6789', '1 Main St', 'Albany'");
    struct Case {
        const char* today;
        bool overdue;
    };
    // Twenty days from 2024-05-01 is 2024-05-21. The three days stand before, on and after it, and
    // the due day itself is still in time.
    for (const Case c : {Case{"2024-05-20", false}, Case{"2024-05-21", false}, Case{"2024-05-22", true}}) {
        auto rows = report(c.today);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].due_date, "2024-05-21");
        EXPECT_EQ(rows[0].overdue, c.overdue) << c.today;
    }
    // The row is copied because report() returns a temporary vector; a reference to its first
    // element would dangle after this statement.
    const NewHireReportRow row = report("2024-05-22")[0];
    EXPECT_EQ(row.employee_id, ada);
    EXPECT_EQ(row.name, "Ada Lovelace");
    // The space before the first comma is expected, as separators stay in place when part of the
    // address is missing.
    EXPECT_EQ(row.address, "1 Main St , Albany, NY");
    EXPECT_EQ(row.state, "NY");
    EXPECT_EQ(row.work_state, "NJ");
    EXPECT_EQ(row.ssn_last_four, "6789");

    EXPECT_EQ(mark(ada, "2024-05-10"), "");
    EXPECT_EQ(mark(ada, "2024-05-12"), "");  // replaces the date
    // The second mark updated the employee's row instead of adding another.
    EXPECT_EQ(count("new_hire_reports"), 1);
    EXPECT_EQ(report("2024-06-30")[0].reported_on, "2024-05-12");
    // June 30 is well past the due date, but a reported hire isn't overdue. Clearing the mark
    // below brings the overdue flag back.
    EXPECT_FALSE(report("2024-06-30")[0].overdue);
    EXPECT_EQ(mark(ada, std::nullopt), "");
    EXPECT_EQ(mark(ada, std::nullopt), "");  // clearing an unmarked hire is no error
    EXPECT_EQ(report("2024-06-30")[0].reported_on, std::nullopt);
    EXPECT_TRUE(report("2024-06-30")[0].overdue);
}

TEST_F(NewHires, ListsHiresInTheRangeByDateThenLastName) {
    // Zed is inserted before Amy with the same hire date, so insertion order can't produce the
    // expected list.
    hire("Zed", "Zulu", ", hire_date, postal_code", ", '2024-05-01', '12345'");
    // Inactive, yet still expected in the list: someone who has left was a new hire all the same.
    hire("Amy", "Alpha", ", hire_date, is_active", ", '2024-05-01', 0");
    hire("Bob", "Early", ", hire_date", ", '2024-03-01'");
    // Without a hire date there is nothing to place in the range, so Nat is left out.
    hire("Nat", "Nodate");
    hire("Out", "Ofrange", ", hire_date", ", '2025-01-02'");
    // Not zero-padded, but as text it sorts between the two ends of the range, so the row is still
    // listed.
    hire("Odd", "Date", ", hire_date", ", '2024-06-1'");
    const auto rows = report("2024-12-31");
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Bob Early", "Amy Alpha", "Zed Zulu", "Odd Date"}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].address, ", ,  12345");  // separators kept, only the ends trimmed
    EXPECT_EQ(rows[3].due_date, "");           // SQLite cannot read the hire date
    // Without a due date the row isn't overdue, even when the report is read on the last day of
    // the year.
    EXPECT_FALSE(rows[3].overdue);
}

TEST_F(NewHires, ReportedOnMustBeARealZeroPaddedDay) {
    const auto ada = hire("Ada", "Lovelace", ", hire_date", ", '2024-05-01'");
    struct Case {
        const char* text;
        const char* refusal;
    };
    // An empty text isn't the same as nullopt: it is refused and doesn't clear the mark. Slashes
    // get the format message, while "2024-5-1" has its dashes and fails as a date because it lacks
    // the zeros.
    const Case cases[] = {
        {"", "Validation error: Reported on cannot be empty"},
        {"2024/05/01", "Validation error: Reported on must be in YYYY-MM-DD format"},
        {"2024-02-30", "Validation error: Reported on must be a valid date in YYYY-MM-DD format"},
        {"2024-5-1", "Validation error: Reported on must be a valid date in YYYY-MM-DD format"},
    };
    for (const Case& c : cases) EXPECT_EQ(mark(ada, c.text), c.refusal) << c.text;
    EXPECT_EQ(count("new_hire_reports"), 0);
    // The date is good here, so the refusal comes from the employee id, which belongs to no one.
    EXPECT_EQ(mark(ada + 50, "2024-05-02"), "Not found: Employee " + std::to_string(ada + 50) + " not found");
}

TEST_F(NewHires, RehireSetsTheNewHireDateAndReportsThePersonAgain) {
    const auto ada = hire("Ada", "Lovelace", ", hire_date", ", '2024-05-01'");
    EXPECT_EQ(mark(ada, "2024-05-03"), "");
    // Never terminated: the hire date still moves and the mark goes.
    ASSERT_TRUE(qv::payroll::rehire_employee(db(), ada, "2024-06-03"));
    EXPECT_EQ(text("SELECT is_active || ' ' || hire_date FROM employees"), "1 2024-06-03");
    // The mark's row is deleted, so the person counts as unreported under the new hire date.
    EXPECT_EQ(count("new_hire_reports"), 0);

    EXPECT_EQ(mark(ada, "2024-06-05"), "");
    company.exec("UPDATE employees SET is_active = 0, termination_date = '2024-08-30'");
    ASSERT_TRUE(qv::payroll::rehire_employee(db(), ada, "2024-10-01"));
    // Joining NULL to text gives NULL in SQLite, so COALESCE shows a cleared termination date as
    // "-".
    EXPECT_EQ(text("SELECT is_active || ' ' || COALESCE(termination_date, '-') FROM employees"), "1 -");
    // The deadline is counted from the rehire: October 1 plus twenty days is October 21, not yet
    // overdue on that day.
    auto rows = report("2024-10-21");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reported_on, std::nullopt);
    EXPECT_FALSE(rows[0].overdue);
    EXPECT_TRUE(report("2024-10-22")[0].overdue);

    EXPECT_EQ(error_text(qv::payroll::rehire_employee(db(), ada + 9, "2024-10-01")),
              "Not found: That employee no longer exists.");
    EXPECT_EQ(error_text(qv::payroll::rehire_employee(db(), ada, "2024-10-1")),
              "Validation error: Enter the hire date as YYYY-MM-DD.");
    // The refused rehire left the earlier date in place.
    EXPECT_EQ(text("SELECT hire_date FROM employees"), "2024-10-01");
}

TEST_F(NewHires, OnlyAContractorMovesToVendors) {
    for (const char* type : {"full_time", "part_time"}) {
        const auto id = hire("Emma", "Ployee", ", employment_type", std::string(", '") + type + "'");
        EXPECT_EQ(error_text(qv::payroll::move_contractor_to_vendors(db(), id)),
                  "Validation error: Only someone set up as a contractor can be moved to vendors; an employee is "
                  "paid through payroll.")
            << type;
    }
    EXPECT_EQ(vendors(), 0);
    // Both refused employees are still active, so the refusal changed neither table.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees WHERE is_active = 1"), 2);

    const auto con = hire("Cody", "Contractor", ", employment_type, address_line1, city, state, postal_code",
                          ", 'contractor', '9 Elm', 'Troy', 'NY', '12180'");
    auto vendor = qv::payroll::move_contractor_to_vendors(db(), con);
    ASSERT_TRUE(vendor) << error_text(vendor);
    const std::string where = " FROM vendors WHERE id = " + std::to_string(*vendor);
    // The fields are joined into one text, and a single NULL among them would make the whole
    // result NULL and fail the comparison.
    EXPECT_EQ(text("SELECT company_name || '|' || contact_name || '|' || tax_id_type || '|' || is_1099_eligible || "
                   "'|' || is_active || '|' || w9_received || '|' || address_line1 || '|' || postal_code" + where),
              "Cody Contractor|Cody Contractor|ssn|1|1|0|9 Elm|12180");
    // Each IS NULL test yields 1, so 4 means that all four fields were left empty instead of being
    // filled with blanks.
    EXPECT_EQ(scalar("SELECT (email IS NULL) + (phone IS NULL) + (tax_id IS NULL) + (website IS NULL)" + where), 4);
    EXPECT_EQ(text("SELECT substr(vendor_number, 1, 2)" + where), "V-");
    EXPECT_EQ(text("SELECT notes" + where), "Moved from payroll on " + qv::dates::local_today() +
                                                ". Ask for a W-9 and enter their tax ID; payments from now on go on "
                                                "a 1099-NEC.");
    // The contractor leaves payroll by becoming inactive, but no termination date is written.
    EXPECT_EQ(text("SELECT is_active || ' ' || COALESCE(termination_date, '-') FROM employees WHERE id = " +
                   std::to_string(con)),
              "0 -");
    EXPECT_EQ(error_text(qv::payroll::move_contractor_to_vendors(db(), con + 7)),
              "Not found: Employee " + std::to_string(con + 7) + " not found");
}

// The move is made once: a second one, or one onto a vendor of the same name
// entered by hand, answers with the vendor it would double and writes nothing.
TEST_F(NewHires, AContractorMovesToVendorsOnce) {
    const auto bo = hire("Bo", "Ray", ", employment_type", ", 'contractor'");
    auto first = qv::payroll::move_contractor_to_vendors(db(), bo);
    ASSERT_TRUE(first) << error_text(first);
    // The vendor number is given out by the service, so it is read back to build the expected
    // message.
    const std::string number = text("SELECT vendor_number FROM vendors WHERE id = " + std::to_string(*first)).value_or("");
    // The first move made Bo inactive. The second attempt is still answered with the existing
    // vendor, not with a complaint about his status.
    const std::string twice = error_text(qv::payroll::move_contractor_to_vendors(db(), bo));
    EXPECT_EQ(twice, "Validation error: Bo Ray is already a vendor (" + number +
                         " Bo Ray), so nothing was moved. Use that vendor for their payments from now on.");
    EXPECT_EQ(vendors(), 1);

    // The company name differs, so the match has to come from the contact name, regardless of
    // capitals and outer spaces. An inactive vendor counts too and is named as such.
    company.exec("INSERT INTO vendors (vendor_number, company_name, contact_name, is_active) VALUES "
                 "('V-0900', 'Ada Lind Consulting', ' ada lind ', 0)");
    const auto ada = hire("Ada", "Lind", ", employment_type", ", 'contractor'");
    EXPECT_EQ(error_text(qv::payroll::move_contractor_to_vendors(db(), ada)),
              "Validation error: Ada Lind is already a vendor (V-0900 Ada Lind Consulting, inactive), so nothing "
              "was moved. Use that vendor for their payments from now on.");
    EXPECT_EQ(vendors(), 2);
    // A refused move must not take Ada off payroll, or she could be paid neither way.
    EXPECT_EQ(scalar("SELECT is_active FROM employees WHERE id = " + std::to_string(ada)), 1);
}

}  // namespace
