/*
 * Builds the W-2 wage file as one string of fixed-width records, with amounts held in whole cents.
 * The checks on options, company and employee data come first; those on amounts run inside the
 * employee loop. A record starts as 512 blanks, gets its fields by position and is appended by
 * emit_efw2_record. One pass over the employees writes their records and adds the same cents to
 * the running totals, so the closing records must come after it. The text stays in a local result
 * until the end, so an amount refused midway leaves the caller with no partial file.
 */
#include "services/payroll_tax/efw2_file.hpp"

#include <array>
#include <string>
#include <vector>
#include <fmt/format.h>

#include "repositories/payroll_tax/efw2_extras_rows.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/payroll/w2_figures.hpp"
#include "util/money.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"
#include "util/letter_fold.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::payroll_tax {

namespace {
namespace efw2_writer {

// In cents, so one employee's field holds at most 999,999,999.99 dollars.
constexpr std::int64_t kRecordFieldMax = 99'999'999'999LL;        // 11 digits
// In cents as well: 9,999,999,999,999.99 dollars. This is so far below the 64-bit limit that
// adding one more checked employee amount can't overflow before the total is compared.
constexpr std::int64_t kTotalFieldMax = 999'999'999'999'999LL;    // 15 digits

const char* const kSealedNumbersText =
    "The employees' Social Security numbers are encrypted. Enter the encryption password under Settings → "
    "Encryption, then make the wage file again.";

// A text field's value: trimmed (every field is left-justified) and upper-cased.
std::string upper(std::string_view text) { return util::to_upper_utf8(util::trim_unicode_space(text)); }
// An absent value gives an empty text, which leaves the field blank.
std::string upper_opt(const std::optional<std::string>& text) { return text ? upper(*text) : std::string(); }

// Drops everything but ASCII digits, so 12-3456789 becomes 123456789. Callers that need a certain
// count test the length of the result.
std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}
std::string digits_opt(const std::optional<std::string>& text) { return text ? digits_of(*text) : std::string(); }

// A postal code into its ZIP field (`first`, five positions) and the ZIP
// extension field after it (four positions). The extension is written only
// when the code holds exactly nine digits (12345-6789); any other count
// fills the ZIP field with the leading digits and leaves the extension blank.
void put_zip(std::string& record, std::size_t first, const std::optional<std::string>& postal_code) {
    // A code of 12345-6789 reduces to 123456789: the first write is cut at five positions and
    // gives 12345, the second starts at the sixth digit and gives 6789. With 123456 there is no
    // second write and the 6 is dropped.
    const std::string digits = digits_opt(postal_code);
    put_efw2_text(record, first, first + 4, digits);
    if (digits.size() == 9) put_efw2_text(record, first + 5, first + 8, std::string_view(digits).substr(5));
}

// Because a record starts out blank, a writer names only the positions that hold something.
std::string blank_record() { return std::string(kEfw2RecordLength, ' '); }

// For amount fields this writer has no figure for: each inclusive range is filled with 0 digits,
// where an untouched range would stay blank.
void put_zeros(std::string& record, std::initializer_list<std::pair<std::size_t, std::size_t>> fields) {
    for (const auto& [first, last] : fields) put_efw2_amount(record, first, last, 0);
}

// One employee's amounts in cents, in the order of kAmountNames.
enum Amount { kBox1, kBox2, kBox3, kBox4, kBox5, kBox6, kBox7, k401k, k403b, kSep, kSimple, kHsa, kTips, kAmounts };
// A new slot in Amount needs its name here at the same index. A list that is too short still
// compiles and leaves a null pointer for the refusal messages to format.
constexpr std::array<const char*, kAmounts> kAmountNames = {
    "box 1 wages",          "box 2 federal income tax", "box 3 social security wages", "box 4 social security tax",
    "box 5 Medicare wages", "box 6 Medicare tax",       "box 7 social security tips",  "401(k) deferrals",
    "403(b) deferrals",     "SEP deferrals",            "SIMPLE IRA deferrals",        "HSA contributions",
    "tips"};
using Cents = std::array<std::int64_t, kAmounts>;

// Filled in two steps: check_submitter sets the user id and the employment code from the options,
// and write_efw2_file adds the EIN once the company settings are loaded. The record writers don't
// test the values again.
struct Submitter {
    std::string ein;
    std::string user_id;
    std::string employment_code;
};

void write_ra(std::string& file, const models::CompanySettings& c, const models::Efw2Options& o, const Submitter& s) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RA");
    put_efw2_text(r, 3, 11, s.ein);
    put_efw2_text(r, 12, 19, s.user_id);
    put_efw2_text(r, 29, 29, o.resubmit ? "1" : "0");
    // Positions 30-35 stay blank unless the file is a resubmission, even when the options hold a
    // WFID.
    if (o.resubmit) put_efw2_text(r, 30, 35, o.resub_wfid);
    put_efw2_text(r, 36, 37, "99");
    // The second round repeats the company's fields 179 positions further on: the name goes to
    // 38-94 and 217-273, the ZIP field to 163-167 and 342-346.
    for (const std::size_t base : {std::size_t{0}, std::size_t{179}}) {  // company block, then its copy
        put_efw2_text(r, 38 + base, 94 + base, upper(c.company_name));
        put_efw2_text(r, 117 + base, 138 + base, upper_opt(c.address_line1));
        put_efw2_text(r, 139 + base, 160 + base, upper_opt(c.city));
        put_efw2_text(r, 161 + base, 162 + base, upper_opt(c.state));
        put_zip(r, 163 + base, c.postal_code);
    }
    put_efw2_text(r, 396, 422, upper(o.contact_name));
    put_efw2_text(r, 423, 437, digits_of(o.contact_phone));
    // The e-mail skips upper() and keeps its letter case, since put_efw2_text leaves printable
    // ASCII as it is.
    put_efw2_text(r, 446, 485, o.contact_email);
    put_efw2_text(r, 500, 500, "L");
    emit_efw2_record(r, file);
}

