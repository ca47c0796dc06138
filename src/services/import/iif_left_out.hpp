// What of an IIF file the import leaves out, named with why: the lists it
// doesn't import (employees, classes, budgets, …) and the rows of the lists
// it does import that it passes over (an ACCNT row of type AR or AP, an
// INVITEM row of a group, payment, tax or subtotal item). The preview and
// the run both say it, in the same words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/import/iif_reader.hpp"

namespace qv::imports {

// The item kinds the list import passes over, by INVITEMTYPE (trimmed and
// upper-cased): "GRP", "PMT", "COMPTAX", "STAX", "SUBT"; the why of each
// ("a group of items"); none for every other row.
std::optional<std::string_view> iif_item_left_out(const IifRow& row);

// One sentence per list left out (in the order of its first row, with its
// row count) and per row passed over (in file order, with its line), e.g.
// "The employee list (3 EMP rows) is left out: employees are set up under
// Payroll, with their tax details, not from an IIF file."
std::vector<std::string> iif_left_out(const IifFile& file);

}  // namespace qv::imports
