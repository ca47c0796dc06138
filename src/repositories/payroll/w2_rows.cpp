/*
 * Turns a year's processed payroll into W-2 box amounts per employee, together with the opening
 * balances, state and local splits and employer details that belong beside them. The totals and
 * opening-balance queries find columns by name through a shared list, so one helper can read the
 * employee's identity from both; the state, local and employer reads go by position. Box rules are
 * applied in C++ after SQL has summed the paychecks. The wage rule appears twice, for the whole
 * year and per state, and both places have to stay alike. The results are separate lists keyed by
 * employee id, which this code does not merge.
 */
#include "repositories/payroll/w2_rows.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "db/connection.hpp"
#include "repositories/payroll/paycheck_state_sql.hpp"
#include "repositories/payroll/prior_payroll_rows.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

using models::W2Employee;

// Indexes into kW2Columns, so the order here has to match the order of the names there: kW2Gross
// is 8 and entry 8 is "total_gross". A new column goes into both at the same place, and the array
// size grows with it.
enum W2Col : std::size_t {
    kW2Id, kW2First, kW2Last, kW2LastFour, kW2Address, kW2City, kW2State, kW2Zip, kW2Gross, kW2Federal, kW2SsTax,
    kW2MedicareTax, kW2StateTax, kW2Retirement, kW2Health, kW2Dental, kW2Vision, kW2Hsa, kW2Tips, kW2SsTaxable,
    kW2MedicareTaxable, kW2ShareholderHealth, kW2Pretax, kW2SsnStored, kW2PlanType, kW2OpeningState,
};
// Result column names, which the SQL below has to produce as aliases. Neither query supplies the
// full list: the totals query has no opening_state and the opening-balance query has no total_
// columns, so a reader may only ask for the names its own query returns.
constexpr std::array<std::string_view, 26> kW2Columns = {
    "id", "first_name", "last_name", "ssn_last_four", "address_line1", "city", "state", "postal_code",
    "total_gross", "total_federal_tax", "total_ss_tax", "total_medicare_tax", "total_state_tax",
    "total_retirement", "total_health", "total_dental", "total_vision", "total_hsa", "total_tips",
    "total_ss_taxable", "total_medicare_taxable", "total_shareholder_health", "health_insurance_pretax",
    "ssn_encrypted", "retirement_plan_type", "opening_state",
};

// Box 12 code for employee deferrals by plan type. The match is exact and case-sensitive. A type
// outside these four, "none" included, gives no code and so no box 12 entry for the deferrals,
// although box 13 is still set for a type other than "none".
std::optional<std::string> w2_box12_code(std::string_view plan_type) {
    if (plan_type == "401k") return "D";
    if (plan_type == "403b") return "E";
    if (plan_type == "sep_ira") return "F";
    if (plan_type == "simple_ira") return "S";
    return std::nullopt;
}

// Name, address and stored numbers of the employee columns of either query.
void read_w2_identity(rows::RowReader& r, rows::ColumnLookup& cols, W2Source& s) {
    s.entry.employee_first_name = r.text(cols[kW2First]);
    s.entry.employee_last_name = r.text(cols[kW2Last]);
    s.ssn_last_four = r.opt_text(cols[kW2LastFour]);
    s.entry.employee_address = r.opt_text(cols[kW2Address]);
    s.entry.employee_city = r.opt_text(cols[kW2City]);
    s.entry.employee_state = r.opt_text(cols[kW2State]);
    s.entry.employee_zip = r.opt_text(cols[kW2Zip]);
    // This is the address state exactly as stored, and it stays empty when the employee has none.
    // The state of the work itself comes separately, from w2_state_pay and the opening row's
    // state_code.
    s.entry.state_code = s.entry.employee_state;
    s.ssn_stored = r.opt_text(cols[kW2SsnStored]);
}

