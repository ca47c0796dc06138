/*
 * Builds the W-2 report of a tax year by gathering pay totals, opening balances, state pay, local
 * taxes and employer IDs, and joining them by employee id. Both public functions check the year
 * and then run the same assembly inside one transaction; they differ only in how the Social
 * Security number is resolved. The assembly first collects one source row per employee, merges
 * opening balances into it, and collects state and local lines in maps. A last loop attaches those
 * lines, rounds the boxes and adds them to the report totals. The seven federal boxes stay
 * unrounded until that loop, so merging must be finished before it starts.
 */
#include "services/payroll/w2_figures.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/connection.hpp"
#include "repositories/payroll/w2_rows.hpp"
#include "repositories/payroll_tax/employer_tax_id_rows.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/payroll/prior_payroll.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// Marks a stored number as sealed. The same prefix is tested again after decryption: text that
// still carries it counts as unopened.
constexpr std::string_view kW2SealedPrefix = "ENC:";

// The full number when it can be read and holds exactly nine digits (any
// separators kept as stored); none otherwise.
std::optional<std::string> w2_readable_ssn(db::Database& db, const crypto::SessionKey* key,
                                        const std::optional<std::string>& stored) {
    if (!stored || stored->empty()) return std::nullopt;
    std::string text = *stored;
    if (text.starts_with(kW2SealedPrefix)) {
        // Without a key the caller falls back to the last four digits, so this is an ordinary
        // outcome and not an error.
        if (!key) return std::nullopt;
        text = crypto::decrypt_field(db, *key, text);
        if (text.starts_with(kW2SealedPrefix)) return std::nullopt;  // could not be opened
    }
    // Counts digits instead of measuring length, so a number stored with two dashes (eleven
    // characters, nine digits) passes, while one with eight or ten digits is turned away. Opened
    // text goes through the same test as text stored plain.
    const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits != 9) return std::nullopt;
    return text;
}

// The opening figures added to an entry from payroll; box 3 held to the wage base.
void merge_w2_opening(models::W2Employee& e, const models::PriorPayroll& p, double wage_base) {
    e.box1_wages += p.box1_wages;
    e.box2_federal_tax += p.federal_tax;
    e.box4_ss_tax += p.employee_ss_tax;
    e.box5_medicare_wages += p.medicare_taxable_wages;
    e.box6_medicare_tax += p.employee_medicare_tax;
    // Box 7 has to be raised before box 3 is computed, because the room left for box 3 is the wage
    // base less the combined tips.
    e.box7_ss_tips += p.ss_tips;
    // Taxable wages include tips, so the tips are taken out before adding. With a wage base of
    // 100000, payroll boxes 3 and 7 of 90000 and 3000, and opening wages of 12000 with 2000 tips,
    // box 7 becomes 5000 and box 3 is min(90000 + 10000, 100000 - 5000) = 95000. The inner max
    // calls keep a negative difference from lowering the box or turning the cap negative.
    e.box3_ss_wages = std::min(e.box3_ss_wages + std::max(0.0, p.ss_taxable_wages - p.ss_tips),
                               std::max(0.0, wage_base - e.box7_ss_tips));
}

// An entry of an employee known only from opening balances.
void set_w2_opening(models::W2Employee& e, const models::PriorPayroll& p, double wage_base) {
    e.box1_wages = p.box1_wages;
    e.box2_federal_tax = p.federal_tax;
    // Same cap as in the merge, with nothing from payroll to add: a base of 100000 and taxable
    // wages of 104000 holding 6000 tips give min(98000, 94000) = 94000.
    e.box3_ss_wages = std::min(std::max(0.0, p.ss_taxable_wages - p.ss_tips), std::max(0.0, wage_base - p.ss_tips));
    e.box4_ss_tax = p.employee_ss_tax;
    e.box5_medicare_wages = p.medicare_taxable_wages;
    e.box6_medicare_tax = p.employee_medicare_tax;
    e.box7_ss_tips = p.ss_tips;
}

// Rounds in place through pointers to the boxes. Boxes 18 and 19 are not in the list because the
// assembly rounds them when it sets them; a new money box must be added here or be rounded where
// it is filled.
void round_w2_boxes(models::W2Employee& e) {
    for (double* box : {&e.box1_wages, &e.box2_federal_tax, &e.box3_ss_wages, &e.box4_ss_tax,
                        &e.box5_medicare_wages, &e.box6_medicare_tax, &e.box7_ss_tips, &e.box16_state_wages,
                        &e.box17_state_tax})
        *box = round_cents(*box);
}

// The number as stored when not sealed, opened when sealed and `key` opens
// it; none when it is missing or stays sealed (`sealed` then tells which).
std::optional<std::string> w2_full_ssn(db::Database& db, const crypto::SessionKey* key,
                                       const std::optional<std::string>& stored, bool& sealed) {
    // Cleared first so the flag speaks for this call alone: a missing number returns none with
    // false, a number that stays sealed returns none with true.
    sealed = false;
    if (!stored || stored->empty()) return std::nullopt;
    // Returned exactly as stored, with no nine-digit test, unlike w2_readable_ssn.
    if (!stored->starts_with(kW2SealedPrefix)) return *stored;
    // With no key the sealed text passes through unchanged, so the prefix test below reports it as
    // sealed.
    std::string text = key ? crypto::decrypt_field(db, *key, *stored) : *stored;
    if (text.starts_with(kW2SealedPrefix)) {
        sealed = true;
        return std::nullopt;
    }
    return text;
}

