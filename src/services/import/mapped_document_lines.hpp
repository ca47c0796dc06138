// One line item of an imported document, read from its row: the
// description, the quantity (a plain number, 1 when not given), the unit
// price and amount (money) and, for sales documents, the line's tax.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "services/import/mapped_values.hpp"

namespace qv::imports {

struct MappedDocumentLine {
    std::string description;
    double quantity = 1;
    double unit_price = 0;
    double amount = 0;  // before tax
    double tax = 0;
    std::int32_t order = 1;  // position within the document, from 1
};

// The description is item_description, else description, else "Line item
// {order}". A given amount is the line's amount and, with a quantity above 0,
// sets the unit price to amount / quantity; without one the amount is
// quantity x unit price. `taxed` reads tax_amount (0 when not given). A
// given cell that can't be read is the Validation error naming it; money
// cells are read by the mark `marks` decided for their column. The cells
// are the row's of those fields, each none when not given.
struct MappedDocumentLineCells {
    std::optional<std::string_view> item_description, description, quantity, unit_price, amount, tax_amount;
};
Result<MappedDocumentLine> read_mapped_document_line(const MappedDocumentLineCells& cells, std::int32_t order,
                                                     bool taxed, const MappedColumnMarks& marks);

}  // namespace qv::imports
