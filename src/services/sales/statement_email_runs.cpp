#include "services/sales/statement_email_runs.hpp"

#include <optional>
#include <string>

#include "models/email/email_send.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/giving.hpp"
#include "models/sales/customer_statement.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/giving.hpp"

namespace qv::sales {

namespace {

// One recipient's row: not handed to the sender without an address.
template <class Document, class Sender>
Result<models::StatementEmailRow> email_one_document(const Document& doc, models::StatementEmailRow row,
                                                     const Sender& sender) {
    if (!doc.email) {
        row.sent = false;
        row.message = doc.customer_name + " has no email address on file.";
        return row;
    }
    auto sent = sender(doc);
    if (!sent) return fail(sent.error());
    row.sent = sent->success;
    row.message = sent->message;
    return row;
}

}  // namespace

Result<std::vector<models::StatementEmailRow>> email_statement_run(db::Database& db,
                                                                   const std::vector<std::int64_t>& customer_ids,
                                                                   std::string_view start_date,
                                                                   std::string_view end_date,
                                                                   const StatementEmailSender& sender) {
    std::vector<models::StatementEmailRow> rows;
    rows.reserve(customer_ids.size());
    for (std::int64_t id : customer_ids) {
        auto statement = build_customer_statement(db, id, start_date, end_date);
        if (!statement) return fail(statement.error());
        models::StatementEmailRow row;
        row.customer_id = id;
        row.customer_name = statement->customer_name;
        row.email = statement->email;
        auto done = email_one_document(*statement, std::move(row), sender);
        if (!done) return fail(done.error());
        rows.push_back(std::move(*done));
    }
    return rows;
}

Result<std::vector<models::StatementEmailRow>> email_giving_run(db::Database& db, std::string_view start_date,
                                                                std::string_view end_date,
                                                                const GivingEmailSender& sender) {
    auto donors = list_giving_donors(db, start_date, end_date);
    if (!donors) return fail(donors.error());
    std::vector<models::StatementEmailRow> rows;
    rows.reserve(donors->size());
    for (const models::GivingDonor& donor : *donors) {
        auto statement = build_giving_statement(db, donor.customer_id, start_date, end_date);
        if (!statement) return fail(statement.error());
        models::StatementEmailRow row;
        row.customer_id = donor.customer_id;
        row.customer_name = donor.customer_name;
        row.email = donor.email;
        auto done = email_one_document(*statement, std::move(row), sender);
        if (!done) return fail(done.error());
        rows.push_back(std::move(*done));
    }
    return rows;
}

}  // namespace qv::sales