// Adds pay to the line of `state`, a new line at the end when the employee
// has none yet (opening balances, from before the year's paychecks, go first).
void add_to_state_line(std::vector<models::W2StateLine>& lines, const std::string& state, double wages, double tax,
                       bool opening) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.state_code == state; });
    // The insert returns the new line, so the additions below serve both cases. With paychecks in
    // CA then NY, an opening balance in NV gives NV, CA, NY; one in NY joins the existing NY line
    // and leaves the order alone.
    if (it == lines.end()) it = lines.insert(opening ? lines.begin() : lines.end(), models::W2StateLine{state, {}, 0, 0});
    it->state_wages += wages;
    it->state_tax += tax;
}

// Rounds the state lines, gives each line the employer's ID with its state
// and each local line the ID with its locality, notes each state and
// locality without one, and fills the summed boxes 16 and 17 and the first
// line's state and ID.
void fill_w2_state_boxes(models::W2Employee& e, const repo::EmployerTaxIdMaps& ids,
                         std::set<std::string>& states_without_id, std::set<std::string>& localities_without_id) {
    e.box16_state_wages = 0.0;
    e.box17_state_tax = 0.0;
    for (auto& l : e.state_lines) {
        l.state_wages = round_cents(l.state_wages);
        l.state_tax = round_cents(l.state_tax);
    }
    // Runs after rounding, so a line with 0.004 in wages and no tax disappears too. It also runs
    // before the IDs are looked up, so a dropped line never puts its state on the list of those
    // without an ID.
    std::erase_if(e.state_lines, [](const auto& l) { return l.state_wages == 0.0 && l.state_tax == 0.0; });
    for (auto& l : e.state_lines) {
        if (auto it = ids.by_state.find(l.state_code); it != ids.by_state.end()) l.employer_state_id = it->second;
        if (!l.employer_state_id && !l.state_code.empty()) states_without_id.insert(l.state_code);
        // Adds the already rounded lines, so boxes 16 and 17 agree with the lines shown.
        e.box16_state_wages += l.state_wages;
        e.box17_state_tax += l.state_tax;
    }
    for (auto& l : e.local_lines) {
        if (auto it = ids.by_local_tax.find(l.local_tax_id); it != ids.by_local_tax.end())
            l.employer_local_id = it->second;
        if (!l.employer_local_id) localities_without_id.insert(l.locality);
    }
    // Taken after the empty lines are gone, so the first line is one that stays. With no line
    // left, the entry keeps the state and ID it was loaded with.
    if (!e.state_lines.empty()) {
        e.state_code = e.state_lines.front().state_code;
        e.box15_employer_state_id = e.state_lines.front().employer_state_id;
    }
}

