// Reading the frame of a qbXML request set before any request is answered:
// the version to answer with and the request list. Pure; no std::expected
// (the fuzz build compiles this file).
#pragma once

#include <string>
#include <string_view>

#include "services/import/xml_tree.hpp"

namespace qv::imports {

// The text after the first `version="` up to the next double quote (or the
// end). "13.0" when there is no such text or the value holds anything but
// ASCII digits and full stops; may be empty. The first occurrence wins even
// when it is the XML declaration's ("1.0").
std::string qbxml_request_version(std::string_view request_text);

// The first QBXMLMsgsRq (ASCII case ignored) below `root`, depth-first in
// document order; null when none.
const XmlElement* find_qbxml_request_list(const XmlElement& root);

// True when the list's onError attribute (name ASCII case ignored) is
// "stopOnError" ignoring ASCII case.
bool qbxml_stops_on_error(const XmlElement& request_list);

}  // namespace qv::imports
