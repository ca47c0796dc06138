/*
 * Keeps the wording of invoices and giving documents as one JSON text per document type. Loading
 * reads the text, falls back to the built-in set when it is absent or unreadable, and normalizes
 * the result. Saving normalizes first, then writes the JSON and returns the set as stored;
 * clearing deletes the row and returns the defaults. An unreadable stored text is therefore not an
 * error to the caller, while a database failure is.
 */
#include "repositories/documents/document_labels.hpp"

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/documents/label_cleaning.hpp"
#include "util/utf8.hpp"

namespace qv::settings {

namespace {

// The stored text as the set, or the built-in set when it does not read as
// one JSON object of string values without repeated keys.
template <class Labels>
Labels labels_from_text(const std::optional<std::string>& text) {
    if (!text) return Labels{};
    const auto first = text->find_first_not_of(" \t\r\n");
    // Blank text, or text that opens with something other than an object, such as an array, gets
    // the built-in set without reaching the JSON reader.
    if (first == std::string::npos || (*text)[first] != '{') return Labels{};
    auto read = json::read_text<Labels>(*text);
    // The fallback is all or nothing: one value that cannot be read discards the whole stored set,
    // not just its own key.
    return read ? *read : Labels{};
}

template <class Labels>
Result<Labels> store_labels(db::Database& db, std::string_view document_type, const Labels& cleaned) {
    const std::string text = json::write(cleaned);
    // A text that is not UTF-8 would be stored as JSON no reader accepts.
    if (auto bad = util::utf8_error(text)) {
        return fail(AppError::validation("Could not store the wording: " + *bad));
    }
    // The lock is taken after the text has been written and checked, so a refused wording does not
    // touch the database.
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO document_labels (document_type, labels, updated_at) VALUES (?1, ?2, datetime('now')) "
        "ON CONFLICT(document_type) DO UPDATE SET labels = excluded.labels, updated_at = excluded.updated_at",
        document_type, text);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // Callers get the normalized set, which may differ from what was passed to the save.
    return cleaned;
}

}  // namespace

// Returns the text unparsed. An empty optional means that no row exists for the type, which is
// kept apart from a failed query.
Result<std::optional<std::string>> read_document_labels(db::Database& db, std::string_view document_type) {
    auto guard = db::lock_connection(db);
    auto r = guard->query_optional("SELECT labels FROM document_labels WHERE document_type = ?1",
                                   [](const db::Stmt& st) { return st.get_text(0); }, document_type);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// Deleting a type that has no row is not an error in SQL, so clearing wording that was not saved,
// or clearing it twice, also succeeds.
Status delete_document_labels(db::Database& db, std::string_view document_type) {
    auto guard = db::lock_connection(db);
    if (auto r = guard->execute("DELETE FROM document_labels WHERE document_type = ?1", document_type); !r) {
        return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

Result<models::InvoiceLabels> load_invoice_labels(db::Database& db) {
    auto text = read_document_labels(db, "invoice");
    if (!text) return fail(text.error());
    // Normalized on loading as well as on saving, so the built-in set and a text written by other
    // means go through the same cleaning.
    return models::normalize_invoice_labels(labels_from_text<models::InvoiceLabels>(*text));
}

Result<models::GivingLabels> load_giving_labels(db::Database& db) {
    auto text = read_document_labels(db, "giving");
    if (!text) return fail(text.error());
    return models::normalize_giving_labels(labels_from_text<models::GivingLabels>(*text));
}

Result<models::InvoiceLabels> save_invoice_labels(db::Database& db, const models::InvoiceLabels& labels) {
    return store_labels(db, "invoice", models::normalize_invoice_labels(labels));
}

Result<models::GivingLabels> save_giving_labels(db::Database& db, const models::GivingLabels& labels) {
    return store_labels(db, "giving", models::normalize_giving_labels(labels));
}

Result<models::InvoiceLabels> clear_invoice_labels(db::Database& db) {
    if (auto d = delete_document_labels(db, "invoice"); !d) return fail(d.error());
    return models::default_invoice_labels();
}

Result<models::GivingLabels> clear_giving_labels(db::Database& db) {
    if (auto d = delete_document_labels(db, "giving"); !d) return fail(d.error());
    return models::default_giving_labels();
}

}  // namespace qv::settings
