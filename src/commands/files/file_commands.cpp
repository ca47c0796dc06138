// The front end's two file commands, run on the local machine and touching
// no company: reading a file as Base64, and showing PDF bytes in the
// desktop's viewer through the shared preview routine. Reads are not yet
// tied to paths the user picked in a file dialog; any readable regular file
// up to 25 MB is answered.
#include <cstdint>
#include <expected>
#include <string>

#include "lib/command_binding.hpp"
#include "services/files/read_file.hpp"
#include "services/documents/pdf_files.hpp"
#include "util/base64.hpp"

namespace qv::commands {

namespace {

// The largest document open_pdf_bytes shows: 64 MB decoded.
constexpr std::size_t kMaxPreviewBytes = 64u * 1024 * 1024;

std::expected<std::string, std::string> read_file_base64(lib::Arg<"path", std::string> path) {
    auto bytes = files::read_regular_file(*path, files::kMaxReadFileBytes);
    if (!bytes) return std::unexpected("Failed to read file: " + bytes.error());
    return util::base64_encode(*bytes);
}

std::expected<void, std::string> open_pdf_bytes(lib::Arg<"name", std::string> name,
                                                lib::Arg<"dataBase64", std::string> data) {
    // Padded Base64 of n bytes is 4 * ceil(n / 3) characters: refuse longer
    // text before decoding it.
    if (data->size() / 4 * 3 > kMaxPreviewBytes + 2) {
        return std::unexpected(std::string("Invalid data: the document is larger than 64 MB"));
    }
    auto bytes = util::base64_decode(*data);
    if (!bytes) return std::unexpected("Invalid data: " + bytes.error());
    if (bytes->size() > kMaxPreviewBytes) {
        return std::unexpected(std::string("Invalid data: the document is larger than 64 MB"));
    }
    return documents::preview_file_helper(*bytes, *name);
}

}  // namespace

void register_file_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "read_file_base64", &read_file_base64);
    lib::add_command(r, "open_pdf_bytes", &open_pdf_bytes);
}

}  // namespace qv::commands
