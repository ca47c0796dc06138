// Blocks and texts shared by the sales documents: the ship-to block from the
// customer's shipping address, a labelled free-text address, the title case
// of a heading, and the printed status words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/documents/layout.hpp"

namespace qv::models {
struct Customer;
enum class InvoiceStatus;
enum class EstimateStatus;
enum class SalesOrderStatus;
enum class PurchaseOrderStatus;
}  // namespace qv::models

namespace qv::documents {

// The customer's shipping address at x 76 (50 mm wide) under `label`: the
// contact name, the two address lines and the place line. Draws nothing and
// gives `y` back unless shipping_address_line1 is not blank and the customer
// is not marked same as billing.
float draw_ship_to_block(PdfLayer layer, PdfFont bold, PdfFont regular, std::string_view label, float y,
                         const models::Customer& customer);

// `label` (bold) and then each non-blank line of `text` (split at line feeds,
// trimmed) at `x`, 52 mm wide left of 76 mm and 50 mm from there on.
float draw_address_text_block(PdfLayer layer, PdfFont bold, PdfFont regular, float x, float y,
                              std::string_view label, std::string_view text);

// One line of a sales document's line table (invoice, estimate, sales
// order): `details` with "Discount: {}%" added when the line has a discount,
// and as the amount the line before its tax (line_total less tax_amount,
// rounded to cents), so the amounts add up to the subtotal and read as
// quantity × unit price less the discount.
void draw_sales_line(PdfLayout& layout, std::string_view description, std::vector<std::string> details,
                     const util::CurrencyForm& money, double quantity, double unit_price, double discount_percent,
                     double line_total, double tax_amount);

// The first character of the text and after every white-space character in
// upper case, every other letter in lower case: "TAX INVOICE" -> "Tax Invoice".
std::string title_case(std::string_view text);

std::string invoice_status_text(models::InvoiceStatus status);
std::string estimate_status_text(models::EstimateStatus status);
std::string sales_order_status_text(models::SalesOrderStatus status);
std::string purchase_order_status_text(models::PurchaseOrderStatus status);

}  // namespace qv::documents
