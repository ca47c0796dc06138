// The schema steps after 155, in order.
#include <array>

#include "db/schema/step_list.hpp"

namespace qv::db {

namespace {

// The lines of estimates, sales orders and purchase orders keep the class and
// location chosen on them, as invoice and bill lines already do, so that a
// conversion carries them to the invoice or bill; a purchase order names the
// project its goods are bought for, which the bill made from it takes; a
// project, and else the employee, names the service its time is billed as
// (its income account).
// Existing lines read as unclassified, as they were shown before.
constexpr std::string_view kStep156 = R"sql(
ALTER TABLE estimate_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE estimate_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE sales_order_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE sales_order_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE purchase_order_line_items ADD COLUMN class_id INTEGER REFERENCES classes(id);
ALTER TABLE purchase_order_line_items ADD COLUMN location_id INTEGER REFERENCES locations(id);
ALTER TABLE purchase_orders ADD COLUMN project_id INTEGER REFERENCES projects(id);
ALTER TABLE projects ADD COLUMN service_id INTEGER REFERENCES services(id);
ALTER TABLE employees ADD COLUMN service_id INTEGER REFERENCES services(id);
UPDATE estimates SET status = 'converted', converted_at = COALESCE(converted_at, datetime('now'))
    WHERE COALESCE(status, '') != 'converted'
      AND EXISTS (SELECT 1 FROM sales_orders so WHERE so.estimate_id = estimates.id AND so.status != 'cancelled');
)sql";

// A state table's thresholds say what each is: the existing minimum stays the
// floor below which nothing is withheld; the new amount is where the rate
// starts, falling on the excess only. The built-in Ohio table stored its
// $26,050 as a floor, so its 2026 rate fell on the whole income once wages
// passed it; that row (the built-in value, still unedited) moves it over.
constexpr std::string_view kStep157 = R"sql(
ALTER TABLE state_tax_tables ADD COLUMN exempt_income_threshold REAL NOT NULL DEFAULT 0;
UPDATE state_tax_tables SET exempt_income_threshold = minimum_withholding_threshold,
       minimum_withholding_threshold = 0
 WHERE UPPER(TRIM(state_code)) = 'OH' AND tax_year = 2026 AND tax_type = 'flat_rate'
   AND minimum_withholding_threshold = 26050;
)sql";

// The employer's own ID with each state and locality it withholds for: a
// state's withholding account number for its W-2 lines, the W-3 and the
// state's records, a locality's beside its lines. One row per state code (upper
// case) or per local tax definition, never both (the save checks it). The single ID the company kept before
// was its home state's: it becomes that state's row.
constexpr std::string_view kStep158 = R"sql(
CREATE TABLE IF NOT EXISTS employer_tax_ids (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    state_code TEXT,
    local_tax_id INTEGER REFERENCES local_tax_definitions(id) ON DELETE CASCADE,
    employer_id TEXT NOT NULL,
    updated_at TEXT DEFAULT (datetime('now'))
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_employer_tax_ids_state ON employer_tax_ids(state_code);
CREATE UNIQUE INDEX IF NOT EXISTS idx_employer_tax_ids_local ON employer_tax_ids(local_tax_id);
INSERT INTO employer_tax_ids (state_code, employer_id)
SELECT home.code, TRIM(cs.state_employer_id) FROM company_settings cs,
       (SELECT COALESCE(NULLIF(UPPER(TRIM((SELECT state FROM company_settings WHERE id = 1))), ''),
                        (SELECT CASE WHEN COUNT(*) = 1 THEN MIN(code) END FROM (
                            SELECT DISTINCT UPPER(TRIM(COALESCE(NULLIF(NULLIF(UPPER(TRIM(pi.work_state)), ''), 'XX'),
                                                                NULLIF(TRIM(e.work_state), ''), NULLIF(TRIM(e.state), ''))))
                                   AS code
                              FROM payroll_items pi JOIN employees e ON e.id = pi.employee_id)
                          WHERE code IS NOT NULL AND code <> '')) AS code) home
 WHERE cs.id = 1 AND home.code IS NOT NULL AND TRIM(COALESCE(cs.state_employer_id, '')) <> '';
)sql";

// A printed paycheck's stored copy keeps the letters no installed font could
// draw on it (UTF-8, separated by spaces), so the copy shown again says what
// the paper lacked. Copies stored before read as drawn whole.
constexpr std::string_view kStep159 = R"sql(
ALTER TABLE paycheck_copies ADD COLUMN missing_letters TEXT NOT NULL DEFAULT '';
)sql";

// What a donor received in return for a payment, as the receipt or invoice
// states it: the value (dollars) of the goods or services given for it, which
// a written acknowledgment of the gift must state. None (every existing
// document): not stated, and the program works it out from the document's
// lines and income accounts as before.
constexpr std::string_view kGoodsInReturnStep = R"sql(
ALTER TABLE sales_receipts ADD COLUMN goods_services_value REAL;
ALTER TABLE invoices ADD COLUMN goods_services_value REAL;
)sql";

constexpr Step kSteps[] = {
    {156, kStep156},
    {157, kStep157},
    {158, kStep158},
    {159, kStep159},
    {160, kGoodsInReturnStep},
};

}  // namespace

std::span<const Step> steps_156_on() { return kSteps; }

}  // namespace qv::db
