// Blank IRS form templates handed to the front end (which fills and
// flattens them), and writing the finished bytes to the file the user chose.
// Local files only; no company is touched. Failures are plain texts.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/replace_file.hpp"

namespace qv::files {

// The desktop shell's folder in the source tree: development runs find the
// templates under "{cwd}/src/shell/forms".
inline constexpr std::string_view kShellProjectFolder = "src/shell";

// The installed program's resource folder: "../share/quorvane" beside the
// running executable's folder; empty when the executable cannot be found.
std::filesystem::path program_resource_folder();

// A template name: non-empty, ASCII letters, digits and "_" only.
bool is_valid_template_name(std::string_view name);

// Where "{name}.pdf" is looked for, in order: "{resource}/forms", then
// "{cwd}/forms", then "{cwd}/src/shell/forms". An empty `resource_dir`
// leaves the first out, an empty `cwd` the other two.
std::vector<std::filesystem::path> form_template_candidates(std::string_view name,
                                                            const std::filesystem::path& resource_dir,
                                                            const std::filesystem::path& cwd);

// The folder a blank form is put in by the user, shown on screen: the first
// place looked, "{resource}/forms", or "{cwd}/forms" when there is no
// resource folder (empty when neither is known).
std::filesystem::path form_templates_folder(const std::filesystem::path& resource_dir);

// The Base64 text of the first candidate that reads (a missing, unreadable
// or non-regular file is passed over). Refusals: "Invalid template name"
// (checked before any file is touched), "Form template '{name}' not found.
// It should be bundled under src/shell/forms/{name}.pdf."
std::expected<std::string, std::string> read_form_template(std::string_view name,
                                                           const std::filesystem::path& resource_dir);

// Decodes `data_base64` (strict padded Base64; "Invalid data: {reason}"
// before the file is touched) and replaces the file at `path` with the bytes
// through a temporary file beside it, so a failure ("Failed to write file:
// {reason}") leaves any earlier file as it was. The parent folder is not
// created. `options` is for tests (injected write errors).
std::expected<void, std::string> write_file_bytes(const std::string& path, std::string_view data_base64,
                                                  const util::ReplaceFileOptions& options = {});

}  // namespace qv::files
