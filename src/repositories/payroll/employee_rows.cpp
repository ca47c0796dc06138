/*
 * Stores and loads employees, lists them in short form, and finds those set up for direct deposit.
 * The insert and update statements are generated from one column table and share one binding
 * function, so table, binding order and the number of the id parameter must agree. Loading works
 * by column name instead, through an enumeration that runs parallel to a table of names. The wage
 * account and the pay lines are not part of the insert or the update:
 * replace_wage_account_and_pay_lines writes them, and load_employee reads them back. Each database
 * function takes the connection lock itself.
 */
#include "repositories/payroll/employee_rows.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "models/payroll/deposit_account_type.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The 65 columns written by the insert and the update, bound ?1..?65 in this order.
constexpr std::string_view kEmployeeWriteColumns[] = {
    "employee_number", "first_name", "last_name", "email", "phone", "address_line1", "address_line2", "city",
    "state", "postal_code", "country", "hire_date", "termination_date", "employment_type", "department",
    "job_title", "pay_type", "pay_rate", "pay_frequency", "tax_filing_status", "federal_allowances",
    "state_allowances", "additional_withholding", "bank_name", "bank_routing_number", "bank_account_number",
    "is_active", "filing_status", "multiple_jobs", "dependent_credit", "other_income", "deductions",
    "extra_withholding", "state_filing_status", "state_extra_withholding", "bank_account_type", "ssn_last_four",
    "is_shareholder_owner", "shareholder_health_insurance", "retirement_plan_type", "retirement_contribution_type",
    "retirement_contribution_value", "employer_match_percent", "employer_match_limit", "health_insurance_premium",
    "health_insurance_pretax", "dental_insurance_premium", "vision_insurance_premium", "hsa_contribution",
    "overtime_multiplier", "double_time_multiplier", "overtime_rule", "pto_accrual_rate", "pto_accrual_period",
    "pto_balance", "pto_max_accrual", "sick_balance", "work_state", "is_international", "work_country",
    "fica_exempt", "futa_exempt", "suta_exempt", "class_id", "service_id",
};

// Builds the column list and the placeholders in one pass so that they cannot drift apart: the
// first turn gives "employee_number" and "?1", the second adds ", first_name" and ", ?2", up to
// "service_id" and "?65".
std::string build_employee_insert_sql() {
    std::string cols, vals;
    for (std::size_t i = 0; i < std::size(kEmployeeWriteColumns); ++i) {
        // The comma operator puts both separators under the one condition; neither list starts
        // with a comma.
        if (i) cols += ", ", vals += ", ";
        cols += kEmployeeWriteColumns[i];
        vals += "?" + std::to_string(i + 1);
    }
    return "INSERT INTO employees (" + cols + ") VALUES (" + vals + ")";
}

// Uses the same table and numbers as the insert, so bind_employee_columns serves both. Columns
// outside the table, such as wage_account_id or state_rate_table, keep their stored value through
// an update.
std::string build_employee_update_sql() {
    std::string sql = "UPDATE employees SET ";
    for (std::size_t i = 0; i < std::size(kEmployeeWriteColumns); ++i) {
        const std::string col(kEmployeeWriteColumns[i]);
        const std::string n = "?" + std::to_string(i + 1);
        if (i) sql += ", ";
        // The full bank numbers are not loaded by load_employee, so an employee that is loaded,
        // changed and saved carries none. Binding NULL here keeps the stored number instead of
        // wiping it; it follows that a NULL cannot clear one. Other columns, bank_name among them,
        // take NULL as given.
        if (col == "bank_routing_number" || col == "bank_account_number") sql += col + " = COALESCE(" + n + ", " + col + ")";
        else sql += col + " = " + n;
    }
    // The id comes right after the 65 columns. Adding a column to the table moves it: this number
    // and the bind in update_employee_row must then both become 67. SQLite's datetime('now') is in
    // UTC.
    return sql + ", updated_at = datetime('now') WHERE id = ?66";
}

