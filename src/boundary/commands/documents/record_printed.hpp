// Whether one of the host's check prints records the checks it lays out.
#pragma once

#include <expected>

#include "boundary/handler.hpp"
#include "models/banking/check_printing.hpp"

namespace qv::boundary {

// `record_printed` read beside the print's own arguments (RecordPrintedArgs):
// missing or true records, false lays out only. Arguments given as an array
// carry no such key and record. A value that is not a boolean is invalid_args.
inline std::expected<bool, BoundaryError> remote_record_printed(const json::Value& args) {
    if (!args.is_object()) return true;
    auto a = read_remote_args<models::RecordPrintedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return a->record_printed.value_or(true);
}

}  // namespace qv::boundary
