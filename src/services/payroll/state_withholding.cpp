/*
 * Works out the state income tax to withhold from one paycheck. state_withholding_for_state finds
 * the state's loaded table and picks a path: a flat fallback rate without a table, Arizona's
 * elected rate, Connecticut's own method, a plain percentage, or standard_calculation. The last
 * and Connecticut's scale the wages to a year, compute the annual tax and divide it by the pay
 * periods, rounding once at the end. certificate_in_use and effective_status decide first which
 * employee entries count, and the deduction helpers call them again so that they agree. Nothing is
 * stored or changed; the tables and the employee must outlive the call.
 */
#include "services/payroll/state_withholding.hpp"
#include "util/text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "services/payroll/state_certificate.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

using models::FilingStatus;

std::string withholding_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view withholding_trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// max(0, ceil(x / d - 1e-9)): an exact multiple does not count an extra step.
double ct_steps(double x, double d) { return std::max(0.0, std::ceil(x / d - 0.000000001)); }

// The certificate values as they count in this state.
struct CertificateInUse {
    int allowances = 0;
    int additional_allowances = 0;
    double exemption_amount = 0.0;
    std::optional<double> elected_rate;
    std::optional<std::string> rate_table;
    // True when the certificate was filed for the state being withheld for; the comparison ignores
    // ASCII case but not blanks.
    bool applies = false;
};

CertificateInUse certificate_in_use(const StateWithholdingInput& in) {
    const models::Employee& e = *in.employee;
    CertificateInUse c;
    c.applies = withholding_upper(in.state_code) == withholding_upper(in.certificate_state);
    // Plain allowances count in whichever state is withheld for, unlike the entries below.
    c.allowances = std::max(e.state_allowances, 0);
    // These entries have a meaning tied to one state's form. An Arizona rate or a New Jersey table
    // letter must not reach another state's calculation, so they keep their empty defaults when
    // the states differ.
    if (c.applies) {
        c.additional_allowances = std::max(e.state_additional_allowances, 0);
        c.exemption_amount = e.state_exemption_amount;
        c.elected_rate = e.state_withholding_rate;
        c.rate_table = e.state_rate_table;
    }
    return c;
}

// The filing status used: NJ without a state filing status withholds as single.
FilingStatus effective_status(const StateWithholdingInput& in) {
    if (withholding_upper(in.state_code) == "NJ") {
        const auto& s = in.employee->state_filing_status;
        // Blank text counts as not filed. Without this rule the status passed in would be used,
        // and a joint filer would land on table B in place of A.
        if (!s || withholding_trim(*s).empty()) return FilingStatus::Single;
    }
    return in.filing_status;
}

// The texts are the keys of the bracket rows; brackets_with_status lower-cases the row's side, so
// the keys here must stay lower case.
const char* status_key(FilingStatus f) {
    switch (f) {
        case FilingStatus::MarriedFilingJointly: return "married_filing_jointly";
        case FilingStatus::MarriedFilingSeparately: return "married_filing_separately";
        case FilingStatus::HeadOfHousehold: return "head_of_household";
        case FilingStatus::Single: break;
    }
    return "single";
}

std::vector<models::StateTaxBracket> brackets_with_status(const std::vector<models::StateTaxBracket>& all,
                                                          std::string_view key) {
    std::vector<models::StateTaxBracket> out;
    for (const auto& b : all)
        if (util::ascii_lower(b.filing_status) == key) out.push_back(b);
    return out;
}

