// What a LAN reply's message is for a refusal the window words with its kind
// lead ("Validation error: X"): the reply's code names the kind, so its
// message is the refusal alone ("X"). For tests that hold one text for both doors.
#pragma once

#include <string>
#include <string_view>

namespace qv::test {

inline std::string lan_words(std::string text) {
    for (std::string_view lead : {"Validation error: ", "Business rule violation: ", "Not found: "})
        if (text.starts_with(lead)) return text.substr(lead.size());
    return text;
}

}  // namespace qv::test

namespace qv::test {

// A LAN refusal as the window words it: its code's kind lead, then its message ("validation", "X" ->
// "Validation error: X"), so one expected text serves both doors and a message that kept its own lead
// reads twice and fails.
inline std::string window_words(std::string_view code, const std::string& message) {
    if (code == "validation") return "Validation error: " + message;
    if (code == "not_found") return "Not found: " + message;
    if (code == "business_rule") return "Business rule violation: " + message;
    return message;
}

}  // namespace qv::test
