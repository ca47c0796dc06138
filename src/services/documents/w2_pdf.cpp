/*
 * Draws W-2 statements as PDF pages and provides two database-backed ways of producing them.
 * build_w2_pdf and build_w2_pdf_last_four each fetch a year's report, narrow it to one employee
 * when asked, settle how Social Security numbers may appear, and pass the result to
 * compose_w2_pdf. That function adds one page per remaining employee and has draw_w2_page fill it
 * from top to bottom. Within a page, the W2Page cursor y is the shared state: each printed row
 * lowers it, so the order of the calls is the order on paper.
 */
#include "services/documents/w2_pdf.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/json.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/pdf_writer.hpp"
#include "services/payroll/w2_figures.hpp"
#include "util/tax_id_text.hpp"

namespace qv::documents {

namespace {

// Page measures and all positions below are in millimetres, with y growing upwards from the bottom
// edge: the title sits at 260 and later rows have smaller values.
constexpr float kW2PageWidth = 216.0f;
constexpr float kW2PageHeight = 279.0f;
constexpr float kW2RowStep = 7.0f;

const char* const kW2SealedNumbersText =
    "The employees' Social Security numbers are encrypted. Enter the encryption password under Settings → "
    "Encryption, then save the W-2s again.";

// Uses the default currency form, not one looked up from the database.
std::string w2_amount(double amount) { return format_money(util::CurrencyForm{}, amount); }

// A drawing cursor for one page. It holds the document by reference, so it must not outlive it.
// The aggregate initialisation in draw_w2_page gives only doc and layer, which leaves y at 226,
// the height of the first box row.
struct W2Page {
    PdfDocument& doc;
    PdfLayer layer;
    float y = 226.0f;

    // Centres on x 108, half of the 216 mm page width; changing kW2PageWidth means changing this
    // too. Like put, it leaves y alone.
    void centred(bool bold, float size, float y_mm, const std::string& text) {
        draw_text_centred_on(layer, doc.font(bold), size, 108.0f, y_mm, text);
    }
    void put(bool bold, float x, float y_mm, const std::string& text) { doc.text(layer, doc.font(bold), 9, x, y_mm, text); }