// Annual tax from the bracket rows, before any credit. It settles on a row key, falls back to
// other keys when no row carries it, and then reads the one bracket that holds the taxable income.
// A result of -1 marks that no usable rows exist, so callers must test for it before using the
// amount.
double bracket_tax(const StateWithholdingInput& in, const LoadedStateTaxTable& lt, const CertificateInUse& cert,
                   FilingStatus status, double taxable) {
    const std::string code = withholding_upper(lt.table.state_code);
    std::string key = status_key(status);
    if (code == "NJ") {
        std::optional<char> letter;
        if (cert.rate_table) {
            const std::string t = withholding_upper(withholding_trim(*cert.rate_table));
            // Any other text leaves the letter unset, so the filing status decides below.
            if (t.size() == 1 && t[0] >= 'A' && t[0] <= 'E') letter = t[0];
        }
        if (letter) {
            // Indexed by letter: A is 0, B is 1, and C gives index 2, "table_c". Tables A and B
            // share their rows with the single and joint statuses, so they are stored under those
            // keys.
            static constexpr std::array<const char*, 5> kNjKeys = {"single", "married_filing_jointly", "table_c",
                                                                   "table_d", "table_e"};
            key = kNjKeys[static_cast<std::size_t>(*letter - 'A')];
        } else {
            key = (status == FilingStatus::MarriedFilingJointly || status == FilingStatus::HeadOfHousehold)
                      ? "married_filing_jointly"
                      : "single";
        }
    }
    auto chosen = brackets_with_status(lt.brackets, key);
    // Rows may be stored under the shorter "married", so joint filers try that before single.
    // Other statuses go straight to the single rows.
    if (chosen.empty())
        chosen = brackets_with_status(lt.brackets, status == FilingStatus::MarriedFilingJointly ? "married" : "single");
    if (chosen.empty()) chosen = brackets_with_status(lt.brackets, "single");
    if (chosen.empty()) return -1.0;  // no bracket at all: nothing withheld
    // The scan below compares each row with the next, so bracket_order has to rise with the
    // thresholds.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto& a, const auto& b) { return a.bracket_order < b.bracket_order; });
    (void)in;
    double tax = 0.0;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const bool last = i + 1 == chosen.size();
        // A bracket runs from just above its threshold up to and including the next one. With
        // thresholds 0 and 10000, an income of 10000 is still in the first bracket. An income of 0
        // lies above no threshold of 0, so the tax stays 0.
        if (chosen[i].threshold < taxable && (last || chosen[i + 1].threshold >= taxable)) {
            // base_tax covers the income up to the threshold: with base 200, rate 0.045 and
            // threshold 10000, an income of 12000 gives 200 + 90 = 290.
            tax = chosen[i].base_tax + chosen[i].rate * (taxable - chosen[i].threshold);
            break;
        }
    }
    return tax;
}

// The certificate's exemptions and allowances in dollars a year (the
// formula's deduction D).
double certificate_deductions(const models::StateTaxTable& t, const CertificateInUse& cert) {
    const std::string code = withholding_upper(t.state_code);
    // The stored amount counts only in states whose form has such a line, and a negative one
    // counts as 0 so that it cannot raise the taxable income.
    const double exemption = uses_exemption_amount(code) ? std::max(cert.exemption_amount, 0.0) : 0.0;
    return cert.additional_allowances * t.additional_allowance_value + cert.allowances * t.allowance_value +
           exemption;
}

// Annual wages less the standard deduction and D, not below 0.
double annual_taxable_income(const StateWithholdingInput& in, const models::StateTaxTable& t, double annual,
                             double deduction_d) {
    const double sd = standard_deduction_for_state(in, t, annual);
    return std::max(std::max(annual - sd, 0.0) - deduction_d, 0.0);
}

// Annual method for flat and bracketed states. Biweekly wages of 2000 become 52000; with a
// standard deduction of 12000, no allowances and a flat 5%, the tax is 40000 * 0.05 = 2000 a year,
// or 76.92 a check.
double standard_calculation(const StateWithholdingInput& in, const LoadedStateTaxTable& lt,
                            const CertificateInUse& cert, FilingStatus status, double deduction_d) {
    const models::StateTaxTable& t = lt.table;
    const int periods = pay_periods_per_year(in.employee->pay_frequency);
    const double annual = in.wages * periods;
    const double sd = standard_deduction_for_state(in, t, annual);
    // Tested on the wages and the standard deduction alone, before allowances or exemptions are
    // taken off.
    if (below_withholding_threshold(in, t, annual, sd)) return 0.0;
    // The rate falls only on the income above the state's exempt amount.
    const double taxable = std::max(annual_taxable_income(in, t, annual, deduction_d) - t.exempt_income_threshold, 0.0);
    // A credit against the annual tax and not against wages, so it is subtracted after the rate;
    // the tax stops at 0.
    const double credit = cert.allowances * t.additional_exemption;
    double tax = 0.0;
    if (t.tax_type == models::StateTaxType::FlatRate) {
        const double rate = t.flat_rate.value_or(0.0);
        tax = std::max(taxable * rate - credit, 0.0);
        // For 2026 Utah's standard deduction acts as a credit k that shrinks as wages grow. The
        // amount m is given back at 1.3% of wages above the limit, up to all of k. With k at 450
        // and single wages of 29348, the excess of 20000 adds 260 to the annual tax. The
        // difference of the two floors adds nothing while the credit still covers the whole tax.
        if (withholding_upper(t.state_code) == "UT" && t.tax_year == 2026) {
            const double k = sd * rate;
            const double x = annual * rate - k;
            const double limit = status == FilingStatus::MarriedFilingJointly ? 18696.0 : 9348.0;
            const double m = std::min(k, std::max(annual - limit, 0.0) * 0.013);
            tax += std::max(x + m, 0.0) - std::max(x, 0.0);
        }
    } else {
        const double b = bracket_tax(in, lt, cert, status, taxable);
        if (b < 0) return 0.0;
        tax = std::max(b - credit, 0.0);
    }
    return round_cents(tax / periods);
}

