// The sales-order document commands (synchronous, on the window's thread):
// the PDF as bytes, saved at a path the user chose, or opened as a preview in
// the desktop's PDF viewer. Rendering reads the stored order, its customer
// and the company settings; nothing is written to the books.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/documents/document_builders.hpp"

namespace qv::commands::sales_detail {

namespace {

// [37, 80, 68, 70, ...]: one number per byte, in file order.
Result<std::vector<std::uint8_t>> generate_sales_order_pdf(db::Database& db, lib::Arg<"orderId", std::int64_t> id) {
    return documents::build_sales_order_pdf(db, *id);
}

// Renders first, so an unknown order never touches the file.
DocReply save_sales_order_pdf(db::Database& db, lib::Arg<"orderId", std::int64_t> id,
                              lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_sales_order_pdf(db, *id); }, *path);
}

// The preview is named after the order ("so-{order_number}").
DocReply preview_sales_order_pdf(db::Database& db, lib::Arg<"orderId", std::int64_t> id) {
    auto order = repo::load_sales_order(db, *id);
    if (!order) return std::unexpected(format_app_error(order.error()));
    return preview_built_pdf([&] { return documents::build_sales_order_pdf(db, *id); }, "so-" + order->order_number);
}

}  // namespace

void register_sales_order_pdf_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "generate_sales_order_pdf", &generate_sales_order_pdf);
    lib::add_command(r, "save_sales_order_pdf", &save_sales_order_pdf);
    lib::add_command(r, "preview_sales_order_pdf", &preview_sales_order_pdf);
}

}  // namespace qv::commands::sales_detail
