// Spreadsheet (ODS) and plain text file output for the front end's report,
// register and list tables. Neither reads or changes the company database.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/company_files/maintenance_records.hpp"

namespace qv::company_files {

// XML text: & < > " ' as entities; control characters below U+0020 other
// than tab, line feed and carriage return dropped; all else copied.
std::string xml_escape(std::string_view text);

// The value of a trimmed, non-empty cell text when it reads as a figure:
// digits and points with "$", "%", ",", spaces and no-break spaces ignored,
// leading "+" ignored, leading "-" or U+2212 flipping the sign, and
// "(...)" around it negating. A percent sign is not applied ("50%" is 50).
// None: the cell is text.
std::optional<double> ods_number(std::string_view trimmed);

// The shortest decimal that reads back to the same double, never with an
// exponent; a whole number without a point (1234, -75.5, 0.5).
std::string plain_shortest_decimal(double value);

// The content document (one line of XML) of a sheet named `sheet_name`.
std::string ods_content_xml(std::string_view sheet_name, const std::vector<models::OdsRow>& rows);

// The whole ODS package in memory: "mimetype" stored first, then the
// manifest, content, styles and meta documents deflated at level 6; every
// entry dated 1980-01-01 00:00:00, no encryption, no extra fields, no ZIP64,
// no comment. Failure: "Could not build the spreadsheet: {}".
std::expected<std::string, std::string> build_ods_package(std::string_view sheet_name,
                                                          const std::vector<models::OdsRow>& rows);

// Builds the package, then replaces `path` with it as a whole (a temporary
// file renamed into place). Failure: the build's text, or "Failed to write
// file: {}" with the system's message.
std::expected<void, std::string> write_ods_file(const std::string& path, std::string_view sheet_name,
                                                const std::vector<models::OdsRow>& rows);

// Writes `content` byte for byte (no byte-order mark, line ends unchanged) the
// same way. Failure: "Failed to write file: {}".
std::expected<void, std::string> write_text_file(const std::string& path, std::string_view content);

// A file the user chose to save to: an empty or relative path (which would
// land in the program's working folder) is refused "Choose where to save the
// file."; a path that names a folder or ends in "/", "." or ".." is refused
// "That is a folder. Choose a file name to save to.".
std::expected<void, std::string> check_save_path(std::string_view path);

// The one write of every export save: check_save_path first, then
// "{failure_words}{system message}" on failure.
std::expected<void, std::string> replace_file_whole(const std::string& path, std::string_view bytes,
                                                    std::string_view failure_words);

}  // namespace qv::company_files
