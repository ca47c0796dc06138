/*
 * Mails one document per recipient and returns one row for each, telling whether it went out and
 * why not. Both runs build a statement, copy the recipient into a row and pass the two to a shared
 * helper that calls the sender. Mail leaves while the loop runs, so a failure for one recipient
 * becomes a row rather than an early return, which would lose the record of those already mailed.
 */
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

// A recipient the run could not mail: sent false with the error's display
// text, so the batch goes on and the user sees who to retry.
models::StatementEmailRow failed_row(models::StatementEmailRow row, const AppError& error) {
    row.sent = false;
    row.message = format_app_error(error);
    return row;
}

// One recipient's row: not handed to the sender without an address.
template <class Document, class Sender>
models::StatementEmailRow email_one_document(const Document& doc, models::StatementEmailRow row,
                                                     const Sender& sender) {
    if (!doc.email) {
        row.sent = false;
        row.message = doc.customer_name + " has no email address on file.";
        return row;
    }
    // Two kinds of failure end as unsent rows: an error from the call itself, and a completed call
    // reporting success as false with its own message.
    auto sent = sender(doc);
    if (!sent) return failed_row(std::move(row), sent.error());
    row.sent = sent->success;
    row.message = sent->message;
    row.missing_letters = sent->missing_letters;
    return row;
}

}  // namespace

Result<std::vector<models::StatementEmailRow>> email_statement_run(db::Database& db,
                                                                   const std::vector<std::int64_t>& customer_ids,
                                                                   std::string_view start_date,
                                                                   std::string_view end_date,
                                                                   const StatementEmailSender& sender) {
    // Rows follow the order of the ids given. An id listed twice is built and mailed twice, and an
    // empty list gives an empty result.
    std::vector<models::StatementEmailRow> rows;
    rows.reserve(customer_ids.size());
    for (std::int64_t id : customer_ids) {
        models::StatementEmailRow row;
        row.customer_id = id;
        auto statement = build_customer_statement(db, id, start_date, end_date);
        if (!statement) {
            // Name and email are known only from the statement, so this row identifies the
            // customer by id alone.
            rows.push_back(failed_row(std::move(row), statement.error()));
            continue;
        }
        row.customer_name = statement->customer_name;
        row.email = statement->email;
        rows.push_back(email_one_document(*statement, std::move(row), sender));
    }
    return rows;
}

Result<std::vector<models::StatementEmailRow>> email_giving_run(db::Database& db, std::string_view start_date,
                                                                std::string_view end_date,
                                                                const GivingEmailSender& sender) {
    auto donors = list_giving_donors(db, start_date, end_date);
    // Without the donor list there is nobody to mail, so this is the one failure that ends the
    // run, before anything is sent.
    if (!donors) return fail(donors.error());
    std::vector<models::StatementEmailRow> rows;
    rows.reserve(donors->size());
    for (const models::GivingDonor& donor : *donors) {
        models::StatementEmailRow row;
        row.customer_id = donor.customer_id;
        // Filled from the donor list before the statement is built, so a row for a failed build
        // still shows who it was for. Whether to mail is decided by the statement's own email, not
        // by this copy.
        row.customer_name = donor.customer_name;
        row.email = donor.email;
        auto statement = build_giving_statement(db, donor.customer_id, start_date, end_date);
        if (!statement) {
            rows.push_back(failed_row(std::move(row), statement.error()));
            continue;
        }
        rows.push_back(email_one_document(*statement, std::move(row), sender));
    }
    return rows;
}

}  // namespace qv::sales
