/*
 * Turns an AchFile into fixed-width bank text and supplies the pieces that go into it.
 * begin_ach_file comes first: it refuses incomplete settings, stamps the time, draws the day's
 * modifier from the database and copies the settings in. The caller then appends entries, and
 * ach_file_text renders the result without touching the database. ach_number and ach_text keep the
 * field widths, so a record's length is the sum of those widths and its literal parts. Entry order
 * matters, because an entry's place in the vector gives its trace number.
 */
#include "services/payroll_tax/ach_file.hpp"

#include <ctime>

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"
#include "util/letter_fold.hpp"
#include "util/unicode_space.hpp"

namespace qv::payroll_tax {

namespace {

constexpr std::size_t kRecordLength = 94;

// The characters an ACH field keeps as they are: digits, the blank and the
// ACH punctuation; letters are folded, anything else is a space.
bool ach_keeps(char32_t c) {
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case ' ': case '-': case '.': case ',': case '&': case '/': case '\'': return true;
        default: return false;
    }
}

std::string yymmdd(int year, int month, int day) {
    char buf[16];
    // Adding 100 before the second modulo keeps the year digits non-negative even for a negative
    // year: 2026 gives 26 and -1 gives 99.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", ((year % 100) + 100) % 100, month, day);
    return buf;
}

std::tm utc_tm(std::chrono::sys_seconds t) {
    const std::time_t raw = static_cast<std::time_t>(t.time_since_epoch().count());
    std::tm out{};
    gmtime_r(&raw, &out);
    return out;
}

bool is_debit(std::uint8_t code) { return code == 27 || code == 37; }

}  // namespace

std::string ach_number(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? 0 : value);
    // Both sizes are unsigned, so without this branch the subtraction below would wrap around for
    // a number longer than its field. 12345 in width 3 gives 345; 42 in width 6 gives 000042.
    if (digits.size() > width) return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), '0') + digits;
}

std::string ach_text(std::string_view text, std::size_t width) {
    std::string out = util::fold_fixed_width_text(text, width, ach_keeps);
    out.append(width - out.size(), ' ');
    return out;
}

std::string ach_trace_number(const AchFile& file, std::int64_t n) {
    return ach_text(file.odfi_identification, 8) + ach_number(n, 7);
}

Result<dates::CivilDate> check_effective_date(std::string_view text) {
    auto date = dates::parse_civil_date(text);
    if (!date) return fail(AppError::validation("Enter the effective date as YYYY-MM-DD."));
    // The remainder lies between -6 and 6, so adding 11 makes it positive before the second
    // modulo. 2026-01-03 is day 20456: remainder 2, then 13 % 7 = 6, a Saturday, refused.
    const auto weekday = ((dates::days_since_epoch(*date) % 7) + 11) % 7;  // 0 Sunday; 1970-01-01 was a Thursday
    if (weekday == 0 || weekday == 6)
        return fail(AppError::validation(std::string(text) + " is a " + (weekday == 0 ? "Sunday" : "Saturday") +
                                         "; ACH settles on banking days. Choose the Friday before."));
    return *date;
}