// Connecticut's tables, by withholding code.
struct CtExemption {
    // The full exemption holds up to full_limit, then loses 1000 for each 1000 started, and is
    // gone above no_exemption_above.
    double no_exemption_above, full_limit, full;
};
struct CtAddBack {
    double start, step, per_step;
};
// r1, r2 and r3 are income limits and step is the width of one increase; ct_recapture_amount shows
// which amount belongs to which range.
struct CtRecapture {
    double r1, r2, step, inc1, base2, inc2, r3, flat3, base4, inc4, flat5;
};
// Upper income limits of the falling credit bands read by ct_credit_fraction; they must rise from
// first to fifth.
struct CtCredit {
    double first, second, third, fourth, fifth;
};
// Both arrays run parallel to kCtRates. Each base is the tax on all income below its threshold, so
// a changed rate or threshold means recomputing the later bases: in the A, D and F schedule, 10000
// * 0.02 = 200, then 200 + 40000 * 0.045 = 2000.
struct CtSchedule {
    std::array<double, 7> thresholds, bases;
};
constexpr std::array<double, 7> kCtRates = {0.02, 0.045, 0.055, 0.06, 0.065, 0.069, 0.0699};
constexpr CtSchedule kCtScheduleB{{0, 16000, 80000, 160000, 320000, 400000, 800000},
                                  {0, 320, 3200, 7600, 17200, 22400, 50000}};
constexpr CtSchedule kCtScheduleC{{0, 20000, 100000, 200000, 400000, 500000, 1000000},
                                  {0, 400, 4000, 9500, 21500, 28000, 62500}};
constexpr CtSchedule kCtScheduleADF{{0, 10000, 50000, 100000, 200000, 250000, 500000},
                                    {0, 200, 2000, 4750, 10750, 14000, 31250}};

double ct_initial_tax(char code, double taxable) {
    if (taxable <= 0) return 0.0;
    const CtSchedule& s = code == 'B' ? kCtScheduleB : code == 'C' ? kCtScheduleC : kCtScheduleADF;
    std::size_t row = 0;
    // Keeps the last row whose threshold lies below the income. Under code F, 60000 ends in the
    // row of 50000: 2000 + 0.055 * 10000 = 2550.
    for (std::size_t i = 0; i < s.thresholds.size(); ++i)
        if (s.thresholds[i] < taxable) row = i;
    return s.bases[row] + kCtRates[row] * (taxable - s.thresholds[row]);
}

std::optional<CtExemption> ct_exemption(char code) {
    switch (code) {
        case 'A': return CtExemption{35000, 24000, 12000};
        case 'B': return CtExemption{56000, 38000, 19000};
        case 'C': return CtExemption{71000, 48000, 24000};
        case 'F': return CtExemption{44000, 30000, 15000};
        // Code D has no exemption; E and N are answered before this is asked.
        default: return std::nullopt;
    }
}

CtAddBack ct_add_back(char code) {
    switch (code) {
        case 'B': return {78500, 4000, 40};
        case 'C': return {100500, 5000, 50};
        case 'F': return {56500, 5000, 25};
        default: return {50250, 2500, 25};  // A, D
    }
}

