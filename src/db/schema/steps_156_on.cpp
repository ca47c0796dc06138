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

// An invoice's standing: its status with the overdue mark read away. It is
// the status itself, except on an invoice marked overdue, where it is what
// the status goes back to once the mark lapses (paid when nothing is owed on
// an invoice of something, partial when payments or credits took more than a
// cent off, viewed once the customer viewed it, else sent); a mark a late fee
// keeps on an invoice still owing, or one on an invoice whose balance is
// unknown, stands as overdue. The status as of any day reads the same from
// either column, so the lists, pages and figures that work it out read the
// standing, and the overdue marks the program writes at open and as days
// pass change no page of any index holding it. Triggers keep it: every
// write of a column it follows makes it again, and the row-version trigger
// names every other column, so that making it raises no version. The
// status/balance index becomes the standing's, with the id and then the due
// day after the balance: a walk of a standing by balance goes in the order of
// the balance, then the id (as the rowid did after the balance), and that of
// an open standing tells from it alone which invoices read as overdue.
constexpr std::string_view kStandingStep = R"sql(
ALTER TABLE invoices ADD COLUMN standing TEXT;
DROP TRIGGER IF EXISTS trg_invoices_row_version;
CREATE TRIGGER trg_invoices_row_version AFTER UPDATE OF id, invoice_number, customer_id, estimate_id, invoice_date, due_date, status, subtotal, tax_amount, discount_amount, discount_percent, total, amount_paid, balance_due, notes, terms, footer, sent_at, viewed_at, paid_at, journal_entry_id, created_at, updated_at, last_reminder_sent_at, reminder_count, next_reminder_date, late_fee_amount, late_fee_applied_at, currency_code, exchange_rate, project_id, sales_order_id, tax_rate_id, ship_via, freight_amount, external_ref, customer_po_number, expected_date, bill_to, ship_to, row_version, created_by, updated_by, goods_services_value ON invoices FOR EACH ROW BEGIN UPDATE invoices SET row_version = OLD.row_version + 1 WHERE id = NEW.id; END;
UPDATE invoices SET standing = (CASE WHEN status IS NOT 'overdue' THEN status WHEN balance_due IS NULL OR (balance_due > 0.005 AND NOT (COALESCE(late_fee_amount, 0) = 0 AND late_fee_applied_at IS NULL)) THEN 'overdue' WHEN NOT (balance_due > 0.005) AND total > 0.005 THEN 'paid' WHEN COALESCE(amount_paid, 0) > 0.01 OR total - COALESCE(amount_paid, 0) - balance_due > 0.01 THEN 'partial' WHEN viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END);
CREATE TRIGGER trg_invoices_standing_added AFTER INSERT ON invoices FOR EACH ROW WHEN NEW.standing IS NOT (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NOT (COALESCE(NEW.late_fee_amount, 0) = 0 AND NEW.late_fee_applied_at IS NULL)) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) BEGIN UPDATE invoices SET standing = (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NOT (COALESCE(NEW.late_fee_amount, 0) = 0 AND NEW.late_fee_applied_at IS NULL)) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) WHERE id = NEW.id; END;
CREATE TRIGGER trg_invoices_standing AFTER UPDATE OF status, balance_due, amount_paid, total, viewed_at, late_fee_amount, late_fee_applied_at, standing ON invoices FOR EACH ROW WHEN NEW.standing IS NOT (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NOT (COALESCE(NEW.late_fee_amount, 0) = 0 AND NEW.late_fee_applied_at IS NULL)) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) BEGIN UPDATE invoices SET standing = (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NOT (COALESCE(NEW.late_fee_amount, 0) = 0 AND NEW.late_fee_applied_at IS NULL)) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) WHERE id = NEW.id; END;
DROP INDEX IF EXISTS idx_invoices_status_balance;
CREATE INDEX IF NOT EXISTS idx_invoices_standing_balance ON invoices(standing, balance_due, id, due_date);
)sql";

