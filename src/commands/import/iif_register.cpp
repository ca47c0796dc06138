// The IIF import view's commands: the preview (re-run by the screen on every
// option change) and the run. Each is one service call; `options` is read as
// an object or an array of up to five values.
#include <string>
#include <string_view>

#include "json/command_args.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/import/iif_records.hpp"
#include "services/import/iif_import.hpp"

namespace qv::commands {

namespace {

// A key given twice anywhere in the options refuses the call: the parsed
// arguments keep only its last value, so the text is read again, strictly.
Status iif_commands_unique_options(std::string_view command, lib::ArgsText args) {
    auto strict = json::read_text_unique_keys<models::IifArgs>(args.text);
    if (!strict) return fail(AppError::json(json::invalid_args_text(command, "options", strict.error().message())));
    return {};
}

Result<models::IifImportPreview> preview_iif_import(db::Database& db, lib::Arg<"content", std::string> content,
                                                    lib::Arg<"options", models::IifImportOptions> options,
                                                    lib::ArgsText args) {
    if (auto u = iif_commands_unique_options("preview_iif_import", args); !u) return fail(u.error());
    return imports::preview_iif_text(db, *content, *options);
}

Result<models::IifImportResult> run_iif_import(db::Database& db, lib::Arg<"content", std::string> content,
                                               lib::Arg<"options", models::IifImportOptions> options,
                                               lib::ArgsText args) {
    if (auto u = iif_commands_unique_options("run_iif_import", args); !u) return fail(u.error());
    return imports::import_iif_text(db, *content, *options);
}

}  // namespace

void register_iif_import_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "preview_iif_import", &preview_iif_import);
    lib::add_command(registry, "run_iif_import", &run_iif_import);
}

}  // namespace qv::commands
