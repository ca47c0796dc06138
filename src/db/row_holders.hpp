// What keeps a record from being deleted: the kinds of record that refer to
// it through a foreign key that neither cascades nor clears, read from the
// schema itself (PRAGMA foreign_key_list), so a table added later is
// covered without a list to keep. One wording for every list and party
// record (vendor, customer, item, account, class, ...): the record is in use
// and by what. A write that names a record no longer there keeps its own
// sentence (kMissingReferenceText).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {

class Connection;

// The kinds of record (plural words: "bills", "vendor credits",
// "prepayments", "sub-accounts") that hold row `id` of `table`, each once,
// in the order of the schema. A document's lines are named as the document
// ("invoices" for invoice lines); journal entries, which are mostly the
// postings of a document named already, are named only when nothing else
// holds the row. `table` is the caller's literal.
Result<std::vector<std::string>> kinds_holding_row(Connection& c, std::string_view table, std::int64_t id);

// Validation "This {label} is in use by {kinds}, so it can't be deleted.
// {advice}" — "other records" when `kinds` is empty; the advice is
// "Deactivate it instead." where `table` has an is_active column, else
// "Change or delete those first.". `label` as a person calls one
// ("Vendor", "Class").
AppError held_row_refusal(Connection& c, std::string_view table, std::string_view label,
                          const std::vector<std::string>& kinds);

// held_row_refusal when any kind holds the row, else nothing. Run in the
// delete's transaction, before the delete.
Status refuse_held_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label);

}  // namespace qv::db