// Reads one totals row and derives the boxes from it. With gross 50000, retirement 3000, HSA 1000,
// pre-tax premiums 2000, tips 5000 and SS taxable wages 47000, box 1 is 44000, box 7 is 5000 and
// box 3 is 42000. The caller owns the column lookup, so one can serve all rows of a query; resolve
// has to come before the first index into it.
DbResult<W2Source> read_w2_totals_with(const db::Stmt& st, rows::ColumnLookup& cols, std::int32_t tax_year) {
    cols.resolve(st);
    rows::RowReader r(st);
    W2Source s;
    W2Employee& e = s.entry;
    e.employee_id = r.integer(cols[kW2Id]);
    e.tax_year = tax_year;
    read_w2_identity(r, cols, s);
    const double gross = r.real(cols[kW2Gross]);
    e.box2_federal_tax = r.real(cols[kW2Federal]);
    e.box4_ss_tax = r.real(cols[kW2SsTax]);
    e.box6_medicare_tax = r.real(cols[kW2MedicareTax]);
    e.box17_state_tax = r.real(cols[kW2StateTax]);
    const double retirement = r.real(cols[kW2Retirement]);
    const double health = r.real(cols[kW2Health]) + r.real(cols[kW2Dental]) + r.real(cols[kW2Vision]);
    const double hsa = r.real(cols[kW2Hsa]);
    const double tips = r.real(cols[kW2Tips]);
    const double ss_taxable = r.real(cols[kW2SsTaxable]);
    e.box5_medicare_wages = r.real(cols[kW2MedicareTaxable]);
    const double shareholder_health = r.real(cols[kW2ShareholderHealth]);
    const std::string plan_type = r.text(cols[kW2PlanType]);
    // Checked before the pre-tax flag because the two kinds of failure are treated differently: an
    // unreadable amount fails the row, while an unreadable flag falls back to pre-tax. For that
    // reason the flag is not read through the row reader.
    if (r.failed()) return r.finish(std::move(s));
    // Only a readable 0 keeps the premiums in box 1; NULL (or anything else
    // unreadable) counts as pre-tax.
    const auto pretax = rows::read_opt_nonzero_flag(st, cols[kW2Pretax]);
    // The three tests are, in order, a failed read, a NULL and the flag's own value. The order
    // matters, since each one makes the next dereference valid.
    const bool premiums_pretax = !pretax || !*pretax || **pretax;

    e.box1_wages = std::max(0.0, gross - retirement - (hsa + (premiums_pretax ? health : 0.0)));
    // Box 7 has to be set before box 3, which is what remains of the SS taxable wages. Tips of
    // 5000 against taxable wages of 3000 give 3000 in box 7 and 0 in box 3, so the two together do
    // not exceed the taxable wages. A negative total gives 0 in both.
    e.box7_ss_tips = std::max(0.0, std::min(tips, ss_taxable));
    e.box3_ss_wages = std::max(0.0, ss_taxable - e.box7_ss_tips);
    e.box16_state_wages = e.box1_wages;
    // Amounts of half a cent or less are skipped, which keeps an entry that would round to 0.00
    // off the form. The numbered boxes above stay unrounded; only the box 12 and box 14 entries
    // are rounded here.
    if (auto code = w2_box12_code(plan_type); code && retirement > 0.005)
        e.box12.push_back({*code, round_cents(retirement)});
    if (hsa > 0.005) e.box12.push_back({"W", round_cents(hsa)});
    if (shareholder_health > 0.005) e.box14.push_back({"S-corp health", round_cents(shareholder_health)});
    // Depends on the plan type alone, so an employee with a plan but no deferrals in the year is
    // still marked. The totals query turns a NULL plan type into 'none'.
    e.box13_retirement_plan = plan_type != "none";
    return r.finish(std::move(s));
}

// The prior_payroll columns by name, then the employee's by the names of the
// totals query.
DbResult<W2OpeningRow> read_w2_opening_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    auto prior = read_prior_payroll_row(st);
    if (!prior) return std::unexpected(prior.error());
    cols.resolve(st);
    rows::RowReader r(st);
    W2OpeningRow row;
    row.prior = std::move(*prior);
    // The id comes from the opening-balance row and not from kW2Id, because the `id` this query
    // selects is that of the prior_payroll row, not of the employee.
    row.employee.entry.employee_id = row.prior.employee_id;
    row.employee.entry.tax_year = row.prior.tax_year;
    read_w2_identity(r, cols, row.employee);
    row.state_code = r.text(cols[kW2OpeningState]);
    return r.finish(std::move(row));
}

// By position: employee, state, gross, retirement, health + dental + vision,
// HSA, health_insurance_pretax, state tax.
DbResult<W2StatePay> read_w2_state_pay(const db::Stmt& st) {
    // Column 7 is read ahead of column 6 so that the failure check covers all the amounts before
    // the flag gets its more lenient read.
    rows::RowReader r(st);
    W2StatePay p;
    p.employee_id = r.integer(0);
    p.state_code = r.text(1);
    const double gross = r.real(2);
    const double retirement = r.real(3);
    const double health = r.real(4);
    const double hsa = r.real(5);
    p.state_tax = r.real(7);
    if (r.failed()) return r.finish(std::move(p));
    // The premiums rule of box 1: only a readable 0 keeps them in the wages.
    const auto pretax = rows::read_opt_nonzero_flag(st, 6);
    const bool premiums_pretax = !pretax || !*pretax || **pretax;
    // The floor of 0 applies to each state separately. If one state has 1000 gross and 1200 of
    // deductions and another has 4000 gross and none, the states give 0 and 4000, while box 1 over
    // both is 3800.
    p.state_wages = std::max(0.0, gross - retirement - (hsa + (premiums_pretax ? health : 0.0)));
    return r.finish(std::move(p));
}

