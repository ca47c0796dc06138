/*
 * Deletes a document type's stored labels under the connection lock; the invoice reset runs that
 * delete first and then answers with the built-in labels.
 */
#include "repositories/settings/document_labels.hpp"

#include "db/connection.hpp"

namespace qv::settings {

Status delete_document_labels(db::Database& db, std::string_view document_type) {
    auto guard = db::lock_connection(db);
    if (auto r = guard->execute("DELETE FROM document_labels WHERE document_type = ?1", document_type); !r) {
        return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

Result<models::InvoiceLabels> reset_invoice_labels(db::Database& db) {
    // A failed delete returns here, so the built-in labels are not reported as a completed reset.
    if (auto d = delete_document_labels(db, "invoice"); !d) return fail(d.error());
    return models::default_invoice_labels();
}

}  // namespace qv::settings
