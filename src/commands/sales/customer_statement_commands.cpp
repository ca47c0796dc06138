// Customer statements and donors' giving documents: the figures, and their
// PDFs shown through the shared preview routine or saved to a file the user
// chose (replaced whole or not at all: "Failed to save PDF: {error}").
// Nothing here stores anything. The e-mail commands come with the e-mail area.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/documents/pdf_replies.hpp"
#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/customer_statement.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/documents/pdf_files.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"
#include "util/dates.hpp"

namespace qv::commands::sales_detail {

namespace {

using BatchReply = std::expected<models::GivingBatchMade, std::string>;

// Turns a failed result of whatever value type into the plain text error that the document and
// batch replies carry. Call it only after testing that r has failed, because it reads r.error()
// without looking.
template <class T>
std::unexpected<std::string> refusal(const Result<T>& r) {
    return std::unexpected(format_app_error(r.error()));
}

// Adds the prefix to the writer's own text, so an error "disk full" reads "Failed to save PDF:
// disk full". The caller passes this text on unchanged, which keeps the prefix from appearing
// twice.
std::expected<void, std::string> save_document(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (auto w = documents::write_file_replacing(path, bytes); !w) return std::unexpected("Failed to save PDF: " + w.error());
    return {};
}

Result<std::vector<models::StatementCustomerRow>> get_statement_customers(db::Database& db,
                                                                          lib::Arg<"startDate", std::string> start,
                                                                          lib::Arg<"endDate", std::string> end) {
    return sales::statement_customers_for_period(db, *start, *end);
}

// Uses the same builder as preview_customer_statement_pdf, so the figures on the screen and those
// in the previewed document are worked out by one routine.
Result<models::CustomerStatement> get_customer_statement(db::Database& db, lib::Arg<"customerId", std::int64_t> id,
                                                         lib::Arg<"startDate", std::string> start,
                                                         lib::Arg<"endDate", std::string> end) {
    return sales::build_customer_statement(db, *id, *start, *end);
}

DocReply preview_customer_statement_pdf(db::Database& db, lib::Arg<"customerId", std::int64_t> id,
                                             lib::Arg<"startDate", std::string> start,
                                             lib::Arg<"endDate", std::string> end) {
    // The figures are built before the preview starts, so a customer or period that the service
    // refuses is answered here and nothing is drawn.
    auto statement = sales::build_customer_statement(db, *id, *start, *end);
    if (!statement) return refusal(statement);
    // The lambda holds db and statement by reference and is valid only while this call runs. The
    // second argument names the document: customer 7 with the end date "2024-01-31" gives
    // "statement-7-2024-01-31".
    return preview_built_pdf([&] { return documents::build_statement_pdf(db, *statement); },
                             "statement-" + std::to_string(*id) + "-" + *end);
}

// Hands the whole list of customers to one builder call and saves the result under one path.
// Unlike the single preview, it computes no statement here; the document builder gets the ids and
// the period, and its errors come back through save_built_pdf.
DocReply save_customer_statements_pdf(db::Database& db, lib::Arg<"customerIds", std::vector<std::int64_t>> ids,
                                           lib::Arg<"startDate", std::string> start,
                                           lib::Arg<"endDate", std::string> end,
                                           lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_customer_statements_pdf(db, *ids, *start, *end); }, *path);
}

Result<std::vector<models::GivingDonor>> get_giving_donors(db::Database& db, lib::Arg<"startDate", std::string> start,
                                                           lib::Arg<"endDate", std::string> end) {
    return sales::list_giving_donors(db, *start, *end);
}

Result<models::GivingStatement> get_giving_statement(db::Database& db, lib::Arg<"customerId", std::int64_t> id,
                                                     lib::Arg<"startDate", std::string> start,
                                                     lib::Arg<"endDate", std::string> end) {
    return sales::build_giving_statement(db, *id, *start, *end);
}

// Shared by the preview and the save of a giving statement, so both draw the same document for the
// same customer and period. It takes plain values and is not registered as a command. The result
// keeps its bytes or its AppError, which lets the two callers return it straight from their
// builder lambdas.
Result<std::vector<std::uint8_t>> giving_statement_bytes(db::Database& db, std::int64_t id, const std::string& start,
                                                         const std::string& end) {
    auto statement = sales::build_giving_statement(db, id, start, end);
    if (!statement) return fail(statement.error());
    // The last argument tells the two giving documents apart: false here for the statement of a
    // period, true in preview_gift_receipt_pdf for the receipt of one gift.
    return documents::build_giving_pdf(db, *statement, false);
}