const std::string& employee_insert_sql() {
    // Built on the first call and reused; C++ runs the initialization of a local static once even
    // when threads arrive together.
    static const std::string s = build_employee_insert_sql();
    return s;
}
const std::string& employee_update_sql() {
    static const std::string s = build_employee_update_sql();
    return s;
}

// These words must match what employee_employment_type_of compares with, or a saved value would
// load as full time. The default leaves the switch so that a value outside the enumeration is also
// stored as a known word.
const char* employee_employment_type_text(models::EmploymentType t) {
    switch (t) {
        case models::EmploymentType::PartTime: return "part_time";
        case models::EmploymentType::Contractor: return "contractor";
        case models::EmploymentType::FullTime: break;
    }
    return "full_time";
}
const char* employee_pay_type_text(models::PayType t) { return t == models::PayType::Hourly ? "hourly" : "salary"; }
const char* employee_pay_frequency_text(models::PayFrequency f) {
    switch (f) {
        case models::PayFrequency::Weekly: return "weekly";
        case models::PayFrequency::Semimonthly: return "semimonthly";
        case models::PayFrequency::Monthly: return "monthly";
        case models::PayFrequency::Biweekly: break;
    }
    return "biweekly";
}
const char* employee_filing_status_text(models::FilingStatus f) {
    switch (f) {
        case models::FilingStatus::MarriedFilingJointly: return "married_filing_jointly";
        case models::FilingStatus::MarriedFilingSeparately: return "married_filing_separately";
        case models::FilingStatus::HeadOfHousehold: return "head_of_household";
        case models::FilingStatus::Single: break;
    }
    return "single";
}

// Lenient readings of the stored enumeration texts (NULL and unknown texts
// take the first value).
models::EmploymentType employee_employment_type_of(const std::optional<std::string>& t) {
    // Comparing an empty optional with a text is false, so NULL needs no test of its own and falls
    // through to the last return.
    if (t == "part_time") return models::EmploymentType::PartTime;
    if (t == "contractor") return models::EmploymentType::Contractor;
    return models::EmploymentType::FullTime;
}
models::PayFrequency employee_pay_frequency_of(const std::optional<std::string>& t) {
    if (t == "weekly") return models::PayFrequency::Weekly;
    if (t == "semimonthly") return models::PayFrequency::Semimonthly;
    if (t == "monthly") return models::PayFrequency::Monthly;
    return models::PayFrequency::Biweekly;
}
models::FilingStatus employee_filing_status_of(const std::optional<std::string>& t) {
    if (t == "married_filing_jointly") return models::FilingStatus::MarriedFilingJointly;
    if (t == "married_filing_separately") return models::FilingStatus::MarriedFilingSeparately;
    if (t == "head_of_household") return models::FilingStatus::HeadOfHousehold;
    return models::FilingStatus::Single;
}

