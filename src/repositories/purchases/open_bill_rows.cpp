#include "repositories/purchases/open_bill_rows.hpp"

#include <string>
#include <utility>

#include "repositories/rows/row_reader.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

bool same_currency_code(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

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
    if (!util::trim_blanks(code).empty() && !same_currency_code(code, home_currency))
        e.foreign_currency = std::move(code);
    return r.finish(std::move(e));
}

}  // namespace qv::repo