DbResult<W2LocalTaxes> read_w2_local_taxes(const db::Stmt& st) {
    rows::RowReader r(st);
    W2LocalTaxes t;
    t.employee_id = r.integer(0);
    t.local_tax_id = r.integer(1);
    t.taxable_wages = r.real(2);
    t.tax = r.real(3);
    t.locality = r.text(4);
    return r.finish(std::move(t));
}

// Treats blank text like a missing value. Text with other content is returned unchanged, including
// any blanks around it.
std::optional<std::string> w2_unless_blank(std::optional<std::string> text) {
    if (!text || util::trim_blanks(*text).empty()) return std::nullopt;
    return text;
}

// Builds a two-line address from whichever parts are set. NULL parts become empty strings, and a
// separator is added only after something already written, so a missing first line leaves no
// leading line break and a missing city gives "ST ZIP". The address shows the state as stored;
// only home_state is normalized.
DbResult<W2Employer> read_w2_employer(const db::Stmt& st) {
    rows::RowReader r(st);
    W2Employer e;
    e.ein = w2_unless_blank(r.opt_text(0));
    e.name = r.opt_text(1);
    const auto line1 = r.opt_text(2).value_or("");
    const auto city = r.opt_text(3).value_or("");
    const auto state = r.opt_text(4).value_or("");
    const auto zip = r.opt_text(5).value_or("");
    e.home_state = normalized_state_code(state);
    std::string city_line = city.empty() ? "" : city + ",";
    for (const auto& part : {state, zip})
        if (!part.empty()) city_line += (city_line.empty() ? "" : " ") + part;
    std::string address = line1;
    if (!city_line.empty()) address += (address.empty() ? "" : "\n") + city_line;
    if (!address.empty()) e.address = std::move(address);
    return r.finish(std::move(e));
}

// Bounds of the tax year in year-month-day text, such as "2024-01-01" and "2024-12-31". The
// queries compare them with pay_date as text, which follows calendar order for four-digit years.
std::string w2_first_day(std::int32_t year) { return std::to_string(year) + "-01-01"; }
std::string w2_last_day(std::int32_t year) { return std::to_string(year) + "-12-31"; }

}  // namespace

// Reads a single row with a lookup of its own, for a statement that returns the same column names
// as w2_payroll_totals.
DbResult<W2Source> read_w2_totals_row(const db::Stmt& st, std::int32_t tax_year) {
    rows::ColumnLookup cols(kW2Columns);
    return read_w2_totals_with(st, cols, tax_year);
}

// The inner joins leave out employees without a processed paycheck in the year; someone with
// opening balances only shows up in w2_opening_balances. Grouping by employee id gives the plain
// employee columns one value per group. Plan type and pre-tax flag are read from the employee
// record as it stands now and apply to the whole year.
Result<std::vector<W2Source>> w2_payroll_totals(db::Database& db, std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    rows::ColumnLookup cols(kW2Columns);
    return rows::mapped(guard->query_all(
        "SELECT e.id AS id, e.first_name AS first_name, e.last_name AS last_name, "
        "e.ssn_last_four AS ssn_last_four, e.address_line1 AS address_line1, e.city AS city, e.state AS state, "
        "e.postal_code AS postal_code, COALESCE(SUM(pi.gross_pay), 0) AS total_gross, "
        "COALESCE(SUM(pi.federal_tax), 0) AS total_federal_tax, COALESCE(SUM(pi.social_security), 0) AS total_ss_tax, "
        "COALESCE(SUM(pi.medicare), 0) AS total_medicare_tax, COALESCE(SUM(pi.state_tax), 0) AS total_state_tax, "
        "COALESCE(SUM(pi.retirement_employee), 0) AS total_retirement, "
        "COALESCE(SUM(pi.health_insurance), 0) AS total_health, "
        "COALESCE(SUM(pi.dental_insurance), 0) AS total_dental, "
        "COALESCE(SUM(pi.vision_insurance), 0) AS total_vision, "
        "COALESCE(SUM(pi.hsa_contribution), 0) AS total_hsa, "
        "COALESCE(SUM(pi.tips + pi.cash_tips), 0) AS total_tips, "
        "COALESCE(SUM(pi.ss_taxable_wages), 0) AS total_ss_taxable, "
        "COALESCE(SUM(pi.medicare_taxable_wages), 0) AS total_medicare_taxable, "
        "COALESCE(SUM(pi.shareholder_health), 0) AS total_shareholder_health, "
        "e.health_insurance_pretax AS health_insurance_pretax, e.ssn_encrypted AS ssn_encrypted, "
        "COALESCE(e.retirement_plan_type, 'none') AS retirement_plan_type "
        "FROM employees e JOIN payroll_items pi ON pi.employee_id = e.id JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
        "GROUP BY e.id ORDER BY e.last_name, e.first_name",
        [&](const db::Stmt& st) { return read_w2_totals_with(st, cols, tax_year); }, w2_first_day(tax_year),
        w2_last_day(tax_year)));
}

