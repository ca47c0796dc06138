/*
 * Parses JSON text into a generic Value through the shared typed reader.
 */
#include "json/json.hpp"

namespace qv::json {

Result<Value> parse(std::string_view text) { return read_text<Value>(text); }

}  // namespace qv::json
