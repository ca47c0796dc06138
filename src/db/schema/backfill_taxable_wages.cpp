// The code step after step 45: fills the Social Security and Medicare taxable
// wages of paychecks written before those columns existed.
//
// Per paycheck: Medicare wages are gross pay less pre-tax deductions (HSA, and
// the insurance premiums when the employee takes them pre-tax) less, in an S
// corporation, a shareholder-owner's health premium per pay period. Social
// Security wages are the Medicare wages capped by what is left of the year's
// wage base. The year-to-date count runs per employee and pay year, in pay
// date order, and only processed pay runs add to it (gross less pre-tax,
// without the shareholder amount and without clamping).
#include <algorithm>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/schema/steps_001_080_sql.hpp"
#include "util/money.hpp"

namespace qv::db::schema {
namespace {

struct Paycheck {
    std::int64_t id = 0;
    std::int64_t employee_id = 0;
    std::string pay_year;
    std::string run_status;
    double gross_pay = 0;
    double health = 0, dental = 0, vision = 0, hsa = 0;
    bool insurance_pretax = false;
    bool shareholder_owner = false;
    double shareholder_health = 0;  // monthly premium paid for a shareholder-owner
    std::string pay_frequency;
};

constexpr std::string_view kPaychecksSql = R"sql(
SELECT pi.id, pi.employee_id, substr(pr.pay_date, 1, 4), pr.status, pi.gross_pay,
       pi.health_insurance, pi.dental_insurance, pi.vision_insurance, pi.hsa_contribution,
       e.health_insurance_pretax, e.is_shareholder_owner,
       COALESCE(e.shareholder_health_insurance, 0), COALESCE(e.pay_frequency, 'biweekly')
FROM payroll_items pi
JOIN pay_runs pr ON pr.id = pi.pay_run_id
JOIN employees e ON e.id = pi.employee_id
WHERE pi.gross_pay > 0 AND pi.medicare_taxable_wages = 0
ORDER BY pi.employee_id, substr(pr.pay_date, 1, 4), pr.pay_date, pi.id
)sql";

constexpr std::string_view kUpdateSql =
    "UPDATE payroll_items SET ss_taxable_wages = ?1, medicare_taxable_wages = ?2 WHERE id = ?3";

Paycheck read_paycheck(Stmt& s) {
    Paycheck p;
    p.id = s.get_int64(0);
    p.employee_id = s.get_int64(1);
    p.pay_year = s.get_text(2);
    p.run_status = s.get_text(3);
    p.gross_pay = s.get_double(4);
    p.health = s.get_double(5);
    p.dental = s.get_double(6);
    p.vision = s.get_double(7);
    p.hsa = s.get_double(8);
    p.insurance_pretax = s.get_int64(9) != 0;
    p.shareholder_owner = s.get_int64(10) != 0;
    p.shareholder_health = s.get_double(11);
    p.pay_frequency = s.get_text(12);
    return p;
}

double periods_per_year(const std::string& frequency) {
    if (frequency == "weekly") return 52;
    if (frequency == "semimonthly") return 24;
    if (frequency == "monthly") return 12;
    return 26;
}

// Social Security wage base of a pay year; years after the last known one use
// the latest figure.
double ss_wage_base(const std::string& year) {
    if (year == "2023") return 160200;
    if (year == "2024") return 168600;
    if (year == "2025") return 176100;
    return 184500;
}

bool is_s_corporation(Connection& conn) {
    auto entity = conn.query_optional("SELECT entity_type FROM company_settings ORDER BY id LIMIT 1",
                                      [](Stmt& s) { return s.get_optional_text(0); });
    if (!entity || !*entity || !**entity) return false;
    const std::string& type = ***entity;
    return type == "s_corp" || type == "llc_s_corp";
}

}  // namespace

std::expected<void, std::string> backfill_taxable_wages(Connection& conn) {
    const bool s_corp = is_s_corporation(conn);
    auto paychecks = conn.query_all(kPaychecksSql, read_paycheck);
    if (!paychecks) return std::unexpected("could not read the paychecks: " + paychecks.error().message);

    double ytd = 0;
    const Paycheck* previous = nullptr;
    for (const Paycheck& p : *paychecks) {
        if (!previous || previous->employee_id != p.employee_id || previous->pay_year != p.pay_year) ytd = 0;
        previous = &p;

        const double pretax = p.hsa + (p.insurance_pretax ? p.health + p.dental + p.vision : 0.0);
        const double shareholder = s_corp && p.shareholder_owner && p.shareholder_health > 0
                                       ? p.shareholder_health * 12.0 / periods_per_year(p.pay_frequency)
                                       : 0.0;
        const double medicare = std::max(0.0, p.gross_pay - pretax - shareholder);
        const double ss = std::max(0.0, std::min(medicare, std::max(0.0, ss_wage_base(p.pay_year) - ytd)));
        auto u = conn.execute(kUpdateSql, round_cents(ss), round_cents(medicare), p.id);
        if (!u) return std::unexpected("could not update paycheck " + std::to_string(p.id) + ": " + u.error().message);
        if (p.run_status == "processed") ytd += p.gross_pay - pretax;
    }
    return {};
}

}  // namespace qv::db::schema