// Selects the prior_payroll columns for read_prior_payroll_row and the employee's under the
// aliases of kW2Columns, so both readers work on the same row. Dropping or renaming a column on
// either side affects the reader that looks it up.
Result<std::vector<W2OpeningRow>> w2_opening_balances(db::Database& db, std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    rows::ColumnLookup cols(kW2Columns);
    return rows::mapped(guard->query_all(
        "SELECT pp.id, pp.employee_id, pp.tax_year, pp.as_of, pp.gross_wages, pp.box1_wages, pp.federal_tax, "
        "pp.state_tax, pp.state_wages, pp.ss_taxable_wages, pp.employee_ss_tax, pp.medicare_taxable_wages, "
        "pp.employee_medicare_tax, pp.ss_tips, pp.employer_ss_tax, pp.employer_medicare_tax, pp.employer_futa, "
        "e.first_name AS first_name, e.last_name AS last_name, "
        "e.ssn_last_four AS ssn_last_four, e.address_line1 AS address_line1, e.city AS city, e.state AS state, "
        "e.postal_code AS postal_code, e.ssn_encrypted AS ssn_encrypted, " QV_EMPLOYEE_STATE_SQL " AS opening_state "
        "FROM prior_payroll pp JOIN employees e ON e.id = pp.employee_id WHERE pp.tax_year = ?1 ORDER BY pp.id",
        [&](const db::Stmt& st) { return read_w2_opening_row(st, cols); }, tax_year));
}

// The pre-tax flag needs no aggregate, since a group holds one employee. Ordering by the earliest
// pay date puts the state an employee was first paid for at the top of that employee's rows.
Result<std::vector<W2StatePay>> w2_state_pay(db::Database& db, std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT pi.employee_id, " QV_PAYCHECK_STATE_SQL " AS state_code, COALESCE(SUM(pi.gross_pay), 0), "
        "COALESCE(SUM(pi.retirement_employee), 0), "
        "COALESCE(SUM(pi.health_insurance + pi.dental_insurance + pi.vision_insurance), 0), "
        "COALESCE(SUM(pi.hsa_contribution), 0), e.health_insurance_pretax, COALESCE(SUM(pi.state_tax), 0) "
        "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
        "GROUP BY pi.employee_id, state_code ORDER BY pi.employee_id, MIN(pr.pay_date), state_code",
        read_w2_state_pay, w2_first_day(tax_year), w2_last_day(tax_year)));
}

// The left join keeps withheld tax whose definition has been removed; its name becomes '' and
// sorts first. A group has one local tax id, so MIN merely picks that definition's name. The id as
// last sort key keeps equal names in a fixed order.
Result<std::vector<W2LocalTaxes>> w2_local_taxes(db::Database& db, std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT pi.employee_id, plt.local_tax_id, COALESCE(SUM(plt.taxable_wages), 0), "
        "COALESCE(SUM(plt.tax_amount), 0), COALESCE(MIN(ltd.name), '') AS locality "
        "FROM payroll_local_taxes plt JOIN payroll_items pi ON pi.id = plt.payroll_item_id "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id LEFT JOIN local_tax_definitions ltd ON ltd.id = plt.local_tax_id "
        "WHERE plt.is_employer_paid = 0 AND pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
        "GROUP BY pi.employee_id, plt.local_tax_id ORDER BY pi.employee_id, locality, plt.local_tax_id",
        read_w2_local_taxes, w2_first_day(tax_year), w2_last_day(tax_year)));
}

Result<W2Employer> w2_employer(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto row = guard->query_optional(
        "SELECT tax_id, company_name, address_line1, city, state, postal_code FROM company_settings WHERE id = 1",
        read_w2_employer);
    if (!row) return fail(AppError::from_sqlite(row.error()));
    // A missing settings row is not an error: the optional is empty and a default employer is
    // returned. Only a failed query or an unreadable row takes the error path above.
    return row->value_or(W2Employer{});
}

}  // namespace qv::repo
