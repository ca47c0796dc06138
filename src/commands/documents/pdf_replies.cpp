#include "commands/documents/pdf_replies.hpp"

#include "services/documents/pdf_files.hpp"

namespace qv::commands {

DocReply save_built_pdf(Result<std::vector<std::uint8_t>> built, const std::string& path) {
    if (!built) return std::unexpected(format_app_error(built.error()));
    if (auto w = documents::write_file_replacing(path, *built); !w) {
        return std::unexpected("Failed to save PDF: " + w.error());
    }
    return {};
}

DocReply preview_built_pdf(Result<std::vector<std::uint8_t>> built, const std::string& name) {
    if (!built) return std::unexpected(format_app_error(built.error()));
    return documents::preview_file_helper(*built, name);
}

}  // namespace qv::commands
