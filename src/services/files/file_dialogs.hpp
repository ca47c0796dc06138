// The desktop's own file chooser through the portal's FileChooser interface
// (OpenFile, SaveFile). The dialogs only choose: they give local paths and
// never open the files. A dialog that fails or is cancelled is not an error:
// one line goes to standard error ("save file dialog: {why}", "open file
// dialog: {why}", "folder dialog: {why}") and nothing is chosen. No time-out:
// a call waits as long as its dialog is open.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/files/dialog_filter.hpp"

typedef struct _GVariant GVariant;

namespace qv::files {

// The glob pattern of one extension: "*." and the extension with each ASCII
// letter as a bracket pair of its two cases ("pdf" -> "*.[pP][dD][fF]",
// "tar.gz" -> "*.[tT][aA][rR].[gG][zZ]"); other characters unchanged.
std::string portal_glob_pattern(std::string_view extension);

// The portal's filter list a(sa(us)): each filter's name with one glob
// pattern (type 0) per extension, in the order given. A floating GVariant.
GVariant* portal_file_filters(const std::vector<models::DialogFilter>& filters);

// SaveFile, title "Save file": `current_name` only when a name is given.
// The first URI as a path; none when it does not convert.
std::optional<std::string> save_file_dialog(const std::string& parent_window,
                                            const std::optional<std::string>& default_name,
                                            const std::vector<models::DialogFilter>& filters);

// The same dialog, telling a dialog that was never shown apart: the chosen
// path or none (cancelled, ended, no convertible URI) once the chooser
// answered; the failure's text when it could not be asked or did not answer
// (no session bus, no portal, no file chooser interface, a refused call).
std::expected<std::optional<std::string>, std::string> save_file_choice(
    const std::string& parent_window, const std::optional<std::string>& default_name,
    const std::vector<models::DialogFilter>& filters);

// OpenFile, title "Select a file", "multiple" as asked: every URI that
// converts to a path, in the portal's order; empty when none or on failure.
std::vector<std::string> open_files_dialog(const std::string& parent_window,
                                           const std::vector<models::DialogFilter>& filters, bool multiple);
// The same dialog, telling a dialog that was never shown apart (as
// save_file_choice does): the paths once the chooser answered, the failure's
// text when it could not be asked or did not answer.
std::expected<std::vector<std::string>, std::string> open_files_choice(
    const std::string& parent_window, const std::vector<models::DialogFilter>& filters, bool multiple);

// OpenFile, title "Choose a folder", "directory" true: the first URI as a
// path; none when it does not convert.
std::optional<std::string> pick_folder_dialog(const std::string& parent_window);

}  // namespace qv::files
