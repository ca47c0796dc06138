// The company list: list, create, switch (a restart), rename, delete.
#include <string>
#include <vector>

#include "commands/company_files/plain_failure.hpp"
#include "commands/company_files/register.hpp"
#include "lib/command_binding.hpp"
#include "lib/restart.hpp"
#include "models/company_files/company_summary.hpp"
#include "services/company_files/company_list.hpp"

namespace qv::commands::company_files_detail {

namespace {

namespace cf = company_files;
using models::CompanySummary;

Result<std::vector<CompanySummary>> list_companies(const lib::DataRoot& root) {
    return plain(cf::list_companies(root.path));
}

Result<CompanySummary> create_company(const lib::DataRoot& root, lib::Arg<"name", std::string> name) {
    return plain(cf::create_company(root.path, *name));
}

// The restart is asked for only after the registry is saved; the shell then
// ends this run, so the reply may never arrive.
Status switch_company(const lib::DataRoot& root, lib::Arg<"id", std::string> id) {
    auto switched = cf::switch_company(root.path, *id);
    if (!switched) return fail(AppError::json(std::move(switched.error())));
    if (*switched) lib::request_restart();
    return {};
}

Status rename_company(const lib::DataRoot& root, db::Database& db, lib::Arg<"id", std::string> id,
                      lib::Arg<"name", std::string> name) {
    return plain(cf::rename_company(root.path, db, *id, *name));
}

Status delete_company(const lib::DataRoot& root, lib::Arg<"id", std::string> id) {
    return plain(cf::delete_company(root.path, *id));
}

}  // namespace

void register_company_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "list_companies", &list_companies);
    lib::add_command(r, "create_company", &create_company);
    lib::add_command(r, "switch_company", &switch_company);
    lib::add_command(r, "rename_company", &rename_company);
    lib::add_command(r, "delete_company", &delete_company);
}

}  // namespace qv::commands::company_files_detail
