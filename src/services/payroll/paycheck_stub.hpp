// The figures of a paycheck's stub: earnings, taxes and deductions, the
// adjustments between net earnings and the check, the three totals, each for
// this paycheck and for the calendar year to date (processed runs only, up
// to and including this pay date), and the paid-time-off line. Reads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "services/documents/pdf_writer.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Every amount is rounded to cents on its own; "Other taxable" and "Other"
// take what the rounded lines leave of gross pay and of total deductions.
// Only `run.id` and `run.pay_date` are read; the leave summary is added when
// the run has an id.
Result<models::PaycheckStubFigures> paycheck_stub_figures(db::Database& db, const models::PayRun& run,
                                                          const models::PayrollItem& item);

// The vacation accrued and used by the run and both balances after it; none
// when the run recorded no accrual or use for the employee.
Result<std::optional<models::PtoStubSummary>> pto_stub_summary(db::Database& db, std::int64_t pay_run_id,
                                                               std::int64_t employee_id);

// "Vacation: 8.00 accrued, 4.00 used, 36.50 hours left  ·  Sick: 12.00 hours left";
// without accrual or use "Vacation: 36.50 hours left  ·  Sick: ...".
std::string pto_summary_text(const models::PtoStubSummary& summary);

// Where the four columns of a stub line sit (mm): the label's left end, and
// the right ends of hours, current and year to date.
struct StubColumns {
    float label = 0.0f;
    float hours = 0.0f;
    float current = 0.0f;
    float ytd = 0.0f;
};

// The money text of a stub amount: "-$12.50" below -0.005, else "$12.50".
std::string stub_money_text(std::string_view currency_code, double amount);

// Draws one line on `baseline`: the label, the hours ("{:.2}") when the line
// has them, and both amounts right-aligned by the kit's width table.
void draw_stub_line(documents::PdfLayer layer, documents::PdfFont font, float size_pt,
                    std::string_view currency_code, const StubColumns& columns, float baseline,
                    const models::StubLine& line);

}  // namespace qv::payroll
