// The first step's project, time, employee, pay run and mileage tables.
#include "db/schema/steps_001_080_sql.hpp"

namespace qv::db::schema {

// Projects and time entries.
extern const std::string_view kProjectTables = R"sql(
CREATE TABLE IF NOT EXISTS projects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER REFERENCES customers(id),
    name TEXT NOT NULL,
    description TEXT,
    status TEXT DEFAULT 'active',
    budget_hours REAL,
    budget_amount REAL,
    hourly_rate REAL,
    start_date TEXT,
    end_date TEXT,
    is_billable INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_projects_customer ON projects(customer_id);
CREATE INDEX IF NOT EXISTS idx_projects_status ON projects(status);
CREATE TABLE IF NOT EXISTS time_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id INTEGER REFERENCES projects(id),
    customer_id INTEGER REFERENCES customers(id),
    employee_id INTEGER REFERENCES employees(id),
    entry_date TEXT NOT NULL,
    start_time TEXT,
    end_time TEXT,
    duration_minutes INTEGER NOT NULL,
    description TEXT,
    is_billable INTEGER DEFAULT 1,
    is_billed INTEGER DEFAULT 0,
    hourly_rate REAL,
    invoice_id INTEGER REFERENCES invoices(id),
    invoice_line_item_id INTEGER REFERENCES invoice_line_items(id),
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_time_entries_project ON time_entries(project_id);
CREATE INDEX IF NOT EXISTS idx_time_entries_employee ON time_entries(employee_id);
CREATE INDEX IF NOT EXISTS idx_time_entries_date ON time_entries(entry_date);
)sql";

// Employees assigned to projects (one row per pair) and running timers. Also
// declared again by step 3.
extern const std::string_view kProjectStaffTables = R"sql(
CREATE TABLE IF NOT EXISTS project_employees (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
    hourly_rate REAL,
    is_active INTEGER DEFAULT 1,
    assigned_at TEXT DEFAULT (datetime('now')),
    UNIQUE (project_id, employee_id)
);
CREATE INDEX IF NOT EXISTS idx_project_employees_project ON project_employees(project_id);
CREATE INDEX IF NOT EXISTS idx_project_employees_employee ON project_employees(employee_id);
CREATE TABLE IF NOT EXISTS active_timers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id INTEGER REFERENCES projects(id),
    employee_id INTEGER REFERENCES employees(id),
    description TEXT,
    status TEXT DEFAULT 'running',
    started_at TEXT NOT NULL,
    paused_at TEXT,
    total_paused_seconds INTEGER DEFAULT 0,
    is_billable INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_active_timers_employee ON active_timers(employee_id);
CREATE INDEX IF NOT EXISTS idx_active_timers_status ON active_timers(status);
)sql";

