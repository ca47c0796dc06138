/*
 * Turns one row's cells into a document line, stopping at the first cell that can't be read and
 * letting a given amount win over quantity times unit price.
 */
#include "services/import/mapped_document_lines.hpp"

namespace qv::imports {

Result<MappedDocumentLine> read_mapped_document_line(const MappedDocumentLineCells& cells, std::int32_t order,
                                                     bool taxed, const MappedColumnMarks& marks) {
    MappedDocumentLine line;
    line.order = order;
    if (cells.item_description) line.description = *cells.item_description;
    else if (cells.description) line.description = *cells.description;
    else line.description = "Line item " + std::to_string(order);
    auto quantity = read_mapped_plain_number_cell(cells.quantity, "Quantity");
    if (!quantity) return fail(quantity.error());
    auto unit_price = read_mapped_money_cell(cells.unit_price, "unit_price", "Unit price", marks);
    if (!unit_price) return fail(unit_price.error());
    auto amount = read_mapped_money_cell(cells.amount, "amount", "Amount", marks);
    if (!amount) return fail(amount.error());
    line.quantity = quantity->value_or(1.0);
    line.unit_price = unit_price->value_or(0.0);
    if (*amount) {
        line.amount = **amount;
        // An amount of 10 for quantity 4 gives 2.5, replacing any price in the file; a quantity of
        // 0 or less keeps that price and avoids the division.
        if (line.quantity > 0) line.unit_price = line.amount / line.quantity;
    } else {
        line.amount = line.quantity * line.unit_price;
    }
    // When not taxed, the tax cell is never read, so a bad one can't refuse the line.
    if (taxed) {
        auto tax = read_mapped_money_cell(cells.tax_amount, "tax_amount", "Tax amount", marks);
        if (!tax) return fail(tax.error());
        line.tax = tax->value_or(0.0);
    }
    return line;
}

}  // namespace qv::imports
