/*
 * Formats a random libuuid value as text, dropping the terminating NUL.
 */
#include "util/uuid.hpp"

#include <uuid/uuid.h>

namespace qv {

std::string new_uuid_v4() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text, 36);
}

}  // namespace qv
