// Stored label sets of printed documents (table document_labels, one row per
// document type).
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/labels/invoice_labels.hpp"

namespace qv::db {
class Database;
}

namespace qv::settings {

// Deletes the stored label set of `document_type`; deleting a type that has
// none succeeds. Failures go through AppError::from_sqlite.
Status delete_document_labels(db::Database& db, std::string_view document_type);

// Deletes the company's invoice label set and returns the built-in one.
Result<models::InvoiceLabels> reset_invoice_labels(db::Database& db);

}  // namespace qv::settings
