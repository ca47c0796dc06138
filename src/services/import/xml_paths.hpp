// Letter-case tolerant lookups in an XmlElement tree, as the Web Connector
// side reads .qwc files, SOAP answers and qbXML requests. Pure; no
// std::expected (the fuzz build compiles this file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/import/xml_tree.hpp"

namespace qv::imports {

// The first child whose name equals `name` ignoring ASCII letter case (other
// letters must match exactly); null when none.
const XmlElement* find_child_ignore_case(const XmlElement& element, std::string_view name);

// Steps through `path` with find_child_ignore_case; the reached element's
// text trimmed of Unicode white space, or none when a step finds nothing or
// the trimmed text is empty. An empty path reads `element`'s own text.
std::optional<std::string> xml_path_text(const XmlElement& element, const std::vector<std::string_view>& path);

// The text of the child "Addr{number}" (Addr1..Addr5 of an address block).
std::optional<std::string> xml_numbered_text(const XmlElement& element, int number);

// As xml_numbered_text, but none when the text equals one of `used`
// ignoring ASCII letter case (a line that only repeats the customer's name).
std::optional<std::string> xml_address_line(const XmlElement& element, int number,
                                            const std::vector<std::string>& used);

}  // namespace qv::imports
