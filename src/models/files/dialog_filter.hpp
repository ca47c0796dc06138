// One filter of a file dialog: the label the chooser shows and the file-name
// extensions it offers (without the dot). Read from an object with the keys
// "name" and "extensions" (other keys ignored) or from a two-element array.
#pragma once

#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

struct DialogFilter {
    std::string name;                     // required, e.g. "PDF"
    std::vector<std::string> extensions;  // required, e.g. {"pdf"}
};
QV_JSON_RECORD_DECLARE(DialogFilter);

}  // namespace qv::models