// Carries the tax year and the employment code, which RA does not have. The EIN, company and
// contact come from the same sources as in RA but sit at other positions, so a change to one of
// them usually concerns both writers.
void write_re(std::string& file, const models::CompanySettings& c, const models::Efw2Options& o, const Submitter& s,
              std::int32_t year) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RE");
    put_efw2_text(r, 3, 6, std::to_string(year));
    put_efw2_text(r, 8, 16, s.ein);
    put_efw2_text(r, 26, 26, "0");
    put_efw2_text(r, 40, 96, upper(c.company_name));
    put_efw2_text(r, 119, 140, upper_opt(c.address_line1));
    put_efw2_text(r, 141, 162, upper_opt(c.city));
    put_efw2_text(r, 163, 164, upper_opt(c.state));
    // The ZIP takes 165-169 and its extension 170-173, which ends right before the letter at 174.
    put_zip(r, 165, c.postal_code);
    put_efw2_text(r, 174, 174, "N");
    put_efw2_text(r, 219, 219, s.employment_code);
    put_efw2_text(r, 221, 221, "0");
    put_efw2_text(r, 222, 248, upper(o.contact_name));
    put_efw2_text(r, 249, 263, digits_of(o.contact_phone));
    put_efw2_text(r, 279, 318, o.contact_email);
    emit_efw2_record(r, file);
}

// Expects nine digits in ssn and amounts that passed check_employee_amounts; neither is tested
// again here. The kSimple and kTips amounts have no field in this record and go to write_ro.
void write_rw(std::string& file, const models::W2Employee& e, const std::string& ssn, const Cents& c) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RW");
    put_efw2_text(r, 3, 11, ssn);
    put_efw2_text(r, 12, 26, upper(e.employee_first_name));
    put_efw2_text(r, 42, 61, upper(e.employee_last_name));
    put_efw2_text(r, 88, 109, upper_opt(e.employee_address));
    put_efw2_text(r, 110, 131, upper_opt(e.employee_city));
    put_efw2_text(r, 132, 133, upper_opt(e.employee_state));
    put_zip(r, 134, e.employee_zip);
    for (int box = kBox1; box <= kBox7; ++box) {
        // The boxes lie side by side, 11 positions each: box 1 is slot 0 at 188-198, box 7 is slot
        // 6 at 254-264. This depends on kBox1 to kBox7 being 0 to 6 in Amount.
        const std::size_t first = 188 + 11 * static_cast<std::size_t>(box);
        put_efw2_amount(r, first, first + 10, c[box]);
    }
    put_efw2_amount(r, 287, 297, c[k401k]);
    put_efw2_amount(r, 298, 308, c[k403b]);
    put_efw2_amount(r, 309, 319, c[kSep]);
    put_efw2_amount(r, 364, 374, c[kHsa]);
    // The ranges must not overlap the amounts written above, or they would overwrite them with
    // zeros. Gaps such as 265-275 and 342-352 are left out on purpose of the list and stay blank.
    put_zeros(r, {{276, 286}, {320, 330}, {331, 341}, {353, 363}, {375, 385}, {386, 396}, {408, 418}, {419, 429},
                  {430, 440}, {441, 451}, {452, 462}, {463, 473}, {474, 484}});
    put_efw2_text(r, 486, 486, "0");
    // A deferral in any of the four plans sets this to 1, kSimple included although its amount is
    // written in RO. None of them is negative by now, so a positive sum means that at least one is
    // positive.
    put_efw2_text(r, 488, 488, c[k401k] + c[k403b] + c[kSep] + c[kSimple] > 0 ? "1" : "0");
    put_efw2_text(r, 489, 489, "0");
    emit_efw2_record(r, file);
}

