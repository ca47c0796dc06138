// The .qwc file reader's pure part: the XML, the root check and the fields,
// without the address check (parse_qwc_file in qbwc_connections.hpp adds it
// and words failures as validation errors). No std::expected: the fuzz build
// compiles this file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/import/qbwc_records.hpp"

namespace qv::imports {

struct QwcRead {
    std::optional<models::QwcFile> file;
    std::string error;  // the plain message when `file` is absent
};

// Leading byte-order marks are dropped; the root must be QBWCXML (ASCII case
// ignored); AppURL and UserName are required (blank counts as absent); the
// interval is RunEveryNMinutes as written, else RunEveryNSeconds / 60 raised
// to at least 1, else absent.
QwcRead read_qwc_text(std::string_view text);

// A signed 32-bit decimal: optional "+"/"-" then digits only, in range.
std::optional<std::int32_t> parse_qbwc_int32(std::string_view text);

}  // namespace qv::imports
