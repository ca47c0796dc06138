// The file dialog commands: the desktop's chooser, tied to the program's
// window where the desktop allows it. The four choosers answer a path (or
// paths) or null; a failed or cancelled dialog is null after its
// standard-error line (pick_file_parented with "sayFailure" refuses a chooser
// that could not be shown). `save_file_or_documents_parented` answers where to save
// instead: the chosen path, or, when the desktop has no file chooser service,
// a new path in the user's documents folder.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "lib/window_host.hpp"
#include "models/files/dialog_filter.hpp"
#include "models/files/save_destination.hpp"
#include "services/files/desktop_portal.hpp"
#include "services/files/documents_folder.hpp"
#include "services/files/file_dialogs.hpp"

namespace qv::commands::dialog_detail {

namespace {

// A chooser the desktop could not show, in the program's words.
constexpr const char* kNoFileChooserText =
    "This desktop could not open a file chooser (it has no file chooser service). Type the path of the file instead.";

// "x11:0x…" for the program's window, "" without one (Wayland, headless).
std::string dialog_parent() {
    auto host = lib::window_host();
    return files::portal_parent_window(host ? host->x11_window_id() : std::nullopt);
}

std::optional<std::string> save_file_parented(lib::Arg<"defaultFilename", std::optional<std::string>> name,
                                              lib::Arg<"filters", std::vector<models::DialogFilter>> filters) {
    return files::save_file_dialog(dialog_parent(), *name, *filters);
}

// Without a chooser the file goes to the documents folder under the default
// name (never over an existing file); no path when that folder cannot be made.
models::SaveDestination save_file_or_documents_parented(
    lib::Arg<"defaultFilename", std::optional<std::string>> name,
    lib::Arg<"filters", std::vector<models::DialogFilter>> filters) {
    auto choice = files::save_file_choice(dialog_parent(), *name, *filters);
    if (choice) return {.path = *choice, .in_documents = false};
    auto path = files::unique_file_path(files::documents_folder(), name->value_or("Document"));
    if (!path) {
        std::fprintf(stderr, "documents folder: %s\n", path.error().c_str());
        return {};
    }
    return {.path = path->string(), .in_documents = true};
}

// With `sayFailure` a chooser that could not be shown is refused in words
// (the caller then offers another way to the file), not answered as a cancel.
Result<std::optional<std::string>> pick_file_parented(lib::Arg<"filters", std::vector<models::DialogFilter>> filters,
                                                      lib::Arg<"sayFailure", std::optional<bool>> say_failure) {
    auto paths = files::open_files_choice(dialog_parent(), *filters, false);
    if (!paths) {
        // The system's reason ("Failed to execute child process "dbus-launch" …")
        // is for the log; the person reads what to do instead.
        std::fprintf(stderr, "file chooser: %s\n", paths.error().c_str());
        if (say_failure->value_or(false)) return fail(AppError::not_found(kNoFileChooserText));
        return std::optional<std::string>();
    }
    if (paths->empty()) return std::optional<std::string>();
    return std::optional<std::string>(paths->front());
}

// Never an empty array: nothing chosen is null.
std::optional<std::vector<std::string>> pick_files_parented(
    lib::Arg<"filters", std::vector<models::DialogFilter>> filters) {
    auto paths = files::open_files_dialog(dialog_parent(), *filters, true);
    if (paths.empty()) return std::nullopt;
    return paths;
}

std::optional<std::string> pick_folder_parented() { return files::pick_folder_dialog(dialog_parent()); }

}  // namespace

}  // namespace qv::commands::dialog_detail

namespace qv::commands {

void register_dialog_commands(lib::CommandRegistry& r) {
    using namespace dialog_detail;
    lib::add_command(r, "save_file_parented", &save_file_parented);
    lib::add_command(r, "save_file_or_documents_parented", &save_file_or_documents_parented);
    lib::add_command(r, "pick_file_parented", &pick_file_parented);
    lib::add_command(r, "pick_files_parented", &pick_files_parented);
    lib::add_command(r, "pick_folder_parented", &pick_folder_parented);
}

}  // namespace qv::commands
