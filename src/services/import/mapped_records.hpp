// The record kinds of the column-mapped import (one data row, one record):
// customers, vendors, products, services and accounts with their opening
// balances. Each kind has a check, run on every row before anything is
// written, and a create, run afterwards on the rows the check kept.
//
// The duplicate checks compare against keys read once per import and grow
// with every row the check keeps, so a second row of the same file naming the
// same customer is a duplicate of the first. Names, e-mails and SKUs are
// compared ignoring ASCII case (as SQLite's LOWER does), account numbers
// exactly.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app_error.hpp"
#include "services/import/mapped_values.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

enum class MappedRecordKind { Customers, Vendors, Products, Services, Accounts };

// The kind's existing keys: names (customer and vendor company names,
// product and service names, account numbers), e-mails and SKUs.
struct MappedRecordKeys {
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> emails;
    std::unordered_set<std::string> skus;
};

// Reads the keys of `kind` from the company; a failing read is the database
// error. Runs inside the import's transaction.
Status load_mapped_record_keys(db::Database& db, MappedRecordKind kind, MappedRecordKeys& keys);

// The row's checks, in order: required fields, the duplicate check, every
// given value readable (money by the mark `marks` decided for its column,
// over every row of the file). Gives none when the row is to be created (its keys
// are then added to `keys`), or the duplicate's message ("Duplicate:
// customer 'Ann' already exists"); a failed check is the Validation error.
Result<std::optional<std::string>> check_mapped_record(MappedRecordKind kind, const MappedValues& row,
                                                       const MappedColumnMarks& marks, MappedRecordKeys& keys);

// The fields check_mapped_record reads of a row of `kind`: every one
// (empty) for the kinds whose check reads the whole record (products,
// services, accounts), the name and e-mail fields for customers and vendors.
std::span<const std::string_view> mapped_record_check_fields(MappedRecordKind kind);

// Creates the record of a row the check kept, through its area's creation
// service (for an account, then its opening balance); the first failure is
// the answer. Joins the caller's transaction.
Status create_mapped_record(db::Database& db, MappedRecordKind kind, const MappedValues& row,
                            const MappedColumnMarks& marks);

// The per-kind halves (mapped_parties.cpp, mapped_catalogue.cpp).
Result<std::optional<std::string>> check_mapped_customer(const MappedValues& row, MappedRecordKeys& keys);
Result<std::optional<std::string>> check_mapped_vendor(const MappedValues& row, MappedRecordKeys& keys);
Result<std::optional<std::string>> check_mapped_product(const MappedValues& row, const MappedColumnMarks& marks,
                                                        MappedRecordKeys& keys);
Result<std::optional<std::string>> check_mapped_service(const MappedValues& row, const MappedColumnMarks& marks,
                                                        MappedRecordKeys& keys);
Result<std::optional<std::string>> check_mapped_account(const MappedValues& row, const MappedColumnMarks& marks,
                                                        MappedRecordKeys& keys);
Status create_mapped_customer(db::Database& db, const MappedValues& row);
Status create_mapped_vendor(db::Database& db, const MappedValues& row);
Status create_mapped_product(db::Database& db, const MappedValues& row, const MappedColumnMarks& marks);
Status create_mapped_service(db::Database& db, const MappedValues& row, const MappedColumnMarks& marks);
Status create_mapped_account(db::Database& db, const MappedValues& row, const MappedColumnMarks& marks);

}  // namespace qv::imports
