#include "util/curl_library.hpp"

#include <memory>

#include "services/import/qbwc_connections.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

struct QbwcUrlFree {
    void operator()(CURLU* u) const { curl::url_cleanup(u); }
};

std::optional<std::string> qbwc_url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl::url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl::free(text);
    return out;
}

}  // namespace

std::optional<std::string> check_qbwc_address(std::string_view address) {
    const std::string not_web = std::string(address) + " isn't a web address.";
    const std::string lowered = util::ascii_lower(util::trim_blanks(address));
    const bool https = lowered.starts_with("https://");
    if (!https && !lowered.starts_with("http://")) return not_web;

    // The address is read by the same library that will connect to it.
    if (auto started = curl::start(); !started) return started.error();
    std::unique_ptr<CURLU, QbwcUrlFree> url(curl::url());
    if (!url || curl::url_set(url.get(), CURLUPART_URL, lowered.c_str(), 0) != CURLUE_OK) return not_web;
    // A user-info part would send its user name and password, and the books,
    // to whatever host follows the "@".
    if (qbwc_url_part(url.get(), CURLUPART_USER) || qbwc_url_part(url.get(), CURLUPART_PASSWORD)) return not_web;
    const auto host = qbwc_url_part(url.get(), CURLUPART_HOST);
    if (!host || host->empty()) return not_web;
    if (https) return std::nullopt;
    if (*host == "localhost" || *host == "127.0.0.1" || *host == "[::1]") return std::nullopt;
    return std::string(address) +
           " isn't secure (http://). The Web Connector only connects over https:// except on this computer, and so "
           "does Quorvane.";
}

}  // namespace qv::imports