// Written right after the employee's RW and without an SSN or name of its own, so its place in the
// file is what ties it to the employee.
void write_ro(std::string& file, const Cents& c) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RO");
    put_efw2_amount(r, 45, 55, c[kSimple]);
    put_efw2_amount(r, 232, 242, c[kTips]);
    put_zeros(r, {{12, 22},    {23, 33},    {34, 44},    {56, 66},    {67, 77},    {78, 88},    {89, 99},
                  {111, 121},  {122, 132},  {133, 143},  {144, 154},  {155, 165},  {166, 176},  {177, 187},
                  {188, 198},  {199, 209},  {210, 220},  {221, 231},  {243, 253},  {275, 285},  {286, 296},
                  {297, 307},  {308, 318},  {319, 329},  {330, 340},  {341, 351},  {363, 373},  {374, 384}});
    emit_efw2_record(r, file);
}

void write_rt(std::string& file, std::int64_t rw_count, const Cents& t) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RT");
    put_efw2_amount(r, 3, 9, rw_count);
    for (int box = kBox1; box <= kBox7; ++box) {
        // Totals are 15 positions wide, against 11 in RW: box 1 is at 10-24 and box 7 at 100-114.
        // The order of the boxes is the same.
        const std::size_t first = 10 + 15 * static_cast<std::size_t>(box);
        put_efw2_amount(r, first, first + 14, t[box]);
    }
    put_efw2_amount(r, 145, 159, t[k401k]);
    put_efw2_amount(r, 160, 174, t[k403b]);
    put_efw2_amount(r, 175, 189, t[kSep]);
    put_efw2_amount(r, 250, 264, t[kHsa]);
    put_zeros(r, {{130, 144}, {190, 204}, {205, 219}, {235, 249}, {265, 279}, {280, 294}, {295, 309}, {310, 324},
                  {325, 339}, {340, 354}, {355, 369}, {370, 384}, {385, 399}, {400, 414}});
    emit_efw2_record(r, file);
}

// Sums up the RO records, although the totals run over all employees. The two agree because an
// employee without an RO has zero in both kSimple and kTips.
void write_ru(std::string& file, std::int64_t ro_count, const Cents& t) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RU");
    put_efw2_amount(r, 3, 9, ro_count);
    put_efw2_amount(r, 55, 69, t[kSimple]);
    put_efw2_amount(r, 310, 324, t[kTips]);
    put_zeros(r, {{10, 24},   {25, 39},   {40, 54},   {70, 84},   {85, 99},   {100, 114}, {115, 129},
                  {145, 159}, {160, 174}, {175, 189}, {190, 204}, {205, 219}, {220, 234}, {235, 249},
                  {250, 264}, {265, 279}, {280, 294}, {295, 309}, {325, 339}, {355, 369}, {370, 384},
                  {385, 399}, {400, 414}, {415, 429}, {430, 444}, {445, 459}, {460, 474}, {475, 489}});
    emit_efw2_record(r, file);
}

// Repeats the RW count of the RT record in nine positions instead of seven: 25 employees are
// 000000025 here and 0000025 there.
void write_rf(std::string& file, std::int64_t rw_count) {
    std::string r = blank_record();
    put_efw2_text(r, 1, 2, "RF");
    put_efw2_amount(r, 8, 16, rw_count);
    emit_efw2_record(r, file);
}