// Binds ?1..?64 of the insert and the update.
DbResult<void> bind_employee_columns(db::Stmt& st, const models::Employee& e) {
    // Fills ?1 to ?32, employee_number to deductions, in the order of kEmployeeWriteColumns. The
    // order is checked by nothing: two swapped texts, such as city and state, would be stored in
    // each other's column without an error.
    auto a = st.bind_all(e.employee_number, e.first_name, e.last_name, e.email, e.phone, e.address_line1,
                         e.address_line2, e.city, e.state, e.postal_code, e.country, e.hire_date, e.termination_date,
                         employee_employment_type_text(e.employment_type), e.department, e.job_title,
                         employee_pay_type_text(e.pay_type), e.pay_rate, employee_pay_frequency_text(e.pay_frequency),
                         e.tax_filing_status, e.federal_allowances, e.state_allowances, e.additional_withholding,
                         e.bank_name, e.bank_routing_number, e.bank_account_number, e.is_active,
                         employee_filing_status_text(e.filing_status), e.multiple_jobs, e.dependent_credit, e.other_income,
                         e.deductions);
    // Stops at the first failure; the remaining values are not tried and the caller does not run
    // the statement.
    if (!a) return a;
    // The number of values bound above. A value added to or taken from that call must change it
    // too, or every later value lands one column off.
    const int base = 32;
    int i = base;
    DbResult<void> r;
    // Raises the number first, so the first call binds ?33. After a failure the later calls do
    // nothing, and r still holds the first error when it is returned.
    auto put = [&](const auto& v) {
        if (r) r = st.bind(++i, v);
    };
    put(e.extra_withholding);
    put(e.state_filing_status);
    put(e.state_extra_withholding);
    // The account type passes through stored_deposit_account_type here and again in
    // read_employee_row, so the same rule applies in both directions.
    put(models::stored_deposit_account_type(e.bank_account_type));
    put(e.ssn_last_four);
    put(e.is_shareholder_owner);
    put(e.shareholder_health_insurance);
    put(e.retirement_plan_type);
    put(e.retirement_contribution_type);
    put(e.retirement_contribution_value);
    put(e.employer_match_percent);
    put(e.employer_match_limit);
    put(e.health_insurance_premium);
    put(e.health_insurance_pretax);
    put(e.dental_insurance_premium);
    put(e.vision_insurance_premium);
    put(e.hsa_contribution);
    put(e.overtime_multiplier);
    put(e.double_time_multiplier);
    put(e.overtime_rule);
    put(e.pto_accrual_rate);
    put(e.pto_accrual_period);
    put(e.pto_balance);
    put(e.pto_max_accrual);
    put(e.sick_balance);
    put(e.work_state);
    put(e.is_international);
    put(e.work_country);
    put(e.fica_exempt);
    put(e.futa_exempt);
    put(e.suta_exempt);
    put(e.class_id);
    // The last of 33 single binds: 32 + 33 = 65, which matches service_id at the end of the column
    // table.
    put(e.service_id);
    return r;
}

// load_employee's columns, read by name.
enum EmployeeLoadCol : std::size_t {
    // Each value is an index into kEmployeeLoadNames, so the two lists must keep the same order:
    // kEmpFiling is 20 and the name at index 20 is "filing_status". A name added in the middle of
    // one needs its partner at the same place in the other.
    kEmpId, kEmpNumber, kEmpFirst, kEmpLast, kEmpEmail, kEmpPhone, kEmpAddr1, kEmpAddr2, kEmpCity, kEmpState,
    kEmpPostal, kEmpCountry, kEmpHire, kEmpTerm, kEmpEmployment, kEmpDept, kEmpJob, kEmpPayType, kEmpPayRate,
    kEmpPayFreq, kEmpFiling, kEmpMultiple, kEmpDependent, kEmpOtherIncome, kEmpDeductions, kEmpExtraWh,
    kEmpTaxFiling, kEmpFedAllow, kEmpStateAllow, kEmpAddlWh, kEmpStateFiling, kEmpStateAddlAllow,
    kEmpStateExemption, kEmpStateRate, kEmpStateExempt, kEmpStateRateTable, kEmpStateExtra, kEmpStateReduced,
    kEmpBankName, kEmpBankLastFour, kEmpBankType, kEmpSsnLastFour, kEmpShareholder, kEmpShareholderHealth,
    kEmpFica, kEmpFuta, kEmpSuta, kEmpRetPlan, kEmpRetType, kEmpRetValue, kEmpMatchPct, kEmpMatchLimit,
    kEmpHealth, kEmpPretax, kEmpDental, kEmpVision, kEmpHsa, kEmpOtMult, kEmpDtMult, kEmpOtRule, kEmpPtoRate,
    kEmpPtoPeriod, kEmpPtoBalance, kEmpPtoMax, kEmpSick, kEmpWorkState, kEmpIntl, kEmpWorkCountry, kEmpClass,
    kEmpWageAccount, kEmpActive, kEmpCreated, kEmpUpdated, kEmpService,
};
// Serves twice, as the SELECT list and as the names the lookup searches for. It holds columns that
// the write table lacks, such as bank_account_last_four and wage_account_id, and leaves out the
// full bank numbers.
constexpr std::string_view kEmployeeLoadNames[] = {
    "id", "employee_number", "first_name", "last_name", "email", "phone", "address_line1", "address_line2", "city",
    "state", "postal_code", "country", "hire_date", "termination_date", "employment_type", "department",
    "job_title", "pay_type", "pay_rate", "pay_frequency", "filing_status", "multiple_jobs", "dependent_credit",
    "other_income", "deductions", "extra_withholding", "tax_filing_status", "federal_allowances",
    "state_allowances", "additional_withholding", "state_filing_status", "state_additional_allowances",
    "state_exemption_amount", "state_withholding_rate", "state_withholding_exempt", "state_rate_table",
    "state_extra_withholding", "state_reduced_withholding", "bank_name", "bank_account_last_four",
    "bank_account_type", "ssn_last_four", "is_shareholder_owner", "shareholder_health_insurance", "fica_exempt",
    "futa_exempt", "suta_exempt", "retirement_plan_type", "retirement_contribution_type",
    "retirement_contribution_value", "employer_match_percent", "employer_match_limit", "health_insurance_premium",
    "health_insurance_pretax", "dental_insurance_premium", "vision_insurance_premium", "hsa_contribution",
    "overtime_multiplier", "double_time_multiplier", "overtime_rule", "pto_accrual_rate", "pto_accrual_period",
    "pto_balance", "pto_max_accrual", "sick_balance", "work_state", "is_international", "work_country",
    "class_id", "wage_account_id", "is_active", "created_at", "updated_at", "service_id",
};

