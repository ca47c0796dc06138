#include "services/company_files/restore_notice.hpp"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "services/company_files/staged_restore.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

std::string staged_backup_day(const fs::path& db_path) {
    std::error_code ec;
    const auto written = fs::last_write_time(sibling_path(db_path, "restore-staged"), ec);
    if (ec) return "";
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    char day[11];
    if (std::strftime(day, sizeof day, "%Y-%m-%d", &local) == 0) return "";
    return day;
}

void write_restore_notice(const fs::path& db_path, const std::string& backup_day, const fs::path& kept) {
    std::ofstream out(sibling_path(db_path, "restore-notice"), std::ios::trunc);
    out << backup_day << '\n' << kept.filename().string() << '\n';
}

std::optional<std::string> take_restore_notice(const fs::path& db_path) {
    const fs::path notice = sibling_path(db_path, "restore-notice");
    std::ifstream in(notice);
    if (!in) return std::nullopt;
    std::string day;
    std::string kept;
    std::getline(in, day);
    std::getline(in, kept);
    in.close();
    std::error_code ec;
    fs::remove(notice, ec);
    if (kept.empty()) return std::nullopt;
    const std::string of = day.empty() ? "Restored the backup." : "Restored the backup of " + day + ".";
    return of + " The books before it were kept as " + kept + ".";
}

}  // namespace qv::company_files
