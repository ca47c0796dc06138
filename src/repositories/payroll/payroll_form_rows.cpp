/*
 * Reads the rows of daily tax liability and of payroll filings by column position.
 */
#include "repositories/payroll/payroll_form_rows.hpp"

#include "db/statement.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

DbResult<models::LiabilityDay> read_liability_day_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::LiabilityDay day;
    day.pay_date = r.text(0);
    // Sums whatever columns follow the date, so a query may select one tax or several: 100.00,
    // 50.00 and 25.50 give 175.50. Any extra numeric column would be counted too.
    for (int c = 1; c < st.column_count(); ++c) day.liability += r.real(c);
    return r.finish(std::move(day));
}

DbResult<models::PayrollFilingEntry> read_filing_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PayrollFilingEntry f;
    f.id = r.integer(0);
    f.form_type = r.text(1);
    f.tax_year = r.int32(2);
    f.channel = r.text(3);
    f.status = r.text(4);
    f.file_name = r.opt_text(5);
    f.record_count = r.opt_integer(6);
    f.total_wages = r.opt_real(7);
    f.generated_at = r.opt_text(8);
    f.marked_submitted_at = r.opt_text(9);
    return r.finish(std::move(f));
}

}  // namespace qv::repo
