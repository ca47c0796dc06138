// The list sections of an IIF file (ACCNT, CUST, VEND, INVITEM) and the
// resolvers that turn a customer, vendor or item name into a record of the
// company: looked up, else created from the file's list row when the options
// allow (a preview only says it would). Each name is looked up once per
// context (until a reset). In a run the writes join the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/import/iif_context.hpp"

namespace qv::imports {

// Accounts, customers, vendors, then items, each in file order; the first
// error ends it, and `failed_line` (when given) receives the file line of
// the row it came from.
Status import_iif_lists(IifImportContext& ctx, const IifFile& file, std::uint64_t* failed_line = nullptr);

// The customer part of a customer-and-job name ("Acme:Job 12" -> "Acme"), trimmed.
std::string iif_customer_name(std::string_view name);

Result<IifResolution> resolve_iif_customer(IifImportContext& ctx, std::string_view name);
Result<IifResolution> resolve_iif_vendor(IifImportContext& ctx, std::string_view name);

// The account a transaction line resolved to (none when it did not), the
// line's unit price and whether the line is on the purchase side; used only
// when the item is created.
struct IifItemLine {
    std::optional<std::int64_t> account_id;
    double unit_price = 0;
    bool purchase_side = false;
};
Result<IifResolution> resolve_iif_item(IifImportContext& ctx, std::string_view name, const IifItemLine& line);

// An address from the columns prefix1..prefix5 (ADDR for vendors, BADDR for
// customers): a first line repeating the party's name is dropped, a last
// line "City, ST 12345" gives city, state and postal code.
struct IifAddress {
    std::optional<std::string> line1, line2, city, state, postal_code;
};
IifAddress read_iif_address(const IifRow& row, std::string_view prefix, std::string_view party_name);

}  // namespace qv::imports
