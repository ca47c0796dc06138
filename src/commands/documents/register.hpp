// The front end's document commands: the invoice and credit memo PDFs,
// answered as bytes, saved to a file the user chose, or previewed.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers generate_invoice_pdf, save_invoice_pdf, preview_invoice_pdf,
// save_credit_memo_pdf and preview_credit_memo_pdf.
void register_document_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
