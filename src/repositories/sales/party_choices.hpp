// The searching choice of a form that picks a customer or a vendor: a page of
// the parties whose name, or a later word of it, starts with what the person
// typed, read from the name indexes in name order, and the one party a form
// already holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/sales/party_choice.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// The most a search returns, and what a search asks for by default.
inline constexpr std::int32_t kPartyChoiceMaxLimit = 100;
inline constexpr std::int32_t kPartyChoiceDefaultLimit = 20;

// Which customers a choice offers: the active ones (the invoice, estimate
// and order forms), or those and the retired ones who still owe something,
// an invoice open for a payment (QV_INVOICE_OPEN_FOR_PAYMENT_SQL; the
// payment form).
enum class CustomerChoiceScope { Active, ActiveOrOwing };

// The customers of `scope` whose listed name (kCustomerListedNameSql) starts
// with `text` (ASCII letters matched without regard to case, other letters as
// typed; leading and trailing blanks of `text` ignored; empty: every one of
// the scope), in that name's order (case aside, then id); then, while fewer
// than `limit` (clamped to 1..100) are found, those with a later word that
// starts with it (a word starts after a blank, "-", "(" or "/"), in the same
// order. Both parts walk qv_perf_customers_listed_name; the second passes
// over the names that don't match, so a text that few names hold reads the
// whole index (tens of milliseconds at 100,000 customers).
Result<std::vector<models::PartyChoice>> search_customer_choices(
    db::Connection& conn, std::string_view text, std::int32_t limit,
    CustomerChoiceScope scope = CustomerChoiceScope::Active);

// The active vendors whose company name (blanks around it aside), or a later
// word of it, starts with `text`, likewise, from qv_perf_vendors_name_key.
Result<std::vector<models::PartyChoice>> search_vendor_choices(db::Connection& conn, std::string_view text,
                                                               std::int32_t limit);

// The one customer / vendor of `id`, active or not (a form's current party);
// empty when there is none.
Result<std::vector<models::PartyChoice>> customer_choice_of(db::Connection& conn, std::int64_t id);
Result<std::vector<models::PartyChoice>> vendor_choice_of(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
