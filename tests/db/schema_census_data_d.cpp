// Expected columns of the company schema, table by table, in their final
// order. Format: see schema_census_data.hpp.
#include "db/schema_census_data.hpp"

namespace qv::test {

namespace {

// Holds the employee, pay run and paycheck part of the expected schema as compile-time text, one
// row per table: the table name, then a raw string with one column per line. Everything between
// the raw string delimiters is data, so a C++ comment written there would become part of the
// expected text; notes belong between rows. Line order carries meaning: in employees, service_id
// stands last, well after created_at, and moving it up beside department would describe a
// different table. References may point outside this array, as payroll_items does with
// direct_deposit_files, or back to the same table, as pay_runs.voids_run_id does.
constexpr CensusTable kTablesD[] = {
    // Employee tables
    {"employees", R"(
        id INTEGER PK AI
        employee_number TEXT UQ
        first_name TEXT NN
        last_name TEXT NN
        email TEXT
        phone TEXT
        address_line1 TEXT
        address_line2 TEXT
        city TEXT
        state TEXT
        postal_code TEXT
        country TEXT = 'US'
        hire_date TEXT
        termination_date TEXT
        employment_type TEXT = 'full_time'
        department TEXT
        job_title TEXT
        pay_type TEXT = 'salary'
        pay_rate REAL NN
        pay_frequency TEXT = 'biweekly'
        tax_filing_status TEXT = 'single'
        federal_allowances INTEGER = 0
        state_allowances INTEGER = 0
        additional_withholding REAL = 0
        bank_name TEXT
        bank_routing_number TEXT
        bank_account_number TEXT
        is_active INTEGER = 1
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        filing_status TEXT = 'single'
        multiple_jobs INTEGER = 0
        dependent_credit REAL = 0
        other_income REAL = 0
        deductions REAL = 0
        extra_withholding REAL = 0
        state_filing_status TEXT
        state_extra_withholding REAL = 0
        bank_account_type TEXT
        ssn_last_four TEXT
        is_shareholder_owner INTEGER NN = 0
        shareholder_health_insurance REAL NN = 0
        retirement_plan_type TEXT = 'none'
        retirement_contribution_type TEXT = 'percent'
        retirement_contribution_value REAL = 0
        employer_match_percent REAL = 0
        employer_match_limit REAL = 0
        health_insurance_premium REAL = 0
        health_insurance_pretax INTEGER = 1
        dental_insurance_premium REAL = 0
        vision_insurance_premium REAL = 0
        hsa_contribution REAL = 0
        overtime_multiplier REAL = 1.5
        double_time_multiplier REAL = 2.0
        overtime_rule TEXT = 'weekly_40'
        pto_accrual_rate REAL = 0
        pto_accrual_period TEXT = 'per_pay_period'
        pto_balance REAL = 0
        pto_max_accrual REAL = 0
        sick_balance REAL = 0
        work_state TEXT
        is_international INTEGER = 0
        work_country TEXT = 'US'
        ssn_encrypted TEXT
        fica_exempt INTEGER NN = 0
        futa_exempt INTEGER NN = 0
        suta_exempt INTEGER NN = 0
        bank_account_last_four TEXT
        class_id INTEGER -> classes
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        state_additional_allowances INTEGER NN = 0
        state_exemption_amount REAL NN = 0
        state_withholding_rate REAL
        state_withholding_exempt INTEGER NN = 0
        state_rate_table TEXT
        state_reduced_withholding REAL NN = 0
        wage_account_id INTEGER -> accounts
        service_id INTEGER -> services
    )"},
    {"employee_pay_lines", R"(
        id INTEGER PK AI
        employee_id INTEGER NN -> employees CASCADE
        class_id INTEGER -> classes
        account_id INTEGER -> accounts
        sort_order INTEGER NN = 0
    )"},
    {"garnishments", R"(
        id INTEGER PK AI
        employee_id INTEGER NN -> employees CASCADE
        garnishment_type TEXT NN
        description TEXT
        method TEXT NN = 'fixed'
        amount REAL NN = 0
        percent REAL NN = 0
        max_percent REAL NN = 25
        priority INTEGER NN = 100
        is_active INTEGER NN = 1
        created_at TEXT = datetime('now')
    )"},
    {"pto_ledger", R"(
        id INTEGER PK AI
        employee_id INTEGER NN -> employees
        pay_run_id INTEGER -> pay_runs
        entry_date TEXT NN
        leave_type TEXT NN
        kind TEXT NN
        hours REAL NN
        balance_after REAL NN
        note TEXT
        created_at TEXT NN = datetime('now')
    )"},
    {"workers_comp_classes", R"(
        id INTEGER PK AI
        code TEXT NN
        description TEXT
        state TEXT
        rate_per_100 REAL NN = 0
        is_active INTEGER NN = 1
    )"},
    {"employee_workers_comp", R"(
        employee_id INTEGER PK -> employees
        class_id INTEGER NN -> workers_comp_classes
    )"},
    {"new_hire_reports", R"(
        employee_id INTEGER PK -> employees
        reported_on TEXT NN
        note TEXT
    )"},
    {"prior_payroll", R"(
        id INTEGER PK AI
        employee_id INTEGER NN -> employees CASCADE
        tax_year INTEGER NN
        as_of TEXT NN
        gross_wages REAL NN = 0
        box1_wages REAL NN = 0
        federal_tax REAL NN = 0
        state_tax REAL NN = 0
        state_wages REAL NN = 0
        ss_taxable_wages REAL NN = 0
        employee_ss_tax REAL NN = 0
        medicare_taxable_wages REAL NN = 0
        employee_medicare_tax REAL NN = 0
        ss_tips REAL NN = 0
        employer_ss_tax REAL NN = 0
        employer_medicare_tax REAL NN = 0
        employer_futa REAL NN = 0
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        UNIQUE employee_id,tax_year
    )"},
    // Pay run and paycheck tables
    {"pay_runs", R"(
        id INTEGER PK AI
        pay_run_number TEXT NN UQ
        pay_period_start TEXT NN
        pay_period_end TEXT NN
        pay_date TEXT NN
        status TEXT = 'draft'
        total_gross_pay REAL = 0
        total_deductions REAL = 0
        total_net_pay REAL = 0
        total_employer_taxes REAL = 0
        journal_entry_id INTEGER -> journal_entries
        approved_at TEXT
        approved_by TEXT
        processed_at TEXT
        created_at TEXT = datetime('now')
        updated_at TEXT = datetime('now')
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        run_type TEXT NN = 'regular'
        posting_version INTEGER
        voided_at TEXT
        void_reason TEXT
        voids_run_id INTEGER -> pay_runs
        void_journal_entry_id INTEGER
    )"},
    {"payroll_items", R"(
        id INTEGER PK AI
        pay_run_id INTEGER NN -> pay_runs CASCADE
        employee_id INTEGER NN -> employees
        regular_hours REAL = 0
        overtime_hours REAL = 0
        regular_pay REAL = 0
        overtime_pay REAL = 0
        gross_pay REAL = 0
        federal_tax REAL = 0
        state_tax REAL = 0
        social_security REAL = 0
        medicare REAL = 0
        other_deductions REAL = 0
        total_deductions REAL = 0
        net_pay REAL = 0
        employer_social_security REAL = 0
        employer_medicare REAL = 0
        employer_futa REAL = 0
        employer_suta REAL = 0
        created_at TEXT = datetime('now')
        retirement_employee REAL = 0
        retirement_employer REAL = 0
        health_insurance REAL = 0
        dental_insurance REAL = 0
        vision_insurance REAL = 0
        hsa_contribution REAL = 0
        double_time_hours REAL = 0
        double_time_pay REAL = 0
        vacation_hours REAL = 0
        vacation_pay REAL = 0
        sick_hours REAL = 0
        sick_pay REAL = 0
        work_state TEXT
        bonus_pay REAL = 0
        commission_pay REAL = 0
        employer_fringe_cost REAL = 0
        tips REAL = 0
        cash_tips REAL = 0
        ss_taxable_wages REAL NN = 0
        medicare_taxable_wages REAL NN = 0
        reimbursements REAL NN = 0
        advance_amount REAL NN = 0
        advance_repayment REAL NN = 0
        garnishment_amount REAL NN = 0
        row_version INTEGER NN = 0
        created_by TEXT
        updated_by TEXT
        check_number TEXT
        check_bank_account_id INTEGER -> bank_accounts
        check_line_id INTEGER
        check_printed_at TEXT
        shareholder_health REAL NN = 0
        supplemental_flat INTEGER NN = 0
        class_id INTEGER
        direct_deposit_file_id INTEGER -> direct_deposit_files
    )"},
    {"payroll_item_splits", R"(
        id INTEGER PK AI
        payroll_item_id INTEGER NN -> payroll_items CASCADE
        class_id INTEGER -> classes
        account_id INTEGER -> accounts
        hours REAL NN = 0
        sort_order INTEGER NN = 0
    )"},
    {"payroll_wage_allocations", R"(
        id INTEGER PK AI
        payroll_item_id INTEGER NN -> payroll_items CASCADE
        project_id INTEGER -> projects
        description TEXT
        hours REAL NN = 0
        rate REAL NN = 0
        amount REAL NN = 0
        created_at TEXT = datetime('now')
        work_state TEXT
        base_rate REAL NN = 0
        health_welfare_rate REAL = 0
        health_welfare_as_cash INTEGER = 0
        pension_rate REAL = 0
        pension_as_cash INTEGER = 0
        training_rate REAL = 0
        training_as_cash INTEGER = 0
        other_fringe_rate REAL = 0
        other_fringe_as_cash INTEGER = 0
        taxable_amount REAL = 0
        employer_fringe_amount REAL = 0
    )"},
    {"paycheck_reissues", R"(
        id INTEGER PK AI
        payroll_item_id INTEGER NN -> payroll_items
        bank_account_id INTEGER -> bank_accounts
        old_check_number TEXT NN
        new_check_number TEXT NN
        reissued_on TEXT NN
        journal_entry_id INTEGER -> journal_entries
        reason TEXT
        created_at TEXT NN = datetime('now')
    )"},
    {"paycheck_copies", R"(
        id INTEGER PK AI
        payroll_item_id INTEGER NN -> payroll_items CASCADE
        check_number TEXT
        printed_at TEXT NN
        pdf BLOB NN
        missing_letters TEXT NN = ''
    )"},
    {"pay_run_hidden_columns", R"(
        column_key TEXT PK
    )"},
};

}  // namespace

// The array has internal linkage, so other source files reach these rows through this function.
// The span takes its length from the array, whose size comes from its initializer: 15 rows now, 16
// after one more is added, with no count to keep in step. Nothing is copied; the span points at
// static storage, so it stays valid after the return and callers can keep it or the rows it refers
// to. The element type is const, so a caller cannot alter the expectations for a later one.
std::span<const CensusTable> census_tables_d() { return kTablesD; }

}  // namespace qv::test