    // "Box {box}", the description, and the amount (none: an empty text at x 190).
    void row(const std::string& box, const std::string& description, std::optional<double> amount) {
        put(true, 22, y, "Box " + box);
        put(false, 40, y, description);
        if (amount) {
            // Approximates right alignment by allowing 2 mm per character back from x 190: a
            // nine-character amount starts at 190 - 18 = 172. From 20 characters on, the start
            // stays at 150, so that a long amount does not move further left into the description.
            const std::string text = w2_amount(*amount);
            put(false, std::max(190.0f - 2.0f * static_cast<float>(text.size()), 150.0f), y, text);
        } else {
            put(false, 190, y, "");
        }
        // Moves down for the next row even when there was no amount. After boxes 1 to 7, y has
        // gone from 226 to 226 - 7 × 7 = 177.
        y -= kW2RowStep;
    }
};

// Per-state lines win over the flat fields; the two are not merged. Without lines, the flat fields
// become exactly one line, so boxes 15 to 17 are printed at least once, even with an empty state
// code.
std::vector<models::W2StateLine> w2_state_lines_of(const models::W2Employee& e) {
    if (!e.state_lines.empty()) return e.state_lines;
    return {{e.state_code.value_or(""), e.box15_employer_state_id, e.box16_state_wages, e.box17_state_tax}};
}

std::vector<models::W2LocalLine> w2_local_lines_of(const models::W2Employee& e) {
    if (!e.local_lines.empty()) return e.local_lines;
    // Unlike the state fallback, this can yield no line at all. Flat local wages without local tax
    // print nothing, and the negated comparison also sends a NaN tax down this path.
    if (!(e.box19_local_tax > 0.005)) return {};
    return {{0, e.box20_locality.value_or(""), e.box18_local_wages, e.box19_local_tax, std::nullopt}};
}

void draw_w2_page(PdfDocument& doc, PdfLayer layer, const models::W2Report& report, const models::W2Employee& e) {
    W2Page p{doc, layer};
    p.centred(true, 14, 260, fmt::format("Form W-2 Wage and Tax Statement — {}", e.tax_year));
    p.centred(false, 9, 254, "Copy C — For EMPLOYEE'S RECORDS");
    p.put(true, 20, 242, "Employer:");
    p.put(false, 45, 242, report.employer_name.value_or(""));
    p.put(true, 140, 242, "EIN:");
    // A missing EIN prints a dash beside its label, whereas a missing SSN drops both label and
    // number.
    p.put(false, 152, 242, report.employer_ein ? util::ein_text(*report.employer_ein) : "—");
    p.put(true, 20, 236, "Employee:");
    p.put(false, 45, 236, e.employee_first_name + " " + e.employee_last_name);
    if (e.employee_ssn) {
        p.put(true, 140, 236, "SSN:");
        p.put(false, 152, 236, util::ssn_text(*e.employee_ssn));
    }

    p.row("1", "Wages, tips, other compensation", e.box1_wages);
    p.row("2", "Federal income tax withheld", e.box2_federal_tax);
    p.row("3", "Social security wages", e.box3_ss_wages);
    p.row("4", "Social security tax withheld", e.box4_ss_tax);
    p.row("5", "Medicare wages and tips", e.box5_medicare_wages);
    p.row("6", "Medicare tax withheld", e.box6_medicare_tax);
    p.row("7", "Social security tips", e.box7_ss_tips);
    // Caps the list at four entries, which also bounds the suffix: index 0 gives "12a" and index 3
    // gives "12d". Further entries are not drawn.
    const std::size_t codes = std::min<std::size_t>(e.box12.size(), 4);
    for (std::size_t i = 0; i < codes; ++i)
        p.row(fmt::format("12{}", static_cast<char>('a' + i)), "Code " + e.box12[i].code, e.box12[i].amount);
    if (e.box13_retirement_plan) {
        p.put(true, 22, p.y, "Box 13");
        p.put(false, 40, p.y, "Retirement plan");
        p.put(false, 188, p.y, "X");
        // put does not move the cursor, so this hand-built row has to step down itself; otherwise
        // the next row would be drawn over it.
        p.y -= kW2RowStep;
    }
    for (const auto& item : e.box14) p.row("14", "Other: " + item.label, item.amount);
    // One set of boxes 15 to 17 per state, and 18 to 20 per locality; a
    // report without lines (one put together by hand) prints its flat boxes.
    for (const auto& line : w2_state_lines_of(e)) {
        std::string state = "State " + line.state_code;
        if (line.employer_state_id) state += " — employer ID " + *line.employer_state_id;
        p.row("15", state, std::nullopt);
        p.row("16", "State wages, tips, etc.", line.state_wages);
        p.row("17", "State income tax", line.state_tax);
    }
    for (const auto& line : w2_local_lines_of(e)) {
        p.row("18", "Local wages, tips, etc.", line.local_wages);
        p.row("19", "Local income tax", line.local_tax);
        std::string locality = "Locality: " + line.locality;
        if (line.employer_local_id) locality += " — employer ID " + *line.employer_local_id;
        p.row("20", locality, std::nullopt);
    }
    // p.y is where a next row would go: the notice sits 5 mm below it.
    doc.text(layer, doc.font(false), 8, 20, p.y - 5.0f,
             "Prepared draft — verify against your records. Copy A/W-3 to SSA must be filed on the official form or "
             "e-filed.");
}

}  // namespace

namespace {

// Keeps `employee_id`'s statement alone when one is named; false when the report has none for them.
bool keep_w2_of(models::W2Report& report, std::optional<std::int64_t> employee_id) {
    // Without an id the report is left untouched and true is returned, even if it is empty, so
    // callers check for an empty report first. A false result therefore implies that employee_id
    // holds a value, which is why they may dereference it for the error.
    if (!employee_id) return true;
    std::erase_if(report.employees, [&](const models::W2Employee& e) { return e.employee_id != *employee_id; });
    return !report.employees.empty();
}

AppError no_w2_of(std::int64_t employee_id, std::int32_t tax_year) {
    return AppError::not_found(fmt::format("No W-2 for employee {} in {}", employee_id, tax_year));
}

}  // namespace

Result<std::vector<std::uint8_t>> build_w2_pdf(db::Database& db, const crypto::SessionKey* key,
                                               std::int32_t tax_year, std::optional<std::int64_t> employee_id) {
    // The checks run from general to specific: no data for the year, then no statement for this
    // employee, then numbers still sealed. An unknown employee is thus reported as not found and
    // not as a password problem.
    auto w2 = payroll::build_w2_data_full_ssns(db, tax_year, key);
    if (!w2) return fail(w2.error());
    auto& report = w2->report;
    if (report.employees.empty()) return fail(AppError::not_found(fmt::format("No W-2 data for {}", tax_year)));
    if (!keep_w2_of(report, employee_id)) return fail(no_w2_of(*employee_id, tax_year));
    if (w2->sealed_unread > 0) return fail(AppError::validation(kW2SealedNumbersText));
    return compose_w2_pdf(report);
}

Result<std::vector<std::uint8_t>> build_w2_pdf_last_four(db::Database& db, std::int32_t tax_year,
                                                         std::optional<std::int64_t> employee_id) {
    // The null key means no sealed number can be opened here, so unlike build_w2_pdf this path has
    // no sealed-number refusal.
    auto report = payroll::build_w2_data(db, tax_year, nullptr);
    if (!report) return fail(report.error());
    if (report->employees.empty()) return fail(AppError::not_found(fmt::format("No W-2 data for {}", tax_year)));
    if (!keep_w2_of(*report, employee_id)) return fail(no_w2_of(*employee_id, tax_year));
    for (auto& e : report->employees) {
        if (!e.employee_ssn) continue;
        std::string digits;
        // Keeps digits only, so separators do not affect the length test: "123-45-6789" becomes
        // nine digits, then "6789".
        for (char c : *e.employee_ssn)
            if (c >= '0' && c <= '9') digits += c;
        // A number read in full, or the last four of one sealed.
        if (digits.size() == 9) digits = digits.substr(5);
        // Any other digit count clears the number instead of printing part of it, and draw_w2_page
        // then leaves the SSN line out. This must happen before compose_w2_pdf, which prints
        // whatever the report holds.
        e.employee_ssn = digits.size() == 4 ? std::optional<std::string>("XXX-XX-" + digits) : std::nullopt;
    }
    return compose_w2_pdf(*report);
}

Result<std::vector<std::uint8_t>> compose_w2_pdf(const models::W2Report& report) {
    PdfDocument doc(fmt::format("W-2 {}", report.tax_year));
    // Page order follows the order of report.employees. An empty list adds no page; both builders
    // above turn that case away before calling.
    for (const auto& e : report.employees) draw_w2_page(doc, doc.add_page(kW2PageWidth, kW2PageHeight), report, e);
    return doc.bytes();
}

json::Value w2_report_to_json(models::W2Report report) { return json::build(report); }

}  // namespace qv::documents
