// Reading a request frame's body: the host's refusal of one it cannot take
// names the field at fault in the program's own words.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "boundary/messages.hpp"

namespace qv::boundary {

// The request in `body`: an object {id, command, args} (unknown members
// skipped) or an array [id, command, args] (args may be left out); `id` a
// whole number from 0 to 2^64 - 1, `command` text, `args` any value (null
// when absent). Otherwise the reason, a clause for
// invalid_request_error: the JSON reader's own text when the body is not
// JSON (or names a member twice anywhere), else which field is wrong and
// what it must be.
std::expected<BoundaryRequest, std::string> read_boundary_request(std::string_view body);

}  // namespace qv::boundary
