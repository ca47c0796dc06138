// Batches of customer statements and statements of giving: one document,
// each party from a new page, no page footers.
#include <fmt/format.h>

#include "models/sales/giving.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/documents/document_labels.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"
#include "util/money_text.hpp"

namespace qv::documents {

namespace {

// Every party after the first starts a new page where the first page starts.
void start_batch_party(PdfLayout& layout, std::size_t index) {
    // The document opens with a page of its own, so a break before the first party would leave
    // that page empty.
    if (index == 0) return;
    add_pdf_page(layout);
    // The cursor is set after the page is added, so this height replaces whatever add_pdf_page
    // left there, and every party's header starts level with the first one's.
    layout.y = first_page_top(layout.paper);
}

}  // namespace

// The settings are loaded once for the whole batch, and before the empty list is tested, so a
// settings error is reported ahead of the validation one. Statements follow the order of `ids`,
// and a repeated id is printed again.
Result<StatementPdfBytes> build_customer_statements_pdf(db::Database& db, const std::vector<std::int64_t>& ids,
                                                        std::string_view start_date, std::string_view end_date) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    if (ids.empty()) return fail(AppError::validation("No customers to print statements for."));
    auto layout = start_pdf_document(fmt::format("Statements {} to {}", util::format_display_date(start_date),
                                                  util::format_display_date(end_date)), company->country);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The statement is built before its page is started. A failure drops the whole document:
        // no partial batch is returned.
        auto statement = sales::build_customer_statement(db, ids[i], start_date, end_date);
        if (!statement) return fail(statement.error());
        start_batch_party(layout, i);
        // The money form is worked out for each statement, since customers in one batch may have
        // different currencies.
        draw_statement_body(layout, *company, *statement, statement_money_form(db, *company, *statement));
    }
    // The bytes are taken straight from the document and not through finish_pdf_document, which
    // keeps page footers off a batch whose pages belong to different parties.
    return layout.document->bytes();
}

// Everything shared by the donors (company, labels, the donor list) is loaded before the layout is
// made, so a period without gifts ends in a message and not in an empty document.
Result<GivingBatch> build_giving_statements_pdf(db::Database& db, std::string_view start_date,
                                                std::string_view end_date) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    auto labels = settings::load_giving_labels(db);
    if (!labels) return fail(labels.error());
    auto donors = sales::list_giving_donors(db, start_date, end_date);
    if (!donors) return fail(donors.error());
    if (donors->empty()) {
        return fail(AppError::validation(fmt::format("Nobody gave between {} and {}.", util::format_display_date(start_date),
                                                     util::format_display_date(end_date))));
    }
    auto layout = start_pdf_document(fmt::format("Statements of giving {} to {}", util::format_display_date(start_date),
                                                  util::format_display_date(end_date)), company->country);
    for (std::size_t i = 0; i < donors->size(); ++i) {
        auto statement = sales::build_giving_statement(db, (*donors)[i].customer_id, start_date, end_date);
        if (!statement) return fail(statement.error());
        start_batch_party(layout, i);
        // The false selects the yearly or period statement wording over the receipt of a single
        // gift.
        draw_giving_body(layout, *company, *labels, *statement, false);
    }
    auto bytes = layout.document->bytes();
    if (!bytes) return fail(bytes.error());
    // The list's size is the number printed, because any donor who failed would have ended the
    // batch above.
    return GivingBatch{std::move(*bytes), donors->size()};
}

}  // namespace qv::documents
