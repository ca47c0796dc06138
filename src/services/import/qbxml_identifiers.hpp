// The list identifiers the program hands out in qbXML answers ("QV-{kind}-{id}")
// and reads back from later requests, the reference readers built on them, and
// the sales-tax item answer written from the company's tax rates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/import/xml_tree.hpp"

namespace qv::models {
struct TaxRate;
}

namespace qv::imports {

// The number of "QV-{kind}-{n}" (prefix compared exactly, n an optionally
// signed decimal that fits 64 bits and nothing after it); none otherwise.
std::optional<std::int64_t> parse_list_id(std::string_view text, std::string_view kind);
inline std::optional<std::int64_t> parse_qbxml_list_id(std::string_view text, std::string_view kind) {
    return parse_list_id(text, kind);
}

// Among the children of `parent` named `name` (ASCII case ignored), in order,
// the first whose trimmed text parses as an identifier of `kind`.
std::optional<std::int64_t> find_ref_id(const XmlElement& parent, std::string_view name, std::string_view kind);
// find_ref_id with the account kind "A".
std::optional<std::int64_t> find_account_ref_id(const XmlElement& parent, std::string_view name);

// The first child named `name` (ASCII case ignored): its trimmed text cut at the
// first colon and trimmed again (the top-level name of "Parent:Job").
std::optional<std::string> ref_full_name_head(const XmlElement& parent, std::string_view name);

// One ItemSalesTaxRet per active tax rate, in list order, keeping only names
// whose lower-cased form contains `filter` when it is given and not empty
// (callers pass it trimmed and lower-cased).
std::string sales_tax_item_answer(const std::vector<models::TaxRate>& rates, const std::optional<std::string>& filter);
inline std::string write_item_sales_tax_ret(const std::vector<models::TaxRate>& rates,
                                            const std::optional<std::string>& filter) {
    return sales_tax_item_answer(rates, filter);
}

}  // namespace qv::imports