CtRecapture ct_recapture(char code) {
    switch (code) {
        case 'B': return {168000, 320000, 8000, 40, 540, 140, 800000, 4600, 4680, 80, 5320};
        case 'C': return {210000, 400000, 10000, 50, 680, 180, 1000000, 5900, 6000, 100, 6800};
        default: return {105000, 200000, 5000, 25, 340, 90, 500000, 2950, 3000, 50, 3400};  // A, D, F
    }
}

std::optional<CtCredit> ct_credit(char code) {
    switch (code) {
        case 'A': return CtCredit{15000, 18500, 20000, 25000, 48000};
        case 'B': return CtCredit{24000, 27500, 34000, 44000, 74000};
        case 'C': return CtCredit{30000, 33500, 40000, 50000, 96000};
        case 'F': return CtCredit{18800, 22300, 25000, 31300, 60000};
        default: return std::nullopt;
    }
}

// Climbs in steps, with two flat stretches. Under code F, 107000 is one step past 105000 and gives
// 25, and ten steps cap that range at 250. Past 200000 the amount starts at 340 and grows by 90 a
// step, reaching 2860 at 345000; it then stays at 2950 until 500000. Past that it starts at 3000
// and grows by 50 a step to 540000, and is 3400 beyond. The tests depend on their order, each
// assuming that the earlier limits were passed.
double ct_recapture_amount(const CtRecapture& r, double a) {
    if (a <= r.r1) return 0.0;
    if (a <= r.r2) return std::min(ct_steps(a - r.r1, r.step), 10.0) * r.inc1;
    if (a <= r.r2 + 29 * r.step) return r.base2 + (ct_steps(a - r.r2, r.step) - 1) * r.inc2;
    if (a <= r.r3) return r.flat3;
    if (a <= r.r3 + 8 * r.step) return r.base4 + (ct_steps(a - r.r3, r.step) - 1) * r.inc4;
    return r.flat5;
}

// Share of the tax forgiven, from 75% down to nothing. Within a band it falls with each 500
// started: under code F, 20000 is 1200 past 18800, so three steps give 0.70 - 0.10 = 0.60. The
// inner floors hold a band at its lowest share when it is wider than its steps. A code without
// credit limits, such as D, gets 0.
double ct_credit_fraction(char code, double a) {
    const auto c = ct_credit(code);
    if (!c) return 0.0;
    if (a <= c->first) return 0.75;
    if (a <= c->second) return std::max(0.70 - 0.05 * (ct_steps(a - c->first, 500) - 1), 0.40);
    if (a <= c->third) return 0.35;
    if (a <= c->fourth) return std::max(0.30 - 0.05 * (ct_steps(a - c->third, 500) - 1), 0.15);
    if (a <= c->fifth) return std::max(0.14 - 0.01 * (ct_steps(a - c->fourth, 500) - 1), 0.10);
    if (a <= c->fifth + 4500) return std::max(0.09 - 0.01 * (ct_steps(a - c->fifth, 500) - 1), 0.0);
    return 0.0;
}

// A valid letter on the certificate wins; otherwise the filing status picks the code. C, D, E and
// N come from the certificate only, as no status leads to them.
char ct_code(const StateWithholdingInput& in, const CertificateInUse& cert) {
    if (cert.rate_table) {
        const std::string t = withholding_upper(withholding_trim(*cert.rate_table));
        if (!t.empty() && std::string_view("ABCDEFN").find(t[0]) != std::string_view::npos) return t[0];
    }
    switch (in.filing_status) {
        case FilingStatus::MarriedFilingJointly:
        case FilingStatus::MarriedFilingSeparately: return 'A';
        case FilingStatus::HeadOfHousehold: return 'B';
        case FilingStatus::Single: break;
    }
    return 'F';
}

