// The texts printed on a nonprofit's giving documents, and their built-in
// wording.
#pragma once

#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Six texts; the first three are captions, `intro`, `acknowledgment` and
// `closing` free texts. A default-made set holds the built-in texts.
struct GivingLabels {
    std::string statement_title = "STATEMENT OF GIVING";
    std::string receipt_title = "RECEIPT OF GIVING";
    std::string donor = "Donor";
    std::string intro =
        "Thank you for your support. This is a record of the contributions we received from you during the period "
        "shown.";
    std::string acknowledgment = "No goods or services were provided in exchange for these contributions.";
    std::string closing = "With gratitude,";

    bool operator==(const GivingLabels&) const = default;
};
// JSON: the six keys in member order, every value a string; each absent key
// keeps its built-in text (null is refused).
QV_JSON_RECORD_DECLARE(GivingLabels);

GivingLabels default_giving_labels();

}  // namespace qv::models