// `full`: numbers by w2_full_ssn, counting in `sealed_unread` those that stay
// sealed; else the readable nine-digit number or the last four.
Result<models::W2Report> assemble_w2_report(db::Database& db, std::int32_t tax_year, const crypto::SessionKey* key,
                                            bool full, std::int64_t* sealed_unread) {
    auto payroll = repo::w2_payroll_totals(db, tax_year);
    if (!payroll) return fail(payroll.error());
    auto openings = repo::w2_opening_balances(db, tax_year);
    if (!openings) return fail(openings.error());
    auto locals = repo::w2_local_taxes(db, tax_year);
    if (!locals) return fail(locals.error());
    auto employer = repo::w2_employer(db);
    if (!employer) return fail(employer.error());

    std::vector<repo::W2Source> sources = std::move(*payroll);
    std::unordered_map<std::int64_t, std::size_t> index_of;
    for (std::size_t i = 0; i < sources.size(); ++i) index_of.try_emplace(sources[i].entry.employee_id, i);
    const double wage_base = payroll_tax::federal_payroll_figures(tax_year).social_security_wage_base;
    // The position is recorded just before the push, when it equals the current size, so a second
    // opening row for the same employee merges instead of adding a duplicate entry. Only
    // row.employee is moved away; row.prior and row.state_code are read again below for the state
    // lines.
    for (auto& row : *openings) {
        if (auto it = index_of.find(row.prior.employee_id); it != index_of.end()) {
            merge_w2_opening(sources[it->second].entry, row.prior, wage_base);
            continue;
        }
        set_w2_opening(row.employee.entry, row.prior, wage_base);
        index_of.emplace(row.prior.employee_id, sources.size());
        sources.push_back(std::move(row.employee));
    }
    // Employees added from opening balances sit at the end until this sort; without openings the
    // query's order stands. The positions in index_of no longer hold afterwards, which is why
    // everything below is looked up by employee id.
    if (!openings->empty())
        std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) {
            return std::tie(a.entry.employee_last_name, a.entry.employee_first_name) <
                   std::tie(b.entry.employee_last_name, b.entry.employee_first_name);
        });

    auto state_pay = repo::w2_state_pay(db, tax_year);
    if (!state_pay) return fail(state_pay.error());
    std::unordered_map<std::int64_t, std::vector<models::W2StateLine>> state_lines_of;
    // Paychecks go in before opening balances, so that an opening balance lands in front only when
    // its state has no paycheck line.
    for (const auto& p : *state_pay) add_to_state_line(state_lines_of[p.employee_id], p.state_code, p.state_wages,
                                                        p.state_tax, false);
    for (const auto& row : *openings)
        add_to_state_line(state_lines_of[row.prior.employee_id], row.state_code, row.prior.state_wages,
                          row.prior.state_tax, true);
    std::unordered_map<std::int64_t, std::vector<models::W2LocalLine>> local_lines_of;
    std::unordered_map<std::int64_t, std::pair<double, double>> local_sums_of;  // unrounded wages, tax
    for (const auto& t : *locals) {
        // A tax of half a cent or less is skipped along with its wages, so those wages do not
        // reach box 18 either.
        if (!(t.tax > 0.005)) continue;
        local_lines_of[t.employee_id].push_back(
            {t.local_tax_id, t.locality, round_cents(t.taxable_wages), round_cents(t.tax), std::nullopt});
        // Summed unrounded beside the rounded lines: two taxes on 100.004 each show 100.00 per
        // line, while box 18 becomes 200.01.
        local_sums_of[t.employee_id].first += t.taxable_wages;
        local_sums_of[t.employee_id].second += t.tax;
    }
    auto ids = repo::employer_tax_id_maps(db);
    if (!ids) return fail(ids.error());

    models::W2Report report;
    report.tax_year = tax_year;
    report.employer_ein = employer->ein;
    report.employer_name = employer->name;
    report.employer_address = employer->address;
    std::set<std::string> without_id, localities_without_id;
    for (auto& s : sources) {
        models::W2Employee& e = s.entry;
        if (full) {
            bool sealed = false;
            e.employee_ssn = w2_full_ssn(db, key, s.ssn_stored, sealed);
            // The counter is touched only in full mode, which is why build_w2_data may pass a null
            // pointer.
            if (sealed) ++*sealed_unread;
        } else {
            e.employee_ssn = w2_readable_ssn(db, key, s.ssn_stored);
            if (!e.employee_ssn) e.employee_ssn = s.ssn_last_four;
        }
        if (auto it = state_lines_of.find(e.employee_id); it != state_lines_of.end())
            e.state_lines = std::move(it->second);
        if (auto it = local_lines_of.find(e.employee_id); it != local_lines_of.end()) {
            e.local_lines = std::move(it->second);
            e.box18_local_wages = round_cents(local_sums_of[e.employee_id].first);
            e.box19_local_tax = round_cents(local_sums_of[e.employee_id].second);
            e.box20_locality = e.local_lines.front().locality;
        }
        // Must come before the rounding and the totals, since it sets boxes 16 and 17. The two
        // sets are shared by all employees, so each state or locality is listed once, in sorted
        // order.
        fill_w2_state_boxes(e, *ids, without_id, localities_without_id);
        round_w2_boxes(e);
        report.total_wages += e.box1_wages;
        report.total_federal_tax += e.box2_federal_tax;
        report.total_ss_tax += e.box4_ss_tax;
        report.total_medicare_tax += e.box6_medicare_tax;
        report.total_state_tax += e.box17_state_tax;
        // Moves the entry out of sources, so the totals above have to be taken first.
        report.employees.push_back(std::move(e));
    }
    report.states_without_employer_id.assign(without_id.begin(), without_id.end());
    report.localities_without_employer_id.assign(localities_without_id.begin(), localities_without_id.end());
    // Sums of cents: rounding again only drops the floating-point dust.
    for (double* total : {&report.total_wages, &report.total_federal_tax, &report.total_ss_tax,
                          &report.total_medicare_tax, &report.total_state_tax})
        *total = round_cents(*total);
    return report;
}

}  // namespace

Result<models::W2Report> build_w2_data(db::Database& db, std::int32_t tax_year, const crypto::SessionKey* key) {
    if (auto y = require_tax_year(tax_year, "Tax year"); !y) return fail(y.error());
    // One read transaction: a run processed meanwhile counts everywhere or nowhere.
    return db::with_transaction(db, [&]() { return assemble_w2_report(db, tax_year, key, false, nullptr); });
}

Result<W2FullReport> build_w2_data_full_ssns(db::Database& db, std::int32_t tax_year,
                                             const crypto::SessionKey* key) {
    if (auto y = require_tax_year(tax_year, "Tax year"); !y) return fail(y.error());
    // Declared outside the transaction because the assembly writes the sealed count straight into
    // it while the report comes back as the result.
    W2FullReport out;
    auto report = db::with_transaction(
        db, [&]() { return assemble_w2_report(db, tax_year, key, true, &out.sealed_unread); });
    if (!report) return fail(report.error());
    out.report = std::move(*report);
    return out;
}

}  // namespace qv::payroll