// Employees, pay runs and their paychecks (payroll items go with their run).
extern const std::string_view kEmployeePayTables = R"sql(
CREATE TABLE IF NOT EXISTS employees (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_number TEXT UNIQUE,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    email TEXT,
    phone TEXT,
    address_line1 TEXT,
    address_line2 TEXT,
    city TEXT,
    state TEXT,
    postal_code TEXT,
    country TEXT DEFAULT 'US',
    hire_date TEXT,
    termination_date TEXT,
    employment_type TEXT DEFAULT 'full_time',
    department TEXT,
    job_title TEXT,
    pay_type TEXT DEFAULT 'salary',
    pay_rate REAL NOT NULL,
    pay_frequency TEXT DEFAULT 'biweekly',
    tax_filing_status TEXT DEFAULT 'single',
    federal_allowances INTEGER DEFAULT 0,
    state_allowances INTEGER DEFAULT 0,
    additional_withholding REAL DEFAULT 0,
    bank_name TEXT,
    bank_routing_number TEXT,
    bank_account_number TEXT,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_employees_active ON employees(is_active);
CREATE TABLE IF NOT EXISTS pay_runs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pay_run_number TEXT NOT NULL UNIQUE,
    pay_period_start TEXT NOT NULL,
    pay_period_end TEXT NOT NULL,
    pay_date TEXT NOT NULL,
    status TEXT DEFAULT 'draft',
    total_gross_pay REAL DEFAULT 0,
    total_deductions REAL DEFAULT 0,
    total_net_pay REAL DEFAULT 0,
    total_employer_taxes REAL DEFAULT 0,
    journal_entry_id INTEGER REFERENCES journal_entries(id),
    approved_at TEXT,
    approved_by TEXT,
    processed_at TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_pay_runs_status ON pay_runs(status);
CREATE TABLE IF NOT EXISTS payroll_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pay_run_id INTEGER NOT NULL REFERENCES pay_runs(id) ON DELETE CASCADE,
    employee_id INTEGER NOT NULL REFERENCES employees(id),
    regular_hours REAL DEFAULT 0,
    overtime_hours REAL DEFAULT 0,
    regular_pay REAL DEFAULT 0,
    overtime_pay REAL DEFAULT 0,
    gross_pay REAL DEFAULT 0,
    federal_tax REAL DEFAULT 0,
    state_tax REAL DEFAULT 0,
    social_security REAL DEFAULT 0,
    medicare REAL DEFAULT 0,
    other_deductions REAL DEFAULT 0,
    total_deductions REAL DEFAULT 0,
    net_pay REAL DEFAULT 0,
    employer_social_security REAL DEFAULT 0,
    employer_medicare REAL DEFAULT 0,
    employer_futa REAL DEFAULT 0,
    employer_suta REAL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_payroll_items_payrun ON payroll_items(pay_run_id);
CREATE INDEX IF NOT EXISTS idx_payroll_items_employee ON payroll_items(employee_id);
)sql";

// Vehicles, mileage rates by date and trips. Also declared again by step 20.
extern const std::string_view kMileageTables = R"sql(
CREATE TABLE IF NOT EXISTS vehicles (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    year INTEGER,
    make TEXT,
    model TEXT,
    license_plate TEXT,
    odometer_start REAL DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_vehicles_active ON vehicles(is_active);
CREATE TABLE IF NOT EXISTS mileage_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    effective_date TEXT NOT NULL,
    rate_per_mile REAL NOT NULL,
    rate_type TEXT DEFAULT 'standard',
    notes TEXT,
    created_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mileage_rates_date ON mileage_rates(effective_date);
CREATE INDEX IF NOT EXISTS idx_mileage_rates_type ON mileage_rates(rate_type);
CREATE TABLE IF NOT EXISTS mileage_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entry_date TEXT NOT NULL,
    starting_location TEXT NOT NULL,
    ending_location TEXT NOT NULL,
    distance REAL NOT NULL,
    purpose TEXT,
    vehicle_id INTEGER REFERENCES vehicles(id),
    is_billable INTEGER DEFAULT 0,
    customer_id INTEGER REFERENCES customers(id),
    project_id INTEGER REFERENCES projects(id),
    expense_account_id INTEGER REFERENCES accounts(id),
    rate_per_mile REAL NOT NULL,
    total_amount REAL NOT NULL,
    status TEXT DEFAULT 'pending',
    notes TEXT,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_mileage_entries_date ON mileage_entries(entry_date);
CREATE INDEX IF NOT EXISTS idx_mileage_entries_vehicle ON mileage_entries(vehicle_id);
CREATE INDEX IF NOT EXISTS idx_mileage_entries_customer ON mileage_entries(customer_id);
CREATE INDEX IF NOT EXISTS idx_mileage_entries_project ON mileage_entries(project_id);
)sql";

// Declared by the first step only.
extern const std::string_view kMileageStatusIndex = R"sql(
CREATE INDEX IF NOT EXISTS idx_mileage_entries_status ON mileage_entries(status);
)sql";

}  // namespace qv::db::schema