// row_version is appended outside the name table because read_employee_row does not read it;
// load_employee picks it up by wrapping that reader in with_row_version.
std::string build_employee_load_sql() {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(kEmployeeLoadNames); ++i) {
        if (i) sql += ", ";
        sql += kEmployeeLoadNames[i];
    }
    return sql + ", row_version FROM employees WHERE id = ?1";
}

// A boolean whose NULL takes `if_null`; otherwise true only for exactly 1.
bool employee_flag_or(rows::RowReader& r, rows::Column c, bool if_null) {
    // A stored 2 gives false even where the default for NULL is true.
    const std::optional<std::int32_t> v = r.opt_int32(c);
    return v ? *v == 1 : if_null;
}

// Reads required columns with text, integer, int32 and real, where a NULL fails the row, and fills
// in defaults for the optional ones. The defaults become real data on the next save: an
// overtime_multiplier of NULL loads as 1.5, and update_employee_row then stores 1.5.
DbResult<models::Employee> read_employee_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::Employee e;
    e.id = r.integer(cols[kEmpId]);
    e.employee_number = r.opt_text(cols[kEmpNumber]);
    e.first_name = r.text(cols[kEmpFirst]);
    e.last_name = r.text(cols[kEmpLast]);
    e.email = r.opt_text(cols[kEmpEmail]);
    e.phone = r.opt_text(cols[kEmpPhone]);
    e.address_line1 = r.opt_text(cols[kEmpAddr1]);
    e.address_line2 = r.opt_text(cols[kEmpAddr2]);
    e.city = r.opt_text(cols[kEmpCity]);
    e.state = r.opt_text(cols[kEmpState]);
    e.postal_code = r.opt_text(cols[kEmpPostal]);
    e.country = r.opt_text(cols[kEmpCountry]);
    e.hire_date = r.opt_text(cols[kEmpHire]);
    e.termination_date = r.opt_text(cols[kEmpTerm]);
    e.employment_type = employee_employment_type_of(r.opt_text(cols[kEmpEmployment]));
    e.department = r.opt_text(cols[kEmpDept]);
    e.job_title = r.opt_text(cols[kEmpJob]);
    // Only "hourly" counts as hourly; NULL and other texts give a salaried employee.
    e.pay_type = r.opt_text(cols[kEmpPayType]) == "hourly" ? models::PayType::Hourly : models::PayType::Salary;
    e.pay_rate = r.real(cols[kEmpPayRate]);
    e.pay_frequency = employee_pay_frequency_of(r.opt_text(cols[kEmpPayFreq]));
    e.filing_status = employee_filing_status_of(r.opt_text(cols[kEmpFiling]));
    e.multiple_jobs = r.int32_is_one(cols[kEmpMultiple]);
    e.dependent_credit = r.opt_real(cols[kEmpDependent]).value_or(0.0);
    e.other_income = r.opt_real(cols[kEmpOtherIncome]).value_or(0.0);
    e.deductions = r.opt_real(cols[kEmpDeductions]).value_or(0.0);
    e.extra_withholding = r.opt_real(cols[kEmpExtraWh]).value_or(0.0);
    e.tax_filing_status = r.opt_text(cols[kEmpTaxFiling]);
    e.federal_allowances = r.int32(cols[kEmpFedAllow]);
    e.state_allowances = r.int32(cols[kEmpStateAllow]);
    e.additional_withholding = r.real(cols[kEmpAddlWh]);
    e.state_filing_status = r.opt_text(cols[kEmpStateFiling]);
    e.state_additional_allowances = r.opt_int32(cols[kEmpStateAddlAllow]).value_or(0);
    e.state_exemption_amount = r.opt_real(cols[kEmpStateExemption]).value_or(0.0);
    // Stays absent when NULL, unlike the amounts around it that turn into 0, so "no rate given"
    // remains distinct from a rate of 0.
    e.state_withholding_rate = r.opt_real(cols[kEmpStateRate]);
    e.state_withholding_exempt = employee_flag_or(r, cols[kEmpStateExempt], false);
    e.state_rate_table = r.opt_text(cols[kEmpStateRateTable]);
    e.state_extra_withholding = r.opt_real(cols[kEmpStateExtra]).value_or(0.0);
    e.state_reduced_withholding = r.opt_real(cols[kEmpStateReduced]).value_or(0.0);
    e.bank_name = r.opt_text(cols[kEmpBankName]);
    e.bank_account_last_four = r.opt_text(cols[kEmpBankLastFour]);
    e.bank_account_type = models::stored_deposit_account_type(r.opt_text(cols[kEmpBankType]));
    e.ssn_last_four = r.opt_text(cols[kEmpSsnLastFour]);
    e.is_shareholder_owner = employee_flag_or(r, cols[kEmpShareholder], false);
    e.shareholder_health_insurance = r.opt_real(cols[kEmpShareholderHealth]).value_or(0.0);
    e.fica_exempt = employee_flag_or(r, cols[kEmpFica], false);
    e.futa_exempt = employee_flag_or(r, cols[kEmpFuta], false);
    e.suta_exempt = employee_flag_or(r, cols[kEmpSuta], false);
    e.retirement_plan_type = r.opt_text(cols[kEmpRetPlan]).value_or("none");
    e.retirement_contribution_type = r.opt_text(cols[kEmpRetType]).value_or("percent");
    e.retirement_contribution_value = r.opt_real(cols[kEmpRetValue]).value_or(0.0);
    e.employer_match_percent = r.opt_real(cols[kEmpMatchPct]).value_or(0.0);
    e.employer_match_limit = r.opt_real(cols[kEmpMatchLimit]).value_or(0.0);
    e.health_insurance_premium = r.opt_real(cols[kEmpHealth]).value_or(0.0);
    // The one flag here whose NULL means true: health premiums count as pretax unless the row says
    // otherwise.
    e.health_insurance_pretax = employee_flag_or(r, cols[kEmpPretax], true);
    e.dental_insurance_premium = r.opt_real(cols[kEmpDental]).value_or(0.0);
    e.vision_insurance_premium = r.opt_real(cols[kEmpVision]).value_or(0.0);
    e.hsa_contribution = r.opt_real(cols[kEmpHsa]).value_or(0.0);
    e.overtime_multiplier = r.opt_real(cols[kEmpOtMult]).value_or(1.5);
    e.double_time_multiplier = r.opt_real(cols[kEmpDtMult]).value_or(2.0);
    e.overtime_rule = r.opt_text(cols[kEmpOtRule]).value_or("weekly_40");
    e.pto_accrual_rate = r.opt_real(cols[kEmpPtoRate]).value_or(0.0);
    e.pto_accrual_period = r.opt_text(cols[kEmpPtoPeriod]).value_or("per_pay_period");
    e.pto_balance = r.opt_real(cols[kEmpPtoBalance]).value_or(0.0);
    e.pto_max_accrual = r.opt_real(cols[kEmpPtoMax]).value_or(0.0);
    e.sick_balance = r.opt_real(cols[kEmpSick]).value_or(0.0);
    e.work_state = r.opt_text(cols[kEmpWorkState]);
    e.is_international = employee_flag_or(r, cols[kEmpIntl], false);
    // NULL means work in the United States, while work_state above has no default and stays
    // absent.
    e.work_country = r.opt_text(cols[kEmpWorkCountry]).value_or("US");
    e.class_id = r.opt_integer(cols[kEmpClass]);
    e.wage_account_id = r.opt_integer(cols[kEmpWageAccount]);
    e.is_active = r.int32_is_one(cols[kEmpActive]);
    e.created_at = r.opt_text(cols[kEmpCreated]);
    e.updated_at = r.opt_text(cols[kEmpUpdated]);
    e.service_id = r.lenient_opt_integer(cols[kEmpService]);
    return r.finish(std::move(e));
}