// The deferral slot of a plan type compared ASCII-lower-cased, untrimmed;
// none (kAmounts) when it names no mapped plan.
int deferral_slot(const std::string& plan_type) {
    // So 401K and Sep_IRA are recognized, while a plan type with a leading blank is not.
    const std::string plan = util::ascii_lower(std::string_view(plan_type));
    if (plan == "401k") return k401k;
    if (plan == "403b") return k403b;
    if (plan == "sep_ira") return kSep;
    if (plan == "simple_ira") return kSimple;
    return kAmounts;
}

// Every amount the file carries for the employee must be a whole,
// non-negative number of cents that fits its 11-digit field.
Status check_employee_amounts(const models::W2Employee& e, const Cents& c, std::int32_t year) {
    // Goes through the slots in Amount order and reports the first that fails; zero passes. The
    // slots that only reach the RO record are covered too, which is why write_ro has no check.
    for (int i = 0; i < kAmounts; ++i) {
        if (c[i] < 0)
            return fail(AppError::validation(fmt::format(
                "{} {} has a negative {} for {} ({}). Correct the payroll (or record a W-2c) before making the "
                "wage file.",
                e.employee_first_name, e.employee_last_name, kAmountNames[i], year, format_cents(c[i]))));
        if (c[i] > kRecordFieldMax)
            return fail(AppError::validation(fmt::format("{} {}'s {} ({}) does not fit the EFW2 field.",
                                                         e.employee_first_name, e.employee_last_name,
                                                         kAmountNames[i], format_cents(c[i]))));
    }
    return {};
}

// "a", "a and b", "a, b and c".
std::string joined_in_words(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    // The first part is tested before the last, so a single part gets no joining word.
    return out;
}

// Every employee's first and last name readable in the RW record's Latin
// capitals, and the address and city with no letter the record can't carry
// (it would be written as a blank), checked before any record is written.
// The refusal names every employee and field at once.
Status check_employee_names(const std::vector<models::W2Employee>& employees) {
    std::vector<std::string> held;
    // Counts fields, while held has one entry per employee. One person with both names unreadable
    // gives 2 fields and 1 entry, so the message says "them" but "employee's page".
    std::size_t fields = 0;
    bool names = false, addresses = false;
    for (const auto& e : employees) {
        std::vector<std::string> parts;
        for (const auto& [part, field] : {std::pair{&e.employee_first_name, "first name"},
                                          std::pair{&e.employee_last_name, "last name"}})
            if (!util::name_folds_to_latin(*part)) parts.emplace_back(field);
        // Must be read before the address fields join the same list. name_parts then marks where
        // the names end, and anything beyond it is an address or city.
        names = names || !parts.empty();
        const std::size_t name_parts = parts.size();
        // An absent address or city passes and is written as blanks.
        for (const auto& [part, field] : {std::pair{&e.employee_address, "address"},
                                          std::pair{&e.employee_city, "city"}})
            if (*part && !util::letters_fold_to_latin(**part)) parts.emplace_back(field);
        addresses = addresses || parts.size() > name_parts;
        if (parts.empty()) continue;
        fields += parts.size();
        held.push_back(fmt::format("{} {}'s {}", e.employee_first_name, e.employee_last_name, joined_in_words(parts)));
    }
    if (held.empty()) return {};
    const bool one = fields == 1;
    const std::string what = names && addresses ? "names as they are on the Social Security card, and addresses, in "
                                                  "Latin letters"
                             : names            ? (one ? "the name as it is on the Social Security card, in Latin letters"
                                                       : "each name as it is on the Social Security card, in Latin "
                                                         "letters")
                                                : (one ? "the address in Latin letters" : "addresses in Latin letters");
    return fail(AppError::validation(fmt::format(
        "{} can't go into the wage file: the SSA takes {}. Enter {} that way on the {}, then make the file again.",
        joined_in_words(held), what, one ? "it" : "them", held.size() == 1 ? "employee's page" : "employees' pages")));
}

// The contact e-mail field of the RA and RE records (40 positions): a longer
// address would reach the file cut short.
constexpr std::size_t kContactEmailChars = 40;

