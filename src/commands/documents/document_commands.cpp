// Document commands: each builds the PDF afresh (services/documents) and hands the
// bytes back, to a file or to the preview. Save and preview failures answer
// their own texts without a service-error prefix; builder failures answer the
// service error's text ("Not found: Invoice 12 not found"). No audit rows.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/documents/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/customer_credit_loader.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/documents/document_builders.hpp"

namespace qv::commands {

namespace {

Result<std::vector<std::uint8_t>> generate_invoice_pdf(db::Database& db, lib::Arg<"invoiceId", std::int64_t> id) {
    return documents::build_invoice_pdf(db, *id);
}

DocReply save_invoice_pdf(db::Database& db, lib::Arg<"invoiceId", std::int64_t> id,
                          lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_invoice_pdf(db, *id); }, *path);
}

DocReply preview_invoice_pdf(db::Database& db, lib::Arg<"invoiceId", std::int64_t> id) {
    auto invoice = repo::load_invoice(db, *id);
    if (!invoice) return std::unexpected(format_app_error(invoice.error()));
    return preview_built_pdf([&] { return documents::build_invoice_pdf(db, *id); }, "invoice-" + invoice->invoice_number);
}

DocReply save_credit_memo_pdf(db::Database& db, lib::Arg<"creditId", std::int64_t> id,
                              lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::layout_credit_memo_pdf(db, *id); }, *path);
}

DocReply preview_credit_memo_pdf(db::Database& db, lib::Arg<"creditId", std::int64_t> id) {
    auto credit = repo::load_customer_credit(db, *id);
    if (!credit) return std::unexpected(format_app_error(credit.error()));
    return preview_built_pdf([&] { return documents::layout_credit_memo_pdf(db, *id); }, "credit-memo-" + credit->credit_number);
}

}  // namespace

void register_document_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "generate_invoice_pdf", &generate_invoice_pdf);
    lib::add_command(r, "save_invoice_pdf", &save_invoice_pdf);
    lib::add_command(r, "preview_invoice_pdf", &preview_invoice_pdf);
    lib::add_command(r, "save_credit_memo_pdf", &save_credit_memo_pdf);
    lib::add_command(r, "preview_credit_memo_pdf", &preview_credit_memo_pdf);
}

}  // namespace qv::commands