struct FallbackRate {
    const char* code;
    double rate;
};
// Used when no table is loaded for the state. The rate falls on the check's gross wages, with no
// deduction, allowance or filing status.
constexpr FallbackRate kFallbackRates[] = {
    {"AK", 0}, {"FL", 0}, {"NH", 0}, {"NV", 0}, {"SD", 0}, {"TN", 0}, {"TX", 0}, {"WA", 0}, {"WY", 0},
    {"ND", 0.0264}, {"IN", 0.0305}, {"PA", 0.0307}, {"KY", 0.035}, {"LA", 0.04}, {"OH", 0.04},
    {"MI", 0.0425}, {"AR", 0.044}, {"CO", 0.044}, {"AL", 0.045}, {"AZ", 0.045}, {"UT", 0.0465},
    {"NC", 0.0475}, {"OK", 0.0475}, {"MO", 0.048}, {"NM", 0.049}, {"IL", 0.0495}, {"GA", 0.0499},
    {"KS", 0.052}, {"WI", 0.053}, {"NJ", 0.055}, {"VA", 0.0575}, {"ID", 0.058}, {"NE", 0.058},
    {"WV", 0.058}, {"MT", 0.059}, {"RI", 0.0599}, {"IA", 0.06}, {"MN", 0.065}, {"NY", 0.065},
    {"SC", 0.065}, {"DE", 0.066}, {"CT", 0.0699}, {"ME", 0.0715}, {"CA", 0.0725}, {"HI", 0.08},
    {"OR", 0.08}, {"DC", 0.0875}, {"VT", 0.0875},
};

}  // namespace

int pay_periods_per_year(models::PayFrequency f) {
    switch (f) {
        case models::PayFrequency::Weekly: return 52;
        case models::PayFrequency::Semimonthly: return 24;
        case models::PayFrequency::Monthly: return 12;
        case models::PayFrequency::Biweekly: break;
    }
    // Biweekly ends here, and so would a value outside the enumeration, so the result is never 0
    // and can be divided by.
    return 26;
}

double fallback_state_rate(std::string_view state_code) {
    const std::string code = withholding_upper(state_code);
    for (const FallbackRate& r : kFallbackRates)
        if (code == r.code) return r.rate;
    return 0.05;  // MA, MD, MS and every other code
}

double standard_deduction_by_filing_status(const StateWithholdingInput& in, const models::StateTaxTable& t) {
    switch (effective_status(in)) {
        case FilingStatus::MarriedFilingJointly:
            // California gives joint filers with 0 or 1 allowance the single deduction; from 2
            // allowances on, the married one applies.
            if (withholding_upper(t.state_code) == "CA" && certificate_in_use(in).allowances < 2)
                return t.standard_deduction_single;
            return t.standard_deduction_married;
        case FilingStatus::MarriedFilingSeparately: return t.standard_deduction_married_separately;
        case FilingStatus::HeadOfHousehold: return t.standard_deduction_head_of_household;
        case FilingStatus::Single: break;
    }
    return t.standard_deduction_single;
}

double standard_deduction_for_state(const StateWithholdingInput& in, const models::StateTaxTable& t, double annual) {
    const std::string code = withholding_upper(t.state_code);
    const CertificateInUse cert = certificate_in_use(in);
    // The entered amount replaces the default deduction and is taken off through
    // certificate_deductions; keeping both would deduct twice.
    if (code == "CO" && cert.exemption_amount > 0) return 0.0;
    const double by_status = standard_deduction_by_filing_status(in, t);
    if (code == "SC") {
        // South Carolina gives no deduction without allowances. Otherwise it is 10% of annual
        // wages up to the table's amount: wages of 40000 give 4000 if the table allows that much.
        if (cert.allowances == 0) return 0.0;
        return std::min(0.10 * std::max(annual, 0.0), by_status);
    }
    return by_status;
}

bool below_withholding_threshold(const StateWithholdingInput& in, const models::StateTaxTable& t, double annual,
                                 double standard_deduction) {
    // Here gross annual wages are compared, and wages equal to the limit are still exempt. The
    // lower limit is built from the table, while the higher one is a fixed 2026 amount, so the
    // branch is tied to that year.
    if (withholding_upper(t.state_code) == "CA" && t.tax_year == 2026 && t.minimum_withholding_threshold > 0) {
        const FilingStatus status = effective_status(in);
        const bool high = status == FilingStatus::HeadOfHousehold ||
                          (status == FilingStatus::MarriedFilingJointly && certificate_in_use(in).allowances >= 2);
        const double limit = high ? 37791.0 : t.minimum_withholding_threshold + t.standard_deduction_single;
        return annual <= limit;
    }
    // Wages after the deduction must reach the threshold. A threshold of 0 stops nothing, because
    // the left side is never negative.
    return std::max(annual - standard_deduction, 0.0) < t.minimum_withholding_threshold;
}

