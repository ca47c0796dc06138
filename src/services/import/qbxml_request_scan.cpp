/*
 * Reads the answer version from a request's raw text, and the request list and its stop-on-error
 * choice from the parsed tree; nothing is kept between calls.
 */
#include "services/import/qbxml_request_scan.hpp"

#include "util/text.hpp"

namespace qv::imports {

std::string qbxml_request_version(std::string_view request_text) {
    constexpr std::string_view marker = "version=\"";
    const auto at = request_text.find(marker);
    if (at == std::string_view::npos) return "13.0";
    std::string_view piece = request_text.substr(at + marker.size());
    // The value also ends where a second marker starts: version="12.0version="1" gives 12.0, while
    // cutting at the quote alone would leave letters in it and give 13.0.
    if (const auto next = piece.find(marker); next != std::string_view::npos) piece = piece.substr(0, next);
    if (const auto quote = piece.find('"'); quote != std::string_view::npos) piece = piece.substr(0, quote);
    for (char c : piece)
        if (!((c >= '0' && c <= '9') || c == '.')) return "13.0";
    return std::string(piece);
}

const XmlElement* find_qbxml_request_list(const XmlElement& root) {
    return find_descendant_ignore_case(root, "QBXMLMsgsRq");
}

bool qbxml_stops_on_error(const XmlElement& request_list) {
    // The first attribute named onError decides.
    for (const auto& [name, value] : request_list.attributes)
        if (util::ascii_iequal(name, "onError")) return util::ascii_iequal(value, "stopOnError");
    return false;
}

}  // namespace qv::imports
