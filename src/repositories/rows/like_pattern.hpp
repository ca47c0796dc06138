// LIKE patterns built from user text. Kept apart from the query builder so
// code without a database connection (the report compiler's fuzz build) can
// use it.
#pragma once

#include <string>
#include <string_view>

namespace qv::rows {

// A LIKE pattern matching `value` literally, for a condition written
// LIKE ? ESCAPE '\' (backslash): backslash, "%" and "_" are escaped; `wrap_front` adds the
// leading "%", the trailing "%" always (so "50%" finds "Plan 50% cut" and
// not "Plan 500").
inline std::string literal_like_pattern(std::string_view value, bool wrap_front) {
    std::string p;
    p.reserve(value.size() + 4);
    if (wrap_front) p += '%';
    for (char ch : value) {
        if (ch == '\\' || ch == '%' || ch == '_') p += '\\';
        p += ch;
    }
    p += '%';
    return p;
}

}  // namespace qv::rows
