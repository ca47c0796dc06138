// Stored label sets of printed documents (table document_labels, one row per
// document type: "invoice" or "giving"). No row means the built-in wording; a
// stored set is cleaned again on every load, and an unreadable stored text
// gives the built-in set without an error (the row stays until the next save
// or clear). Each operation is one statement under the connection lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/sales/sales_notices.hpp"  // GivingLabels

namespace qv::db {
class Database;
}

namespace qv::settings {

// The stored `labels` text of `document_type`, none when there is no row.
Result<std::optional<std::string>> read_document_labels(db::Database& db, std::string_view document_type);

// Deletes the stored label set of `document_type`; deleting a type that has
// none succeeds. Failures go through AppError::from_sqlite.
Status delete_document_labels(db::Database& db, std::string_view document_type);

Result<models::InvoiceLabels> load_invoice_labels(db::Database& db);
Result<models::GivingLabels> load_giving_labels(db::Database& db);

// Cleans the set, stores it (insert or replace, updated_at now) and gives the
// cleaned set: what the next load returns. "Could not store the wording: {}"
// (validation) when the set cannot be written as JSON.
Result<models::InvoiceLabels> save_invoice_labels(db::Database& db, const models::InvoiceLabels& labels);
Result<models::GivingLabels> save_giving_labels(db::Database& db, const models::GivingLabels& labels);

// Deletes the stored set and gives the built-in one.
Result<models::InvoiceLabels> clear_invoice_labels(db::Database& db);
Result<models::GivingLabels> clear_giving_labels(db::Database& db);

}  // namespace qv::settings
