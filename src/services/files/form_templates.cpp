/*
 * Finds blank PDF forms by name, hands them over as Base64, and writes finished Base64 data back
 * to disk. A read checks the name first, then tries the candidate paths in order and takes the
 * first that can be read. The caller passes in the resource folder, which program_resource_folder
 * can supply; an empty path stands for an unknown folder throughout.
 */
#include "services/files/form_templates.hpp"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "db/storage_faults.hpp"
#include "services/files/read_file.hpp"
#include "util/base64.hpp"

namespace qv::files {

namespace {

// A template larger than this is not a blank form: 64 MB.
constexpr std::uint64_t kMaxFormTemplateBytes = 64ull * 1024 * 1024;

bool form_template_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::filesystem::path program_resource_folder() {
    std::error_code ec;
    // The link gives the executable's full path, so the result does not depend on the working
    // directory: a program at /opt/q/bin/app gives /opt/q/share/quorvane.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().parent_path() / "share" / "quorvane";
}

bool is_valid_template_name(std::string_view name) {
    if (name.empty()) return false;
    // Neither a slash nor a dot passes, so a name joined to a folder in form_template_candidates
    // can't climb out of it.
    for (char c : name)
        if (!form_template_name_char(c)) return false;
    return true;
}

std::vector<std::filesystem::path> form_template_candidates(std::string_view name,
                                                            const std::filesystem::path& resource_dir,
                                                            const std::filesystem::path& cwd) {
    const std::string file = std::string(name) + ".pdf";
    std::vector<std::filesystem::path> out;
    if (!resource_dir.empty()) out.push_back(resource_dir / "forms" / file);
    if (!cwd.empty()) {
        out.push_back(cwd / "forms" / file);
        out.push_back(cwd / kShellProjectFolder / "forms" / file);
    }
    return out;
}

std::filesystem::path form_templates_folder(const std::filesystem::path& resource_dir) {
    if (!resource_dir.empty()) return resource_dir / "forms";
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec || cwd.empty()) return {};
    return cwd / "forms";
}

std::expected<std::string, std::string> read_form_template(std::string_view name,
                                                           const std::filesystem::path& resource_dir) {
    if (!is_valid_template_name(name)) return std::unexpected(std::string("Invalid template name"));
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    // An unknown working directory is not a failure: the empty path just leaves its two candidates
    // out.
    if (ec) cwd.clear();
    for (const auto& candidate : form_template_candidates(name, resource_dir, cwd)) {
        auto bytes = read_regular_file(candidate.string(), kMaxFormTemplateBytes);
        // The reason a candidate could not be read is dropped, so an oversized file also ends in
        // the "not found" text when no later candidate reads.
        if (bytes) return util::base64_encode(*bytes);
    }
    const std::string file = std::string(name) + ".pdf";
    return std::unexpected("Form template '" + std::string(name) + "' not found. It should be bundled under " +
                           std::string(kShellProjectFolder) + "/forms/" + file + ".");
}

std::expected<void, std::string> write_file_bytes(const std::string& path, std::string_view data_base64,
                                                  const util::ReplaceFileOptions& options) {
    auto bytes = util::base64_decode(data_base64);
    if (!bytes) return std::unexpected("Invalid data: " + bytes.error());
    if (auto written = util::replace_file(path, *bytes, options); !written) {
        // A full, read-only or failing disk in the words every written file uses.
        const std::filesystem::path target(path);
        // The error value is taken as an errno number. A bare file name such as "out.pdf" has no
        // parent path, so "." stands for its folder.
        return std::unexpected(db::file_failure_words(std::error_code(written.error(), std::generic_category()),
                                                      db::StorageWork::FileOutput,
                                                      target.has_parent_path() ? target.parent_path() : std::filesystem::path("."),
                                                      "Failed to write file: "));
    }
    return {};
}

}  // namespace qv::files
