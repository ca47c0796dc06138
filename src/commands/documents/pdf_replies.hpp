// The two answers every document command gives once its PDF is built: the
// file saved where the user chose, or the preview opened. A build failure
// answers the service error's text ("Not found: Invoice 12 not found"); the
// save answers "Failed to save PDF: {OS text}" and leaves an earlier file at
// the path as it was; the preview answers its helper's own texts unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::commands {

using DocReply = std::expected<void, std::string>;

DocReply save_built_pdf(Result<std::vector<std::uint8_t>> built, const std::string& path);

// `name` becomes the preview file's name (made safe by the preview helper).
DocReply preview_built_pdf(Result<std::vector<std::uint8_t>> built, const std::string& name);

}  // namespace qv::commands