// A late fee keeps an invoice's standing overdue only when it was charged on
// or before the invoice's due day (db/late_fee_keep_sql.hpp): one charged
// later, or of no recorded day, leaves the mark to stand or lapse by the due
// day, so the invoice stands as what its mark lapses to, and the day its
// mark is written moves no index holding the standing. The due day is now
// among the columns the standing follows. Invoices whose standing this moves
// are made again, without a new row version.
constexpr std::string_view kFeeKeepsStandingStep = R"sql(
DROP TRIGGER IF EXISTS trg_invoices_standing_added;
DROP TRIGGER IF EXISTS trg_invoices_standing;
UPDATE invoices SET standing = (CASE WHEN status IS NOT 'overdue' THEN status WHEN balance_due IS NULL OR (balance_due > 0.005 AND late_fee_applied_at <= due_date) THEN 'overdue' WHEN NOT (balance_due > 0.005) AND total > 0.005 THEN 'paid' WHEN COALESCE(amount_paid, 0) > 0.01 OR total - COALESCE(amount_paid, 0) - balance_due > 0.01 THEN 'partial' WHEN viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) WHERE standing IS NOT (CASE WHEN status IS NOT 'overdue' THEN status WHEN balance_due IS NULL OR (balance_due > 0.005 AND late_fee_applied_at <= due_date) THEN 'overdue' WHEN NOT (balance_due > 0.005) AND total > 0.005 THEN 'paid' WHEN COALESCE(amount_paid, 0) > 0.01 OR total - COALESCE(amount_paid, 0) - balance_due > 0.01 THEN 'partial' WHEN viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END);
CREATE TRIGGER trg_invoices_standing_added AFTER INSERT ON invoices FOR EACH ROW WHEN NEW.standing IS NOT (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NEW.late_fee_applied_at <= NEW.due_date) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) BEGIN UPDATE invoices SET standing = (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NEW.late_fee_applied_at <= NEW.due_date) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) WHERE id = NEW.id; END;
CREATE TRIGGER trg_invoices_standing AFTER UPDATE OF status, balance_due, amount_paid, total, viewed_at, late_fee_applied_at, due_date, standing ON invoices FOR EACH ROW WHEN NEW.standing IS NOT (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NEW.late_fee_applied_at <= NEW.due_date) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) BEGIN UPDATE invoices SET standing = (CASE WHEN NEW.status IS NOT 'overdue' THEN NEW.status WHEN NEW.balance_due IS NULL OR (NEW.balance_due > 0.005 AND NEW.late_fee_applied_at <= NEW.due_date) THEN 'overdue' WHEN NOT (NEW.balance_due > 0.005) AND NEW.total > 0.005 THEN 'paid' WHEN COALESCE(NEW.amount_paid, 0) > 0.01 OR NEW.total - COALESCE(NEW.amount_paid, 0) - NEW.balance_due > 0.01 THEN 'partial' WHEN NEW.viewed_at IS NOT NULL THEN 'viewed' ELSE 'sent' END) WHERE id = NEW.id; END;
)sql";

// The standing/balance index gives way to the one of the same columns keyed
// by a due day after the standing (qv_perf_invoices_standing_balance, made at
// open and again each day: db/due_day_indexes.hpp), so that a walk of an open
// standing by balance passes over none of the invoices fallen due. Each
// invoice keeps one entry in it, as in this one.
constexpr std::string_view kBalanceKeyedByDayStep = R"sql(
DROP INDEX IF EXISTS idx_invoices_standing_balance;
)sql";

constexpr Step kSteps[] = {
    {156, kStep156},
    {157, kStep157},
    {158, kStep158},
    {159, kStep159},
    {160, kGoodsInReturnStep},
    {161, kStandingStep},
    {162, kFeeKeepsStandingStep},
    {163, kBalanceKeyedByDayStep},
};

}  // namespace

std::span<const Step> steps_156_on() { return kSteps; }

}  // namespace qv::db
