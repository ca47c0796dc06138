/*
 * Gives the IIF import's request, preview and result their JSON keys. A request pairs the file's
 * content with the user's options; the preview answers with transactions, accounts and names, and
 * a run answers with an IifImportResult. The preview uses IifNamesPreview three times, for
 * customers, vendors and items, so a change to it shows in all three.
 */
#include "models/import/iif_records.hpp"

#include "json/record.hpp"

namespace qv::models {

// With every key defaulted, an empty object is valid and leaves the map empty and all four create
// switches off. The array form goes by position, so reordering these fields would change what its
// values mean.
QV_JSON_RECORD(IifImportOptions,
               field("account_map", &Self::account_map, defaulted),
               field("create_missing_accounts", &Self::create_missing_accounts, defaulted),
               field("create_missing_customers", &Self::create_missing_customers, defaulted),
               field("create_missing_vendors", &Self::create_missing_vendors, defaulted),
               field("create_missing_items", &Self::create_missing_items, defaulted));

// Though each option may be left out, the options key itself may not: the smallest request sends
// content and an empty options object.
QV_JSON_RECORD(IifArgs, field("content", &Self::content), field("options", &Self::options));

// The sign of the file's amount is dropped, so a TRNS amount of -250.00 appears as 250.00; lines
// counts the SPL rows and leaves out the TRNS row.
QV_JSON_RECORD(IifTransactionPreview,
               field("index", &Self::index, count),
               field("trns_type", &Self::trns_type),
               field("becomes", &Self::becomes),
               field("date", &Self::date),
               field("number", &Self::number),
               field("name", &Self::name),
               field("amount", &Self::amount, money),
               field("lines", &Self::lines, count),
               field("status", &Self::status),
               field("message", &Self::message));

QV_JSON_RECORD(IifAccountPreview,
               field("name", &Self::name),
               field("iif_type", &Self::iif_type),
               field("iif_number", &Self::iif_number),
               field("account_id", &Self::account_id),
               field("account_label", &Self::account_label),
               field("matched_by", &Self::matched_by),
               field("can_create", &Self::can_create),
               field("uses", &Self::uses, count));

// Both members deal in distinct names: five names used over many rows, three of them matched, give
// existing 3 and two entries in new_names.
QV_JSON_RECORD(IifNamesPreview, field("existing", &Self::existing, count), field("new_names", &Self::new_names));

// transaction_header and left_out are defaulted, so a preview without them reads as false and an
// empty list.
QV_JSON_RECORD(IifImportPreview,
               field("transactions", &Self::transactions),
               field("accounts", &Self::accounts),
               field("customers", &Self::customers),
               field("vendors", &Self::vendors),
               field("items", &Self::items),
               field("warnings", &Self::warnings),
               field("transaction_header", &Self::transaction_header, defaulted),
               field("left_out", &Self::left_out, defaulted));

QV_JSON_RECORD(IifCreatedRecord, field("becomes", &Self::becomes), field("id", &Self::id),
field("label", &Self::label));

QV_JSON_RECORD(IifImportResult,
               field("imported", &Self::imported, count),
               field("already_imported", &Self::already_imported, count),
               field("skipped", &Self::skipped, count),
               field("errors", &Self::errors),
               field("warnings", &Self::warnings),
               field("customers_created", &Self::customers_created, count),
               field("vendors_created", &Self::vendors_created, count),
               field("items_created", &Self::items_created, count),
               field("accounts_created", &Self::accounts_created, count),
               field("created", &Self::created),
               field("left_out", &Self::left_out, defaulted));

}  // namespace qv::models
