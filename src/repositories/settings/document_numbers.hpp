// Numbers for new invoices and estimates: the prefix kept in company_settings
// followed by the next free counter value.
#pragma once

#include <string>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::settings {

enum class DocumentKind { Invoice, Estimate };

// The number to give a new document of `kind`: prefix + counter in decimal
// without padding ("INV-" and 1001 give "INV-1001"), skipping numbers already
// used by a document of that kind; the counter is then stored as one past the
// number handed out. Holds the connection lock for the whole run, so two
// threads never get the same number. Call it inside the transaction that
// inserts the document, so that a failed insert rolls the counter back too.
// Failures go through AppError::from_sqlite; the counter is unchanged unless
// its update ran.
Result<std::string> next_document_number(db::Database& db, DocumentKind kind);

}  // namespace qv::settings
