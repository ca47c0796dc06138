#include "services/import/qbwc_qwc_reader.hpp"

#include <charconv>

#include "services/import/xml_paths.hpp"
#include "services/import/xml_tree.hpp"
#include "util/text.hpp"

namespace qv::imports {

std::optional<std::int32_t> parse_qbwc_int32(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    const std::string signed_text = (text[0] == '-' ? "-" : "") + std::string(digits);
    std::int32_t v = 0;
    const auto r = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), v);
    if (r.ec != std::errc() || r.ptr != signed_text.data() + signed_text.size()) return std::nullopt;
    return v;
}

QwcRead read_qwc_text(std::string_view text) {
    QwcRead out;
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    XmlParse parsed = parse_xml_tree(text);
    if (!parsed.ok()) {
        out.error = "This isn't a readable .qwc file: " + parsed.error;
        return out;
    }
    const XmlElement& root = *parsed.root;
    if (!util::ascii_iequal(root.name, "QBWCXML")) {
        out.error = "This isn't a .qwc file (it should start with <QBWCXML>).";
        return out;
    }
    models::QwcFile f;
    auto url = xml_path_text(root, {"AppURL"});
    if (!url) {
        out.error = "The .qwc file gives no AppURL \u2014 the address to connect to.";
        return out;
    }
    auto user = xml_path_text(root, {"UserName"});
    if (!user) {
        out.error = "The .qwc file gives no UserName.";
        return out;
    }
    f.app_url = std::move(*url);
    f.username = std::move(*user);
    const auto minutes = xml_path_text(root, {"Scheduler", "RunEveryNMinutes"});
    const auto seconds = xml_path_text(root, {"Scheduler", "RunEveryNSeconds"});
    if (auto m = minutes ? parse_qbwc_int32(*minutes) : std::nullopt) {
        f.run_every_minutes = *m;
    } else if (auto s = seconds ? parse_qbwc_int32(*seconds) : std::nullopt) {
        const std::int32_t q = *s / 60;
        f.run_every_minutes = q < 1 ? 1 : q;
    }
    if (auto n = xml_path_text(root, {"AppName"})) f.app_name = std::move(*n);
    f.app_id = xml_path_text(root, {"AppID"});
    f.app_description = xml_path_text(root, {"AppDescription"});
    f.app_support = xml_path_text(root, {"AppSupport"});
    f.owner_id = xml_path_text(root, {"OwnerID"});
    f.file_id = xml_path_text(root, {"FileID"});
    f.qb_type = xml_path_text(root, {"QBType"});
    out.file = std::move(f);
    return out;
}

}  // namespace qv::imports