// Indexes into kEmployeeSummaryNames, in that table's order rather than the SELECT's. pay_type is
// first here but seventh in kEmployeeListHead, which works because columns are found by name.
enum EmployeeSummaryCol : std::size_t {
    kSumPayType, kSumId, kSumNumber, kSumFullName, kSumEmail, kSumDept, kSumJob, kSumPayRate, kSumActive,
    kSumPayFreq, kSumEmployment, kSumTerm,
};
constexpr std::string_view kEmployeeSummaryNames[] = {
    "pay_type", "id", "employee_number", "full_name", "email", "department", "job_title", "pay_rate",
    "is_active", "pay_frequency", "employment_type", "termination_date",
};

// The aliases are needed: the lookup searches for full_name, pay_frequency and employment_type,
// and an expression without an alias has no dependable name. COALESCE supplies the same defaults
// as the full load, so the reader can treat both as required. Joining with || gives NULL when
// either name is NULL, and the row then fails.
constexpr std::string_view kEmployeeListHead =
    "SELECT id, employee_number, first_name || ' ' || last_name AS full_name, email, department, job_title, "
    "pay_type, pay_rate, is_active, COALESCE(pay_frequency, 'biweekly') AS pay_frequency, "
    "COALESCE(employment_type, 'full_time') AS employment_type, termination_date FROM employees WHERE 1=1";

}  // namespace

