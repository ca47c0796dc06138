// Row ids as one statement parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::rows {

// `ids` as the text of a JSON array of integers ("[3,1,3]", "[]" for none), in
// the given order with repeats kept: the parameter of "IN (SELECT value FROM
// json_each(?N))", which lets one prepared statement take any number of ids.
inline std::string id_list(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

}  // namespace qv::rows