DocReply preview_giving_statement_pdf(db::Database& db, lib::Arg<"customerId", std::int64_t> id,
                                           lib::Arg<"startDate", std::string> start,
                                           lib::Arg<"endDate", std::string> end) {
    // The name is made of the customer id and the start of the period, with the date put through
    // file_name_date first. Customer 7 gives a name that begins "giving-7-".
    return preview_built_pdf([&] { return giving_statement_bytes(db, *id, *start, *end); },
                             "giving-" + std::to_string(*id) + "-" + dates::file_name_date(*start));
}

DocReply save_giving_statement_pdf(db::Database& db, lib::Arg<"customerId", std::int64_t> id,
                                        lib::Arg<"startDate", std::string> start,
                                        lib::Arg<"endDate", std::string> end,
                                        lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return giving_statement_bytes(db, *id, *start, *end); }, *path);
}

// The batch's donors and the letters its statements could not draw.
BatchReply preview_giving_batch_pdf(db::Database& db, lib::Arg<"startDate", std::string> start,
                                    lib::Arg<"endDate", std::string> end) {
    // Has to be created before the build and read after it. The builder is not handed this object,
    // so it can only gather letters by being alive while the statements are drawn; declared below
    // the build, it would miss them.
    const documents::MissingLetters missing;
    auto batch = documents::build_giving_statements_pdf(db, *start, *end);
    if (!batch) return refusal(batch);
    // Calls the preview helper directly and not through preview_built_pdf, because the reply must
    // also carry the count and the missing letters, which stay in batch and missing here. The
    // helper's error is already text and needs no formatting.
    if (auto shown = documents::preview_file_helper(batch->pdf, "giving-statements-" + dates::file_name_date(*start) + "-to-" + dates::file_name_date(*end)); !shown)
        return std::unexpected(shown.error());
    // Braces reject a narrowing conversion, so the count is cast explicitly to the width the reply
    // uses.
    return models::GivingBatchMade{static_cast<std::int64_t>(batch->count), missing_letters_of(missing)};
}

// Follows the same steps as the batch preview with a file in place of the preview. A change to how
// the batch is built or what it reports belongs in both.
BatchReply save_giving_batch_pdf(db::Database& db, lib::Arg<"startDate", std::string> start,
                                 lib::Arg<"endDate", std::string> end, lib::Arg<"filePath", std::string> path) {
    const documents::MissingLetters missing;
    auto batch = documents::build_giving_statements_pdf(db, *start, *end);
    if (!batch) return refusal(batch);
    // Reached only with a finished batch, so a failed build leaves a file already at the path
    // untouched.
    if (auto saved = save_document(*path, batch->pdf); !saved) return std::unexpected(saved.error());
    return models::GivingBatchMade{static_cast<std::int64_t>(batch->count), missing_letters_of(missing)};
}

// A gift is found by its source type and id together, as an id alone does not say which kind of
// record it belongs to. The name carries both for the same reason: id 12 ends in "-12" after the
// type.
DocReply preview_gift_receipt_pdf(db::Database& db, lib::Arg<"sourceType", std::string> type,
                                       lib::Arg<"sourceId", std::int64_t> id) {
    auto receipt = sales::build_gift_receipt(db, *type, *id);
    // This test comes before the name is put together, so the type text sent by the caller enters
    // a document name only once a receipt has been built for it.
    if (!receipt) return refusal(receipt);
    return preview_built_pdf([&] { return documents::build_giving_pdf(db, *receipt, true); },
                             "receipt-of-giving-" + *type + "-" + std::to_string(*id));
}

}  // namespace

// Only functions with lib::Arg parameters are listed. The helpers refusal, save_document and
// giving_statement_bytes serve the commands above and cannot be called by name.
void register_statement_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_statement_customers", &get_statement_customers);
    lib::add_command(r, "get_customer_statement", &get_customer_statement);
    lib::add_command(r, "preview_customer_statement_pdf", &preview_customer_statement_pdf);
    lib::add_command(r, "save_customer_statements_pdf", &save_customer_statements_pdf);
    lib::add_command(r, "get_giving_donors", &get_giving_donors);
    lib::add_command(r, "get_giving_statement", &get_giving_statement);
    lib::add_command(r, "preview_giving_statement_pdf", &preview_giving_statement_pdf);
    lib::add_command(r, "save_giving_statement_pdf", &save_giving_statement_pdf);
    lib::add_command(r, "preview_giving_batch_pdf", &preview_giving_batch_pdf);
    lib::add_command(r, "save_giving_batch_pdf", &save_giving_batch_pdf);
    lib::add_command(r, "preview_gift_receipt_pdf", &preview_gift_receipt_pdf);
}

}  // namespace qv::commands::sales_detail