namespace {

// The lookup belongs to the caller, so one can serve a whole result. It must be built over
// kEmployeeSummaryNames, since the kSum values index that table.
DbResult<models::EmployeeSummary> read_summary_with(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::EmployeeSummary s;
    s.pay_type = r.text(cols[kSumPayType]) == "hourly" ? models::PayType::Hourly : models::PayType::Salary;
    s.id = r.integer(cols[kSumId]);
    s.employee_number = r.opt_text(cols[kSumNumber]);
    s.full_name = r.text(cols[kSumFullName]);
    s.email = r.opt_text(cols[kSumEmail]);
    s.department = r.opt_text(cols[kSumDept]);
    s.job_title = r.opt_text(cols[kSumJob]);
    s.pay_rate = r.real(cols[kSumPayRate]);
    s.is_active = r.int32_is_one(cols[kSumActive]);
    s.pay_frequency = r.text(cols[kSumPayFreq]);
    s.employment_type = r.text(cols[kSumEmployment]);
    s.termination_date = r.opt_text(cols[kSumTerm]);
    return r.finish(std::move(s));
}

}  // namespace

// For callers that hand over a plain row reader: it builds a fresh lookup on each call, where
// query_employees shares one across its rows.
DbResult<models::EmployeeSummary> read_employee_summary_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kEmployeeSummaryNames);
    return read_summary_with(st, cols);
}

