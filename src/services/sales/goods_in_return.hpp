// The value of the goods or services a payer received in return, as a sales
// receipt or an invoice states it (a gala ticket's dinner, an auction lot):
// what a giving statement leaves out of the gift, and names beside it.
#pragma once

#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::sales {

// Checks and rounds a stated value in place: none stays none (not stated);
// else it must be an amount from 0 to `document_amount` (dollars, the
// document's whole amount), rounded to cents. Refuses, in words naming the
// document ("receipt", "invoice"), a value outside that range.
Status settle_goods_in_return(std::optional<double>& value, double document_amount, std::string_view document);

}  // namespace qv::sales
