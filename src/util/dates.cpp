#include "util/dates.hpp"

#include <cstdio>
#include <ctime>

namespace qv::dates {

std::string local_now_formatted(const char* pattern) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    tzset();
    localtime_r(&t, &tm);
    char buf[128];
    const std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

std::string local_timestamp_now() { return local_now_formatted("%Y-%m-%dT%H:%M:%S"); }
std::string local_today() { return local_now_formatted("%Y-%m-%d"); }

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The value of `n` ASCII digits, or -1 when one of them is not a digit.
int digits(std::string_view s) {
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

int days_in_month(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year)) return 29;
    return kDays[(month - 1) % 12];
}

std::optional<CivilDate> parse_civil_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int y = digits(text.substr(0, 4));
    const int m = digits(text.substr(5, 2));
    const int d = digits(text.substr(8, 2));
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
    return CivilDate{y, m, d};
}

std::string format_civil_date(const CivilDate& d) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::optional<CivilDate> month_end_after(const CivilDate& d, std::int64_t months) {
    // Month index counted from year 0; bounded so the sum cannot overflow.
    constexpr std::int64_t kLast = 10000 * 12 - 1;
    const std::int64_t base = static_cast<std::int64_t>(d.year) * 12 + (d.month - 1);
    if (months > kLast || months < -kLast) return std::nullopt;
    const std::int64_t t = base + months;
    if (t < 0 || t > kLast) return std::nullopt;
    const int year = static_cast<int>(t / 12);
    const int month = static_cast<int>(t % 12) + 1;
    return CivilDate{year, month, days_in_month(year, month)};
}

}  // namespace qv::dates
