#include "lib/setup_hook.hpp"

#include <cstdio>
#include <string>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "services/company_files/default_data.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/staged_restore.hpp"
#include "services/files/form_templates.hpp"

namespace qv::lib {

namespace {

void stderr_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

std::expected<void, std::string> setup_hook(AppState& state, const std::filesystem::path& company_dir,
                                            const std::filesystem::path& data_dir) {
    const std::filesystem::path db_path = company_dir / "accounting.db";

    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(company_files::sibling_path(db_path, "restore-staged"), ec))) {
        const std::string backup_day = company_files::staged_backup_day(db_path);
        auto restored = company_files::apply_staged_restore(db_path);
        if (restored) {
            stderr_line("Restore applied; the previous database is kept at " + restored->string());
            company_files::write_restore_notice(db_path, backup_day, *restored);
        } else {
            stderr_line("Staged restore not applied: " + restored.error());
        }
    }

    auto db = db::open_company_database(db_path.string());
    if (!db) return std::unexpected("Failed to initialize database: " + db.error().message);

    if (auto seeded = company_files::seed_default_data(**db); !seeded) {
        stderr_line("Warning: Failed to seed default data: " + format_app_error(seeded.error()));
    }

    // The order in which the states come under management.
    state.database = std::move(*db);
    state.session_key.clear();
    state.app_session.set_unlocked(false);
    state.host.exchange(nullptr);
    state.client.exchange(nullptr);
    state.active_dir = ActiveCompanyDir{company_dir};
    state.data_root = DataRoot{data_dir};
    if (state.resource_dir.path.empty()) state.resource_dir = ResourceDir{files::program_resource_folder()};
    return {};
}

}  // namespace qv::lib
