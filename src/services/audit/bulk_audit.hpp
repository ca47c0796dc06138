// The audit of records written in bulk or by the program itself: imports,
// depreciation and late-fee runs, scheduled generation and payment links,
// which write many rows outside one command's save.
//
// While a BulkAudit lives on a thread, every row its tables gain, change or
// lose on that thread is logged in table audit_log by SQLite itself, within
// the statement that writes the row (so inside the same savepoint and
// transaction: a rolled-back unit, batch or run leaves neither the rows nor
// their audit rows, and a failure to log fails that statement):
//   - a row made: one "INSERT" row, new values the whole record as
//     row_snapshot shows it (row_audit.hpp: the same columns left out and
//     masked; numbers as SQLite writes them); a later change of that row in
//     the same run rewrites those new values, so the row shows the record as
//     it was left;
//   - a row changed that the run did not make: one "UPDATE" row of the fields
//     whose values differ (their old and new values), none when only
//     left-out columns or kept running figures (an account's current_balance,
//     a product's quantity_on_hand, moved by postings and stock rows) moved;
//   - a row removed: one "DELETE" row with its old values.
// A journal entry that is a document's posting (its source_id names the
// document) is not logged apart: the document's own row is, as a command's
// create logs only its record.
// The audit rows' user_id is the run's source ("IIF import", "Scheduled" ...)
// or, in a LAN user's command, "<user> · <source>" (see audit_actor).
// Another thread's writes through the same connection are not logged by it.
// Audit rows a service writes for a table the run watches are dropped
// (write_audit_log), since the run logs the whole record; "EXPORT" rows stay.
//
// The logging is done by TEMP triggers on the connection, made the first time
// a run watches a table and kept (a write outside a run costs one function
// call that answers NULL). A nested run on the same thread logs under the
// outermost run's source.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// Where a change came from, as the audit trail says it.
inline constexpr std::string_view kSourceIifImport = "IIF import";
inline constexpr std::string_view kSourceCsvImport = "CSV import";
inline constexpr std::string_view kSourceStatementImport = "Bank statement import";
inline constexpr std::string_view kSourceCommandLineImport = "Command-line import";
inline constexpr std::string_view kSourceDepreciationRun = "Depreciation run";
inline constexpr std::string_view kSourcePaymentLink = "Payment link";
inline constexpr std::string_view kSourceScheduled = "Scheduled";
inline constexpr std::string_view kSourceRecurring = "Recurring schedule";
inline constexpr std::string_view kSourceLateFeeRun = "Late fee run";
inline constexpr std::string_view kSourceWebConnector = "Web Connector sync";

// The record tables an import of outside files may write: parties, lists,
// documents and their payments, entries and statement lines (their line
// tables are part of the documents and not logged apart, as a command's
// create logs only its record).
inline constexpr std::string_view kImportedRecordTables[] = {
    "customers",        "vendors",           "accounts",         "products",         "services",
    "employees",        "classes",           "locations",        "projects",         "invoices",
    "bills",            "estimates",         "sales_orders",     "purchase_orders",  "customer_credits",
    "vendor_credits",   "payments",          "received_payments", "bill_payments",   "vendor_payments",
    "sales_receipts",   "journal_entries",   "bank_transactions", "time_entries",
};

// Every source above.
const std::vector<std::string_view>& audit_sources();

// The user_id text of an audit row of `source`: the source alone, or
// "<user> · <source>" for a signed-in LAN user.
std::string audit_actor(const std::optional<std::string>& user, std::string_view source);

// A logged user_id read back: the user (none for this computer) and the
// source (none for a change made through a command). A text that ends in no
// known source is a user alone.
struct AuditActor {
    std::optional<std::string> user;
    std::optional<std::string> source;
};
AuditActor read_audit_actor(const std::optional<std::string>& user_id);

class BulkAudit {
public:
    // Starts logging `tables` (program tables with an integer id; others are
    // left out) on this thread under `source`, with the thread's LAN user.
    // Takes the connection lock for a moment. When the triggers cannot be
    // made (the database refuses), ok() says so and the run should not write.
    BulkAudit(db::Database& db, std::string_view source, std::initializer_list<std::string_view> tables);
    BulkAudit(db::Database& db, std::string_view source, std::span<const std::string_view> tables);
    ~BulkAudit();
    BulkAudit(const BulkAudit&) = delete;
    BulkAudit& operator=(const BulkAudit&) = delete;

    // Empty, or the database's failure to set up the logging.
    const Status& ok() const { return status_; }

private:
    db::Database& db_;
    Status status_;
    bool pushed_ = false;
};

// True while a BulkAudit of this thread watches `table`.
bool bulk_audit_watches(std::string_view table);

}  // namespace qv::ledger