std::string ach_utc_day(std::chrono::sys_seconds t) {
    const auto tm = utc_tm(t);
    return dates::format_civil_date({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
}

Result<char> ach_file_id_modifier(db::Database& db, std::chrono::sys_seconds created) {
    auto g = db::lock_connection(db);
    // The match is on the first ten characters of created_at, so that column has to begin with the
    // UTC day. A count of 0 gives A, 26 gives the digit 0, and 36 starts again at A.
    auto count = g->query_row("SELECT COUNT(*) FROM direct_deposit_files WHERE substr(created_at, 1, 10) = ?1",
                              [](const db::Stmt& st) { return rows::read_integer(st, 0); }, ach_utc_day(created));
    if (!count) return fail(AppError::from_sqlite(count.error()));
    return kAchModifiers[static_cast<std::size_t>(*count % 36)];
}

Result<AchFile> begin_ach_file(db::Database& db, const models::DirectDepositSettings& settings,
                               const dates::CivilDate& effective_date, std::string descriptive_date) {
    const auto problems = direct_deposit_settings_problems(settings);
    if (!problems.empty()) {
        std::string message = "Direct deposit isn't set up yet:";
        for (const auto& p : problems) message += " " + p;
        return fail(AppError::validation(message));
    }
    AchFile file;
    // One instant serves both the header's date and the day the modifier is counted for, so a file
    // begun around midnight UTC doesn't pair one day's date with another day's letter.
    file.created = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    auto modifier = ach_file_id_modifier(db, file.created);
    if (!modifier) return fail(modifier.error());
    file.file_id_modifier = *modifier;
    file.destination_routing = settings.odfi_routing;
    file.destination_name = settings.odfi_name;
    file.origin = settings.immediate_origin;
    file.origin_name = settings.immediate_origin_name;
    file.company_name = settings.company_name;
    file.company_identification = settings.company_identification;
    file.entry_description = settings.entry_description;
    file.descriptive_date = std::move(descriptive_date);
    file.odfi_identification = settings.odfi_routing.substr(0, 8);
    file.effective_date = effective_date;
    return file;
}

std::string ach_file_text(const AchFile& file) {
    bool any_debit = false;
    for (const auto& e : file.entries) any_debit = any_debit || is_debit(e.transaction_code);
    // A single debit makes the whole batch mixed (200); credits and prenotes alone give 220. Batch
    // header and batch control must carry the same value.
    const std::string service_class = any_debit ? "200" : "220";
    const auto tm = utc_tm(file.created);
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", tm.tm_hour, tm.tm_min);

    std::vector<std::string> lines;
    std::string origin = ach_text(file.origin, 10);
    while (!origin.empty() && origin.back() == ' ') origin.pop_back();
    // ach_text fills on the right but this field is right-aligned, so the blanks move to the
    // front: 123456789 becomes one blank and the nine digits.
    origin.insert(0, 10 - origin.size(), ' ');
    lines.push_back("101" + ach_text(" " + file.destination_routing, 10) + origin +
                    yymmdd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + hhmm + file.file_id_modifier + "094101" +
                    ach_text(file.destination_name, 23) + ach_text(file.origin_name, 23) + std::string(8, ' '));
    lines.push_back("5" + service_class + ach_text(file.company_name, 16) + std::string(20, ' ') +
                    ach_text(file.company_identification, 10) + "PPD" + ach_text(file.entry_description, 10) +
                    ach_text(file.descriptive_date, 6) +
                    yymmdd(file.effective_date.year, file.effective_date.month, file.effective_date.day) + "   1" +
                    ach_text(file.odfi_identification, 8) + "0000001");

    std::int64_t hash = 0, debits = 0, credits = 0, n = 0;
    for (const auto& e : file.entries) {
        ++n;
        const std::string prefix = e.routing_number.substr(0, 8);
        std::int64_t routing_value = 0;
        bool numeric = prefix.size() == 8;
        for (char c : prefix) {
            if (c < '0' || c > '9') numeric = false;
            routing_value = routing_value * 10 + (c - '0');
        }
        // Reducing at each step gives the same last ten digits as reducing the final sum. Prefixes
        // 12345678 and 87654321 give 99999999, written 0099999999. A prefix that isn't eight
        // digits adds nothing, though its entry still counts in n.
        if (numeric) hash = (hash + routing_value) % 10000000000LL;
        (is_debit(e.transaction_code) ? debits : credits) += e.amount;
        const std::string code = ach_number(e.transaction_code, 2);
        // The routing prefix goes in unpadded, so the record reaches 94 characters only if the
        // routing number has at least eight.
        lines.push_back("6" + code + prefix + (e.routing_number.size() > 8 ? e.routing_number.substr(8, 1) : " ") +
                        ach_text(e.account_number, 17) + ach_number(e.amount, 10) +
                        ach_text(e.receiver_identification, 15) +
                        ach_text(util::trim_unicode_space(e.receiver_name), 22) + "  0" +
                        ach_trace_number(file, n));
    }
    lines.push_back("8" + service_class + ach_number(n, 6) + ach_number(hash, 10) + ach_number(debits, 12) +
                    ach_number(credits, 12) + ach_text(file.company_identification, 10) + std::string(25, ' ') +
                    ach_text(file.odfi_identification, 8) + "0000001");
    // The added one is the file control record itself, which counts toward the blocks of ten.
    // Three entries make 7 records, so (7 + 9) / 10 = 1 block and three filler lines; seven
    // entries make 11 records, 2 blocks and nine filler lines.
    const std::int64_t records = static_cast<std::int64_t>(lines.size()) + 1;
    lines.push_back("9000001" + ach_number((records + 9) / 10, 6) + ach_number(n, 8) + ach_number(hash, 10) +
                    ach_number(debits, 12) + ach_number(credits, 12) + std::string(39, ' '));
    while (lines.size() % 10 != 0) lines.emplace_back(kRecordLength, '9');

    std::string out;
    out.reserve(lines.size() * (kRecordLength + 1));
    for (const auto& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

}  // namespace qv::payroll_tax
