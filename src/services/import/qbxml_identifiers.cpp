/*
 * Reads the identifiers and names inside qbXML references and writes the sales-tax items whose
 * identifiers a later request can send back. The readers share parse_list_id, which gives none for
 * malformed text instead of an error, so callers can fall back to another way of finding the
 * record.
 */
#include "services/import/qbxml_identifiers.hpp"

#include <charconv>

#include "models/sales/customer_contact.hpp"
#include "services/import/xml_paths.hpp"
#include "util/text.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

// For kind "A", "QV-A-12" and "QV-A-+12" give 12 and "QV-A--5" gives -5, while "QV-A-" and
// "QV-A-12x" give none.
std::optional<std::int64_t> parse_list_id(std::string_view text, std::string_view kind) {
    const std::string prefix = "QV-" + std::string(kind) + "-";
    if (!text.starts_with(prefix)) return std::nullopt;
    std::string_view rest = text.substr(prefix.size());
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        // The sign is taken off by hand because std::from_chars accepts a minus but not a plus.
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    // Also rejects a second sign, as in "+-5", which from_chars would otherwise read as -5.
    for (char c : rest)
        if (c < '0' || c > '9') return std::nullopt;
    // Read with the sign so that the most negative value still fits.
    const std::string signed_text = (negative ? "-" : "") + std::string(rest);
    std::int64_t v = 0;
    const auto r = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), v);
    // A number beyond 64 bits sets an error code here and gives none rather than a clipped value.
    if (r.ec != std::errc() || r.ptr != signed_text.data() + signed_text.size()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> find_ref_id(const XmlElement& parent, std::string_view name, std::string_view kind) {
    for (const auto& c : parent.children) {
        if (!util::ascii_iequal(c.name, name)) continue;
        // A child that does not parse is passed over, so a later child of the same name can still
        // supply the id.
        if (auto id = parse_list_id(util::trim_unicode_space(c.text), kind)) return id;
    }
    return std::nullopt;
}

std::optional<std::int64_t> find_account_ref_id(const XmlElement& parent, std::string_view name) {
    return find_ref_id(parent, name, "A");
}

std::optional<std::string> ref_full_name_head(const XmlElement& parent, std::string_view name) {
    // Only the first matching child counts, unlike in find_ref_id. Text such as ":Job" gives an
    // empty string, not none.
    const XmlElement* c = find_child_ignore_case(parent, name);
    if (!c) return std::nullopt;
    std::string_view t = util::trim_unicode_space(c->text);
    const auto colon = t.find(':');
    if (colon != std::string_view::npos) t = t.substr(0, colon);
    return std::string(util::trim_unicode_space(t));
}

std::string sales_tax_item_answer(const std::vector<models::TaxRate>& rates, const std::optional<std::string>& filter) {
    std::string out;
    for (const auto& r : rates) {
        if (!r.is_active) continue;
        // Only the rate's name is lower-cased here, so a filter containing capitals would match
        // nothing.
        if (filter && !filter->empty() && util::to_lower_utf8(r.name).find(*filter) == std::string::npos) continue;
        char rate[32];
        // Writes the shortest text that reads back as the same number, with a point whatever the
        // locale, so 8.25 is "8.25"; 32 characters are enough for any double in this form.
        const auto res = std::to_chars(rate, rate + sizeof rate, r.rate);
        out += xml_open_tag("ItemSalesTaxRet");
        out += xml_text_element("ListID", "QV-T-" + std::to_string(r.id.value_or(0)));
        out += xml_text_element("EditSequence", "1");
        out += xml_text_element("Name", r.name);
        out += xml_text_element("IsActive", "true");
        out += xml_text_element("TaxRate", std::string_view(rate, static_cast<std::size_t>(res.ptr - rate)));
        out += xml_close_tag("ItemSalesTaxRet");
    }
    return out;
}

}  // namespace qv::imports