DbResult<models::EmployeePayLine> read_employee_pay_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::EmployeePayLine l;
    // Both ids may be absent; the positions are those of the pay line query in load_employee.
    l.class_id = r.opt_integer(0);
    l.account_id = r.opt_integer(1);
    return r.finish(std::move(l));
}

DbResult<models::DirectDepositEmployee> read_direct_deposit_employee_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::DirectDepositEmployee d;
    d.employee_id = r.integer(0);
    d.employee_name = r.text(1);
    const auto type = r.opt_text(2);
    const auto kind = models::read_deposit_account_type(type);
    // A recognized account type is shown in its standard wording, an unrecognized one exactly as
    // stored, so an odd value stays visible instead of passing for a known type.
    d.account_type = kind ? std::string(models::deposit_account_type_text(*kind)) : type.value_or("");
    d.account_last_four = r.opt_text(3);
    d.prenote_date = r.opt_text(4);
    return r.finish(std::move(d));
}

// Lists active employees who have both a routing and an account number; COALESCE makes NULL and
// blank count alike as missing. The inner query finds the latest prenote file containing the
// employee. MAX over no rows is NULL, so someone without a prenote is still listed, with no date.
Result<std::vector<models::DirectDepositEmployee>> list_direct_deposit_employees(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT e.id, e.first_name || ' ' || e.last_name, e.bank_account_type, "
        "e.bank_account_last_four, (SELECT MAX(f.created_at) FROM direct_deposit_files f "
        "JOIN direct_deposit_entries de ON de.file_id = f.id WHERE f.kind = 'prenote' AND de.employee_id = e.id) "
        "FROM employees e WHERE e.is_active = 1 AND COALESCE(e.bank_routing_number, '') != '' "
        "AND COALESCE(e.bank_account_number, '') != '' ORDER BY e.last_name, e.first_name",
        read_direct_deposit_employee_row));
}

// Conditions are numbered in the order they are added: a search plus a department uses ?1 to ?3
// for the pattern and ?4 for the department. Without filters the list head's always-true condition
// stands alone and every employee qualifies, active or not.
Result<std::vector<models::EmployeeSummary>> query_employees(db::Database& db, const models::EmployeeFilter& f) {
    rows::BuiltQuery q(kEmployeeListHead);
    if (f.search) {
        const std::string pattern = "%" + *f.search + "%";
        q.add(" AND (first_name LIKE ?", pattern);
        q.add(" OR last_name LIKE ?", pattern);
        q.add(" OR email LIKE ?", pattern);
        // Closes the group opened with first_name; otherwise the OR terms would let employees
        // through who fail the department or active filter.
        q.append(")");
    }
    if (f.department) q.add(" AND department = ?", *f.department);
    if (f.is_active) q.add(" AND is_active = ?", std::int64_t{*f.is_active ? 1 : 0});
    q.append(" ORDER BY last_name, first_name");
    std::optional<std::int64_t> page, per_page;
    if (f.page) page = *f.page;
    if (f.per_page) per_page = *f.per_page;
    q.append(rows::pagination_clause(page, per_page));

    // Taken before the statement is prepared and declared before it: locals are destroyed in
    // reverse order, so the statement is gone before the lock is released.
    auto guard = db::lock_connection(db);
    auto st = q.prepare(guard.conn());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    // One name lookup for the whole statement.
    rows::ColumnLookup cols(kEmployeeSummaryNames);
    std::vector<models::EmployeeSummary> out;
    for (;;) {
        // Three outcomes: a failure, false at the end of the rows, or true with a row to read. A
        // failure in a step or a row discards the employees gathered so far, so the caller gets
        // the full list or an error, not a part of it.
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        auto row = read_summary_with(*st, cols);
        if (!row) return fail(AppError::from_sqlite(row.error()));
        out.push_back(std::move(*row));
    }
    return out;
}

