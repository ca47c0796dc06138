/*
 * Maps one result row to an open bill entry, naming the currency only when it differs from the
 * home one.
 */
#include "repositories/purchases/open_bill_rows.hpp"

#include <string>
#include <utility>

#include "repositories/rows/row_reader.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {


}  // namespace

DbResult<models::OpenBillEntry> read_open_bill_row(const db::Stmt& st, std::string_view home_currency) {
    rows::RowReader r(st);
    models::OpenBillEntry e;
    std::string code = r.text(8);
    e.id = r.integer(0);
    e.bill_number = r.text(1);
    e.vendor_id = r.integer(2);
    e.vendor_name = r.text(3);
    e.bill_date = r.text(4);
    e.due_date = r.text(5);
    e.total = r.real(6);
    e.balance_due = r.real(7);
    // With home currency USD, a stored usd or an empty code leaves the field absent, while EUR is
    // moved in.
    if (!util::trim_blanks(code).empty() && !util::ascii_iequal(code, home_currency))
        e.foreign_currency = std::move(code);
    return r.finish(std::move(e));
}

}  // namespace qv::repo
