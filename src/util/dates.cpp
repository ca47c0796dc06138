#include "util/dates.hpp"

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

}  // namespace qv::dates