// Every option as the file carries it: no control characters (a NUL or a line
// break would be written as a blank, unseen), no absurd length, a contact
// e-mail address that is one and fits its field.
Status check_option_texts(const models::Efw2Options& o) {
    // The first pair spells out its type so that the bare braces after it can take the same one.
    // The texts are tested in this order and the first refusal is returned.
    for (const auto& [text, label] : {std::pair{&o.user_id, "The BSO User ID"},
                                      {&o.employment_code, "The employment code"},
                                      {&o.contact_name, "The contact name"}, {&o.contact_phone, "The contact phone"},
                                      {&o.contact_email, "The contact e-mail"},
                                      {&o.resub_wfid, "The resubmission WFID"}})
        if (auto r = require_plain_text(*text, kNameMaxChars, label); !r) return r;
    if (auto r = validate_optional_email(o.contact_email, "The contact e-mail"); !r) return r;
    return require_max_chars(util::trim_blanks(o.contact_email), kContactEmailChars, "The contact e-mail");
}

// Sets s.user_id and s.employment_code but leaves s.ein alone. A refusal can leave s partly
// filled, so it is usable only after success.
Status check_submitter(std::int32_t tax_year, const models::Efw2Options& options, Submitter& s) {
    if (auto y = require_tax_year(tax_year, "Year"); !y) return y;
    // The range is tested before the layout: 1900 is answered with the range of years, 2025 with
    // the one year this layout serves.
    if (tax_year != kEfw2LayoutYear)
        return fail(AppError::validation(fmt::format(
            "This version implements the EFW2 layout for tax year {} only (SSA republishes the format every year). "
            "Requested year: {}. Update the application before filing this year electronically.",
            kEfw2LayoutYear, tax_year)));
    if (auto r = check_option_texts(options); !r) return r;
    // Trimmed and upper-cased before it is measured, so ab12cd34 with blanks around it becomes
    // AB12CD34 and passes. The same form goes into the RA record.
    s.user_id = upper(util::trim_blanks(options.user_id));
    if (s.user_id.size() != 8)
        return fail(AppError::validation("The BSO User ID must be exactly 8 characters (RA record, positions 12-19)."));
    s.employment_code = upper(util::trim_blanks(options.employment_code));
    if (s.employment_code != "R" && s.employment_code != "A" && s.employment_code != "F" &&
        s.employment_code != "H")
        return fail(AppError::validation("Employment code must be R (Form 941), A (943), F (944) or H (Household)."));
    return {};
}

}  // namespace efw2_writer

// The characters an EFW2 field keeps as they are: printable ASCII.
bool efw2_keeps(char32_t c) { return c >= 33 && c <= 126; }

}  // namespace

using namespace efw2_writer;

// The position first must be at least 1, because first - 1 is unsigned and would wrap at 0.
void put_efw2_text(std::string& record, std::size_t first, std::size_t last, std::string_view text) {
    const std::string folded = util::fold_fixed_width_text(text, last - first + 1, efw2_keeps);
    // Exactly as many characters are replaced as are put in, so the record keeps its length and
    // the later positions don't shift. A shorter text leaves the blanks after it.
    record.replace(first - 1, folded.size(), folded);
}

void put_efw2_amount(std::string& record, std::size_t first, std::size_t last, std::int64_t value) {
    const std::size_t width = last - first + 1;
    // The value 12345 in an 11-position field becomes 00000012345, which is 123.45 dollars without
    // a decimal point. The same routine writes the record counts, which are plain numbers and not
    // cents.
    std::string digits = std::to_string(value < 0 ? 0 : value);
    // In a field of five, 1234567 would come out as 34567. Without this cut the subtraction below
    // would wrap, as both sizes are unsigned.
    if (digits.size() > width) digits = digits.substr(digits.size() - width);
    record.replace(first - 1, width, std::string(width - digits.size(), '0') + digits);
}

// A full record adds 514 characters, the last one of the file included.
void emit_efw2_record(const std::string& record, std::string& file) {
    file += record;
    file += "\r\n";
}

