// Kept apart from messages.cpp, which the fuzz build compiles without
// std::expected.
#include "boundary/request_reading.hpp"

#include <cstdint>

#include "json/io.hpp"
#include "json/json.hpp"

namespace qv::boundary {

std::expected<BoundaryRequest, std::string> read_boundary_request(std::string_view body) {
    auto parsed = json::read_text_unique_keys<json::Value>(body);
    if (!parsed) return std::unexpected(parsed.error().message());
    // These point into `parsed`, so what the request keeps is copied into `out` before returning;
    // null means the part was absent.
    const json::Value* id = nullptr;
    const json::Value* command = nullptr;
    const json::Value* args = nullptr;
    if (parsed->is_object()) {
        id = parsed->find("id");
        command = parsed->find("command");
        args = parsed->find("args");
    } else if (const json::Array* list = parsed->array_if()) {
        // Only excess length is refused here. A short list leaves pointers null and meets the
        // checks below: [] has no id, [7] names no command.
        if (list->size() > 3) {
            return std::unexpected(std::string("a request given as a list holds at most three values: its id, its "
                                               "command and its args."));
        }
        if (!list->empty()) id = &(*list)[0];
        if (list->size() > 1) command = &(*list)[1];
        if (list->size() > 2) args = &(*list)[2];
    } else {
        return std::unexpected(std::string("a request must be an object with its id, command and args."));
    }
    BoundaryRequest out;
    // An id given as JSON null is present, so it passes this test and gets the whole-number
    // message instead.
    if (!id) return std::unexpected(std::string("the request has no id."));
    // The unsigned form is tried first because ids above 2^63 - 1 fit no signed value. A signed 7
    // is converted unchanged, while -1 or text falls through to the refusal.
    if (const std::uint64_t* n = id->unsigned_if()) out.id = *n;
    else if (const std::int64_t* s = id->signed_if(); s && *s >= 0) out.id = static_cast<std::uint64_t>(*s);
    else return std::unexpected(std::string("the request's id must be a whole number from 0 to 18446744073709551615."));
    if (!command) return std::unexpected(std::string("the request names no command."));
    const std::string* name = command->string_if();
    if (!name) return std::unexpected(std::string("the request's command must be a command's name, as text."));
    out.command = *name;
    // Any value is accepted as it stands; without one, `out.args` keeps its default.
    if (args) out.args = *args;
    return out;
}

}  // namespace qv::boundary
