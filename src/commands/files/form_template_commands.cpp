// The form template commands, run on the local machine and touching no
// company: a blank IRS form as Base64 for the front end to fill, the folder
// the user puts blank forms in, and the filled bytes written to the file the
// user chose. Refusals are plain texts.
#include <expected>
#include <string>

#include "lib/command_binding.hpp"
#include "services/files/form_templates.hpp"

namespace qv::commands {

namespace {

std::expected<std::string, std::string> read_form_template(const lib::ResourceDir& resources,
                                                           lib::Arg<"name", std::string> name) {
    return files::read_form_template(*name, resources.path);
}

std::expected<std::string, std::string> form_templates_folder(const lib::ResourceDir& resources) {
    return files::form_templates_folder(resources.path).string();
}

std::expected<void, std::string> write_file_bytes(lib::Arg<"path", std::string> path,
                                                  lib::Arg<"dataBase64", std::string> data) {
    return files::write_file_bytes(*path, *data);
}

}  // namespace

void register_form_template_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "read_form_template", &read_form_template);
    lib::add_command(r, "form_templates_folder", &form_templates_folder);
    lib::add_command(r, "write_file_bytes", &write_file_bytes);
}

}  // namespace qv::commands