Result<models::Efw2Output> write_efw2_file(db::Database& db, std::int32_t tax_year,
                                           const models::Efw2Options& options, const crypto::SessionKey* key) {
    Submitter submitter;
    if (auto s = check_submitter(tax_year, options, submitter); !s) return fail(s.error());
    auto w2 = payroll::build_w2_data_full_ssns(db, tax_year, key);
    if (!w2) return fail(w2.error());
    if (w2->report.employees.empty())
        return fail(AppError::not_found(fmt::format("No W-2 wage data for {}.", tax_year)));
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    submitter.ein = digits_opt(company->tax_id);
    if (submitter.ein.size() != 9)
        return fail(AppError::validation("A 9-digit EIN is required in Company Settings before generating an EFW2 file."));
    // Has to stop the file before the loop, where a number without nine digits is merely warned
    // about and filed as zeros.
    if (w2->sealed_unread > 0) return fail(AppError::validation(kSealedNumbersText));
    if (auto names = check_employee_names(w2->report.employees); !names) return fail(names.error());
    // Read once for all employees and looked up by employee id in the loop.
    auto extras = repo::sum_efw2_employee_extras(db, tax_year);
    if (!extras) return fail(extras.error());

    models::Efw2Output out;
    write_ra(out.text, *company, options, submitter);
    write_re(out.text, *company, options, submitter, tax_year);
    Cents totals{};
    std::int64_t ro_count = 0;
    for (const auto& e : w2->report.employees) {
        // An employee without an entry in extras keeps the defaults of a fresh object and is still
        // written.
        repo::Efw2EmployeeExtras x;
        if (auto it = extras->find(e.employee_id); it != extras->end()) x = it->second;
        const std::string name = e.employee_first_name + " " + e.employee_last_name;

        // Dashes don't matter: 000-12-3456 and 000123456 give the same nine digits. Only the count
        // is tested, not whether the number could have been issued.
        std::string ssn = digits_opt(e.employee_ssn);
        if (ssn.size() != 9) {
            out.warnings.push_back(name + ": missing/invalid SSN — filed as zeros (SSA will follow up; correct it and "
                                          "file a W-2c).");
            ssn = "000000000";
        }
        // Starts at zero in every slot, so at most one of the four deferral slots is filled per
        // employee and the others are written as zeros.
        Cents c{};
        const double boxes[] = {e.box1_wages, e.box2_federal_tax, e.box3_ss_wages, e.box4_ss_tax,
                                e.box5_medicare_wages, e.box6_medicare_tax, e.box7_ss_tips};
        // Rounding to cents happens here, before anything is added. The totals are therefore the
        // exact sums of the written fields, which sums of doubles need not be.
        for (int box = kBox1; box <= kBox7; ++box) c[box] = to_cents(boxes[box]);
        const std::int64_t deferrals = to_cents(x.retirement_deferrals);
        const int slot = deferral_slot(x.retirement_plan_type);
        // An unmapped plan type adds nothing to the record or to the totals, and is warned about
        // only when there is money in it. With no deferrals even an empty plan type passes
        // silently.
        if (slot != kAmounts) c[slot] = deferrals;
        else if (deferrals > 0)
            out.warnings.push_back(name + ": retirement plan type '" + x.retirement_plan_type +
                                   "' — deferrals NOT reported in this file (401(k), 403(b), SARSEP and SIMPLE IRA "
                                   "are mapped). They are on the paper W-2 in box 12.");
        if (x.has_overtime)
            out.warnings.push_back(name + ": has overtime pay — Box 12 Code TT (qualified overtime compensation) is "
                                          "NOT reported by this version; determining the FLSA-qualified premium "
                                          "requires judgment this software does not make. Consult your accountant.");
        c[kHsa] = to_cents(x.hsa_contributions);
        c[kTips] = to_cents(x.tips);
        // Must come before write_rw, because put_efw2_amount would turn a negative amount into
        // zeros and cut a wide one without a word.
        if (auto s = check_employee_amounts(e, c, tax_year); !s) return fail(s.error());

        write_rw(out.text, e, ssn, c);
        // Only these two amounts have a place in RO, so without them the record would hold nothing
        // but zeros.
        if (c[kSimple] > 0 || c[kTips] > 0) {
            write_ro(out.text, c);
            ++ro_count;
        }
        for (int i = 0; i < kAmounts; ++i) {
            totals[i] += c[i];
            // Compared after each addition, with this employee's records already in out.text;
            // returning the failure discards them.
            if (totals[i] > kTotalFieldMax)
                return fail(AppError::validation(fmt::format("The wage file's total of {} ({}) does not fit the EFW2 "
                                                             "field.",
                                                             kAmountNames[i], format_cents(totals[i]))));
        }
        ++out.employee_count;
    }
    write_rt(out.text, out.employee_count, totals);
    // Depends on the count and not on the totals, so RU appears exactly when an RO was written.
    if (ro_count > 0) write_ru(out.text, ro_count, totals);
    write_rf(out.text, out.employee_count);
    // Taken from the cents in the RT record, so the reported wages match the file.
    out.total_wages = from_cents(totals[kBox1]);
    return out;
}

}  // namespace qv::payroll_tax