// Annual method with Connecticut's steps. Biweekly wages of 2000 under code F are 52000 a year,
// too high for an exemption. The initial tax is 2000 + 0.055 * 2000 = 2110, with no add-back or
// recapture. The credit share is at its floor of 0.10, which leaves 1899 a year, or 73.04 a check.
double connecticut_withholding(const StateWithholdingInput& in) {
    const CertificateInUse cert = certificate_in_use(in);
    const int periods = pay_periods_per_year(in.employee->pay_frequency);
    const double a = std::max(in.wages * periods, 0.0);
    const char code = ct_code(in, cert);
    // E and N must leave here, since the lookups below would treat them like code D.
    if (code == 'E') return 0.0;
    if (code == 'N') return round_cents(a * 0.0699 / periods);
    double exemption = 0.0;
    if (const auto ex = ct_exemption(code)) {
        if (a > ex->no_exemption_above) exemption = 0.0;
        else if (a <= ex->full_limit) exemption = ex->full;
        else exemption = std::max(ex->full - ct_steps(a - ex->full_limit, 1000) * 1000, 0.0);
    }
    const double taxable = std::max(a - exemption, 0.0);
    const double initial = ct_initial_tax(code, taxable);
    const CtAddBack ab = ct_add_back(code);
    // Wages below the start count 0 steps, and ten steps are the most: code F adds 25 at 60000 and
    // no more than 250.
    const double add_back = std::min(ct_steps(a - ab.start, ab.step), 10.0) * ab.per_step;
    const double recapture = ct_recapture_amount(ct_recapture(code), a);
    const double total = initial + add_back + recapture;
    const double annual = std::max((1.0 - ct_credit_fraction(code, a)) * total, 0.0);
    return round_cents(annual / periods);
}

double state_withholding_for_state(const StateWithholdingInput& in) {
    const auto found = in.tables ? in.tables->find(in.state_code) : StateTaxTables::const_iterator{};
    // The null test has to come first, as the default iterator must not be compared with the map's
    // end. This path does not touch the employee; past it, in.employee must not be null.
    if (!in.tables || found == in.tables->end()) return round_cents(in.wages * fallback_state_rate(in.state_code));
    const LoadedStateTaxTable& lt = found->second;
    const models::StateTaxTable& t = lt.table;
    const std::string code = withholding_upper(t.state_code);
    const bool two_letter = code.size() == 2;
    const CertificateInUse cert = certificate_in_use(in);
    const FilingStatus status = effective_status(in);

    const double deduction_d = certificate_deductions(t, cert);

    // Comes before the table type, so an elected rate wins over the table. It falls on the check's
    // gross wages: 2000 at 0.025 withholds 50.00. An elected 0 is still a choice and withholds
    // nothing.
    if (two_letter && code == "AZ" && cert.elected_rate) return round_cents(in.wages * *cert.elected_rate);
    if (two_letter && code == "CT" && t.tax_type != models::StateTaxType::NoTax) {
        // A copy, so that the resolved status reaches ct_code without changing the caller's input.
        StateWithholdingInput ct = in;
        ct.filing_status = status;
        return connecticut_withholding(ct);
    }
    switch (t.tax_type) {
        case models::StateTaxType::NoTax: return 0.0;
        // The rate falls directly on this check's wages, without scaling to a year or deductions;
        // a missing rate withholds 0.
        case models::StateTaxType::FederalPercentage: return round_cents(in.wages * t.flat_rate.value_or(0.0));
        case models::StateTaxType::FlatRate:
        case models::StateTaxType::Bracketed: break;
    }
    return standard_calculation(in, lt, cert, status, deduction_d);
}

// Uses the same deductions as standard_calculation, but does not subtract the table's
// exempt_income_threshold. Without an employee the wages are taken as already annual, and without
// a table or an employee the gross annual amount comes back with nothing deducted.
double state_taxable_income_annual(const StateWithholdingInput& in) {
    const int periods = in.employee ? pay_periods_per_year(in.employee->pay_frequency) : 1;
    const double annual = std::max(in.wages, 0.0) * periods;
    const auto found = in.tables ? in.tables->find(in.state_code) : StateTaxTables::const_iterator{};
    if (!in.tables || found == in.tables->end() || !in.employee) return annual;
    const models::StateTaxTable& t = found->second.table;
    return annual_taxable_income(in, t, annual, certificate_deductions(t, certificate_in_use(in)));
}

}  // namespace qv::payroll
