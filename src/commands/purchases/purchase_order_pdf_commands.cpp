// The purchase order document commands: the bytes, a file the user chose, and
// a preview opened with the desktop's PDF viewer. Nothing is written when the
// order or its vendor cannot be read.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/purchases/register.hpp"
#include "lib/command_binding.hpp"
#include "services/documents/document_builders.hpp"
#include "services/purchases/purchase_orders.hpp"

namespace qv::commands::purchases_detail {

namespace {

Result<std::vector<std::uint8_t>> generate_purchase_order_pdf(db::Database& db,
                                                              lib::Arg<"orderId", std::int64_t> id) {
    return documents::build_purchase_order_pdf(db, *id);
}

DocReply save_purchase_order_pdf(db::Database& db, lib::Arg<"orderId", std::int64_t> id,
                                 lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_purchase_order_pdf(db, *id); }, *path);
}

// The preview is named "po-{po_number}" (po-PO-0007), made safe by the helper.
DocReply preview_purchase_order_pdf(db::Database& db, lib::Arg<"orderId", std::int64_t> id) {
    auto order = purchases::load_purchase_order(db, *id);
    if (!order) return std::unexpected(format_app_error(order.error()));
    return preview_built_pdf([&] { return documents::build_purchase_order_pdf(db, *id); }, "po-" + order->po_number);
}

}  // namespace

void register_purchase_order_pdf_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "generate_purchase_order_pdf", &generate_purchase_order_pdf);
    lib::add_command(r, "save_purchase_order_pdf", &save_purchase_order_pdf);
    lib::add_command(r, "preview_purchase_order_pdf", &preview_purchase_order_pdf);
}

}  // namespace qv::commands::purchases_detail
