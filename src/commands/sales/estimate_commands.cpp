// The estimate commands: list, read, create, change, delete, convert to an
// invoice, and the estimate document (bytes, file, preview). The changes run
// with their audit rows in one transaction (services/sales/estimates.hpp).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/invoice.hpp"
#include "services/documents/estimate_document.hpp"
#include "services/sales/estimates.hpp"

namespace qv::commands::sales_detail {

namespace {

using EstimateReply = std::expected<models::Estimate, std::string>;

// Brings a service result into the reply type of create and update, whose errors are plain text
// because validation refuses with text. It takes r by value so that the estimate can be moved out
// and not copied.
EstimateReply estimate_replied(Result<models::Estimate> r) {
    if (!r) return std::unexpected(format_app_error(r.error()));
    return std::move(*r);
}

Result<std::vector<models::EstimateListRow>> get_estimates(db::Database& db,
                                                           lib::Arg<"filter", models::EstimateFilter> filter) {
    return sales::query_estimate_list(db, *filter);
}

Result<models::Estimate> get_estimate(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return sales::load_estimate(db, *id);
}

EstimateReply create_estimate(db::Database& db, lib::Arg<"estimate", models::Estimate> estimate) {
    // Validation yields a text only when it refuses, and that text is returned as it stands,
    // without format_app_error. The service is not called then. The flag is false here and true in
    // update_estimate, the one difference between the two checks.
    if (auto refusal = sales::validate_estimate(*estimate, false)) return std::unexpected(*refusal);
    return estimate_replied(sales::add_estimate(db, *estimate));
}

EstimateReply update_estimate(db::Database& db, lib::Arg<"estimate", models::Estimate> estimate) {
    if (auto refusal = sales::validate_estimate(*estimate, true)) return std::unexpected(*refusal);
    return estimate_replied(sales::change_estimate(db, *estimate));
}

Status delete_estimate(db::Database& db, lib::Arg<"id", std::int64_t> id) { return sales::remove_estimate(db, *id); }

// Replies with an invoice and not with the estimate, so a screen that shows the estimate has to
// load it again to see its state after the conversion.
Result<models::Invoice> convert_to_invoice(db::Database& db, lib::Arg<"estimateId", std::int64_t> id) {
    return sales::convert_estimate_logged(db, *id);
}

// Returns the bytes themselves. The save and preview commands use the same builder, so a change to
// the document shows in all three.
Result<std::vector<std::uint8_t>> generate_estimate_pdf(db::Database& db, lib::Arg<"estimateId", std::int64_t> id) {
    return documents::build_estimate_pdf(db, *id);
}

DocReply save_estimate_pdf(db::Database& db, lib::Arg<"estimateId", std::int64_t> id,
                           lib::Arg<"filePath", std::string> path) {
    // The builder runs inside save_built_pdf, which receives the lambda and the path together, so
    // this command needs no error handling of its own.
    return save_built_pdf([&] { return documents::build_estimate_pdf(db, *id); }, *path);
}

DocReply preview_estimate_pdf(db::Database& db, lib::Arg<"estimateId", std::int64_t> id) {
    // Loaded for its number alone, which names the preview: number "E-104" gives "estimate-E-104".
    // The builder gets just the id. An unknown estimate is therefore answered here, before any
    // drawing.
    auto estimate = sales::load_estimate(db, *id);
    if (!estimate) return std::unexpected(format_app_error(estimate.error()));
    return preview_built_pdf([&] { return documents::build_estimate_pdf(db, *id); }, "estimate-" + estimate->estimate_number);
}

}  // namespace

void register_estimate_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_estimates", &get_estimates);
    lib::add_command(r, "get_estimate", &get_estimate);
    lib::add_command(r, "create_estimate", &create_estimate);
    lib::add_command(r, "update_estimate", &update_estimate);
    lib::add_command(r, "delete_estimate", &delete_estimate);
    lib::add_command(r, "convert_to_invoice", &convert_to_invoice);
    lib::add_command(r, "generate_estimate_pdf", &generate_estimate_pdf);
    lib::add_command(r, "save_estimate_pdf", &save_estimate_pdf);
    lib::add_command(r, "preview_estimate_pdf", &preview_estimate_pdf);
}

}  // namespace qv::commands::sales_detail
