// Printing PDF files the program made: the print folder, names for the files
// to print, and sending a file to the desktop's print dialog through the
// portal's Print interface, or to the PDF viewer when there is none.
//
// The print folder is "quorvane-print" inside this run's private preview
// folder (preview_folder(): mode 0700, removed at exit), so no other user
// can read a document waiting to be printed or plant a file or link there.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qv::documents {

// How long the print routine waits to reach the print portal.
inline constexpr std::chrono::milliseconds kPrintPortalReach{5000};

// The print folder, made (0700) when missing; the failure's text otherwise.
std::expected<std::string, std::string> print_folder();

// The sanitised stem of a name the front end gave: its last "/" component
// without the final extension (a leading dot is not an extension: ".pdf"
// gives "-pdf"); "print" when there is none or it is empty.
// "a/b/Report.final.pdf" -> "Report-final", "Pay stubs: March" ->
// "Pay-stubs--March".
std::string print_file_stem(std::string_view name);

// A new file "{stem}-{8 random hex digits}.pdf" in the print folder, created
// empty and exclusively (0600, no link followed) so the name is ours; its
// path. The failure's text otherwise.
std::expected<std::string, std::string> temp_print_path(std::string_view name);

// True when `path`'s parent, links and ".." resolved, is the print folder and
// the file there is a regular file (not a link).
bool is_print_file(const std::string& path);

// Sends the PDF at `path` to the print portal (parent window identifier,
// title, the file's descriptor; options handle_token, token 0, modal) and
// waits for its answer: "portal" whatever the dialog's outcome. When the
// portal cannot be reached within kPrintPortalReach, the file cannot be
// opened or the request fails, the PDF is shown in the viewer as
// "quorvane-print.pdf" (preview_file_helper): "viewer". The file is deleted
// afterwards, except when the fallback could not read it. Failures: the read
// error's text; "Could not print ({why}) or open a PDF viewer ({error})."
std::expected<std::string, std::string> print_pdf_via_portal(const std::string& parent_window,
                                                             const std::string& title, const std::string& path);

// The file URI of an absolute path, reserved characters percent-encoded.
std::string file_uri_of(const std::string& path);

}  // namespace qv::documents
