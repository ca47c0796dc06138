/*
 * Adds up recorded tax payments for a span of days, for one exact tax type or split by whom they
 * were paid to, and counts prior payroll rows of a year. Both sums place a payment by the end of
 * the period it covers, so their day conditions have to stay alike.
 */
#include "repositories/payroll_tax/tax_payment_sums.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

Result<double> sum_tax_payments(db::Database& db, std::string_view tax_type, std::string_view first_day,
                                std::string_view last_day) {
    auto guard = db::lock_connection(db);
    // A payment for a period ending 2024-03-31 but made on 2024-04-15 counts in the first quarter.
    // The type has to match whole, so "local_tax" leaves out "local_tax:7". SUM over no rows is
    // NULL, which the outer COALESCE turns into 0.
    return rows::mapped(guard->query_row(
        "SELECT COALESCE(SUM(amount), 0) FROM tax_payments WHERE tax_type = ?1 "
        "AND COALESCE(NULLIF(period_end, ''), payment_date) >= ?2 "
        "AND COALESCE(NULLIF(period_end, ''), payment_date) <= ?3",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, tax_type, first_day, last_day));
}

Result<std::vector<PaymentSumOf>> sum_tax_payments_by_whom(db::Database& db, std::string_view kind,
                                                            std::string_view first_day, std::string_view last_day) {
    auto guard = db::lock_connection(db);
    // The name starts two places after the kind's length, past the colon: for "local_tax" (9
    // characters) substr from 11 turns "local_tax:7" into "7". This depends on the format
    // stored_tax_type writes.
    return rows::mapped(guard->query_all(
        "SELECT CASE WHEN tax_type = ?1 THEN '' ELSE substr(tax_type, length(?1) + 2) END AS whom, "
        "COALESCE(SUM(amount), 0) FROM tax_payments "
        "WHERE (tax_type = ?1 OR substr(tax_type, 1, length(?1) + 1) = ?1 || ':') "
        "AND COALESCE(NULLIF(period_end, ''), payment_date) >= ?2 "
        "AND COALESCE(NULLIF(period_end, ''), payment_date) <= ?3 GROUP BY whom ORDER BY whom",
        [](const db::Stmt& st) -> DbResult<PaymentSumOf> {
            rows::RowReader r(st);
            PaymentSumOf s;
            s.whom = r.text(0);
            s.amount = r.real(1);
            return r.finish(std::move(s));
        },
        kind, first_day, last_day));
}

Result<std::int64_t> count_prior_payroll_rows(db::Database& db, std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row("SELECT COUNT(*) FROM prior_payroll WHERE tax_year = ?1",
                                         [](const db::Stmt& st) { return rows::read_integer(st, 0); }, tax_year));
}

}  // namespace qv::repo
