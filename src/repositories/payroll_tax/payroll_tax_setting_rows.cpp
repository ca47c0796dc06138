/*
 * Turns the current row of a query prepared elsewhere into one payroll tax record. Each reader
 * wraps the statement in a RowReader, fills the fields without checking in between, and lets
 * finish hand back either the record or the failure. Three readers go by column position and so
 * depend on the order of the caller's select list; the tax payment reader goes by name and then
 * splits the stored type.
 */
#include "repositories/payroll_tax/payroll_tax_setting_rows.hpp"

#include <charconv>
#include <string>

#include "db/statement.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

rows::Column setting_column(const db::Stmt& st, std::string_view name) {
    // The index is looked up afresh for each row, so the caller's select may list its columns in
    // any order.
    return rows::Column::named(rows::find_column(st, name), name);
}

}  // namespace

DbResult<models::WorkersCompClass> read_workers_comp_class_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::WorkersCompClass c;
    c.id = r.opt_integer(0);
    c.code = r.text(1);
    c.description = r.opt_text(2);
    c.state = r.opt_text(3);
    c.rate_per_100 = r.real(4);
    c.is_active = r.int64_is_one(5);
    return r.finish(std::move(c));
}

DbResult<models::TaxPayment> read_tax_payment_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::TaxPayment p;
    p.id = r.integer(setting_column(st, "id"));
    p.tax_type = r.text(setting_column(st, "tax_type"));
    p.payment_date = r.text(setting_column(st, "payment_date"));
    p.amount = r.real(setting_column(st, "amount"));
    p.period_start = r.text(setting_column(st, "period_start"));
    p.period_end = r.text(setting_column(st, "period_end"));
    p.reference_number = r.opt_text(setting_column(st, "reference_number"));
    p.notes = r.opt_text(setting_column(st, "notes"));
    p.bank_account_id = r.lenient_opt_integer(setting_column(st, "bank_account_id"));
    p.journal_entry_id = r.lenient_opt_integer(setting_column(st, "journal_entry_id"));
    p.created_at = r.opt_text(setting_column(st, "created_at"));
    // "{kind}:{whom}": a state, or a local tax's id for "local_tax".
    if (const auto colon = p.tax_type.find(':'); colon != std::string::npos) {
        // Copied out before the resize below cuts the text. The first colon alone splits: "a:b:c"
        // gives the kind "a" and the rest "b:c".
        const std::string whom = p.tax_type.substr(colon + 1);
        p.tax_type.resize(colon);
        std::int64_t id = 0;
        const auto [end, ec] = std::from_chars(whom.data(), whom.data() + whom.size(), id);
        // The whole tail must be a number: "local_tax:12" sets local_tax_id to 12, but with
        // "local_tax:12a" from_chars stops at the letter, end falls short and "12a" goes to
        // state_code.
        if (p.tax_type == "local_tax" && ec == std::errc() && end == whom.data() + whom.size()) p.local_tax_id = id;
        else p.state_code = whom;
    }
    return r.finish(std::move(p));
}

DbResult<models::WithholdingReclassPeriod> read_reclass_period_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::WithholdingReclassPeriod p;
    p.state = r.opt_text(0);
    p.year = r.int32(1);
    p.quarter = r.int32(2);
    p.state_amount = r.real(3);
    p.federal_amount = r.real(4);
    p.paychecks = r.integer(5);
    p.employees = r.integer(6);
    return r.finish(std::move(p));
}

DbResult<models::WithholdingReclassPaycheck> read_reclass_paycheck_rows(const db::Stmt& st) {
    rows::RowReader r(st);
    models::WithholdingReclassPaycheck p;
    p.payroll_item_id = r.integer(0);
    p.pay_run_id = r.integer(1);
    p.pay_date = r.text(2);
    p.employee_id = r.integer(3);
    p.employee_name = r.text(4);
    p.state = r.opt_text(5);
    p.amount = r.real(6);
    p.state_extra_now = r.real(7);
    p.legacy_federal_now = r.real(8);
    return r.finish(std::move(p));
}

}  // namespace qv::repo
