// The non-template entry points behind json/json.hpp's templates: reading
// into and writing from an object through its CodecOps. Failures come back
// as the message text. (Kept free of app_error.hpp so that tools built with
// another compiler, such as the fuzz target, can use the layer directly.)
#pragma once

#include <string>
#include <string_view>

#include "json/codec.hpp"

namespace qv::json::detail {

// `out` must hold a default-constructed object of the codec's type.
bool read_from_value(const Value& v, const CodecOps& ops, void* out, std::string& error);
// The whole text must be one value with optional white space around it.
bool read_from_text(std::string_view text, const CodecOps& ops, void* out, std::string& error);
// As read_from_text, and a key repeated in any object of the text fails (also
// inside json::Value fields and skipped members): for messages from peers,
// where a repeated member has no agreed meaning.
bool read_from_text_unique_keys(std::string_view text, const CodecOps& ops, void* out, std::string& error);
void write_with(std::string& out, const CodecOps& ops, const void* in, bool indented);

}  // namespace qv::json::detail