// Reads the employee and then the pay lines under one guard, so no other user of the lock can
// change the lines between the two queries. A missing employee ends the call before the second
// query; an employee without pay lines is returned with an empty list.
Result<models::Employee> load_employee(db::Database& db, std::int64_t id) {
    static const std::string sql = build_employee_load_sql();
    auto guard = db::lock_connection(db);
    rows::ColumnLookup cols(kEmployeeLoadNames);
    auto row = guard->query_optional(
        sql, rows::with_row_version([&](const db::Stmt& st) { return read_employee_row(st, cols); }), id);
    auto e = rows::found_or(std::move(row), "Employee " + std::to_string(id) + " not found");
    if (!e) return e;
    // sort_order holds the position given by replace_wage_account_and_pay_lines; id settles ties
    // so that the order stays stable.
    auto lines = guard->query_all(
        "SELECT class_id, account_id FROM employee_pay_lines WHERE employee_id = ?1 ORDER BY sort_order, id",
        read_employee_pay_line_row, id);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    e->pay_lines = std::move(*lines);
    return e;
}

// Prepares, binds and runs step by step, and the first failure ends the call. The pay lines and
// the wage account in e are not stored here; they need the id this returns.
Result<std::int64_t> insert_employee_row(db::Database& db, const models::Employee& e) {
    auto guard = db::lock_connection(db);
    auto st = guard->prepare(employee_insert_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = bind_employee_columns(*st, e); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto run = st->run(); !run) return fail(AppError::from_sqlite(run.error()));
    // Read while the guard is still held, since another insert on the same connection would
    // replace the value.
    return guard->last_insert_rowid();
}

Result<std::int64_t> update_employee_row(db::Database& db, const models::Employee& e) {
    auto guard = db::lock_connection(db);
    auto st = guard->prepare(employee_update_sql());
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = bind_employee_columns(*st, e); !b) return fail(AppError::from_sqlite(b.error()));
    // Parameter 66 is the id in the WHERE clause, bound separately because the insert shares the
    // binding function and has no such parameter.
    if (auto b = st->bind(66, e.id); !b) return fail(AppError::from_sqlite(b.error()));
    auto run = st->run();
    if (!run) return fail(AppError::from_sqlite(run.error()));
    // Hands on the result of the run unjudged: an id that matches no row is not turned into an
    // error here.
    return *run;
}

// Replaces the whole set instead of comparing old and new lines, so the lines get new rows each
// time and an empty list removes them all. An absent wage account clears the column. No
// transaction is opened here: if the second insert fails, the delete and the first insert are not
// undone by this function, so the change is all or nothing only inside a transaction of the
// caller.
Status replace_wage_account_and_pay_lines(db::Database& db, std::int64_t id,
                                          const std::optional<std::int64_t>& wage_account_id,
                                          const std::vector<models::EmployeePayLine>& lines) {
    auto guard = db::lock_connection(db);
    if (auto r = guard->execute("UPDATE employees SET wage_account_id = ?1 WHERE id = ?2", wage_account_id, id); !r)
        return fail(AppError::from_sqlite(r.error()));
    // The old lines must go before the inserts, or this statement would delete the new ones as
    // well.
    if (auto r = guard->execute("DELETE FROM employee_pay_lines WHERE employee_id = ?1", id); !r)
        return fail(AppError::from_sqlite(r.error()));
    std::int64_t order = 0;
    for (const models::EmployeePayLine& l : lines) {
        auto r = guard->execute(
            "INSERT INTO employee_pay_lines (employee_id, class_id, account_id, sort_order) VALUES (?1, ?2, ?3, ?4)",
            id, l.class_id, l.account_id, order++);
        if (!r) return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

}  // namespace qv::repo
