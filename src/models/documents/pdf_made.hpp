// What a document command answers when the PDF it made has letters that no
// installed font can draw (they print as the missing-letter box): the
// letters, so the screen can say so. A document drawn whole answers null.
#pragma once

#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct PdfMade {
    std::string missing_letters;  // UTF-8, each letter once, separated by spaces
};
// JSON: {"missing_letters": string}.
QV_JSON_RECORD_DECLARE(PdfMade);

}  // namespace qv::models
