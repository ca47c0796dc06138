/*
 * Routes the steps of a record import to the functions of the record's kind. The key sets are
 * filled once from the database, then passed by reference through each row's check, and creation
 * takes the same row map afterwards. The marks go only to the kinds that take them: products,
 * services and accounts.
 */
#include "services/import/mapped_records.hpp"

#include "db/connection.hpp"
#include "repositories/import/mapped_import_rows.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

using repo::MappedKeyColumn;

// Adds to `into` without clearing it, and folds each value to ASCII lower case when `lower` is
// set. A key looked up in the set later has to be folded the same way, or a duplicate goes
// unnoticed.
Status mapped_records_read(db::Connection& conn, MappedKeyColumn column, std::unordered_set<std::string>& into,
                           bool lower) {
    return repo::read_mapped_key_column(conn, column, [&](std::string_view value) {
        into.insert(lower ? util::ascii_lower(value) : std::string(value));
    });
}

}  // namespace

Status load_mapped_record_keys(db::Database& db, MappedRecordKind kind, MappedRecordKeys& keys) {
    // One guard covers both reads of a kind, and the helper works on its connection instead of
    // locking again.
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    switch (kind) {
        case MappedRecordKind::Customers:
            // A failed first read returns at once, so the second set stays untouched; `keys` is
            // complete only when the status is good.
            if (auto r = mapped_records_read(c, MappedKeyColumn::CustomerCompanyName, keys.names, true); !r) return r;
            return mapped_records_read(c, MappedKeyColumn::CustomerEmail, keys.emails, true);
        case MappedRecordKind::Vendors:
            if (auto r = mapped_records_read(c, MappedKeyColumn::VendorCompanyName, keys.names, true); !r) return r;
            return mapped_records_read(c, MappedKeyColumn::VendorEmail, keys.emails, true);
        case MappedRecordKind::Products:
            if (auto r = mapped_records_read(c, MappedKeyColumn::ProductName, keys.names, true); !r) return r;
            return mapped_records_read(c, MappedKeyColumn::ProductSku, keys.skus, true);
        case MappedRecordKind::Services: return mapped_records_read(c, MappedKeyColumn::ServiceName, keys.names, true);
        case MappedRecordKind::Accounts:
            // Account numbers share the `names` set and keep their case, so "A10" and "a10" are
            // different keys.
            return mapped_records_read(c, MappedKeyColumn::AccountNumber, keys.names, false);
    }
    return {};
}

Result<std::optional<std::string>> check_mapped_record(MappedRecordKind kind, const MappedValues& row,
                                                       const MappedColumnMarks& marks, MappedRecordKeys& keys) {
    switch (kind) {
        case MappedRecordKind::Customers: return check_mapped_customer(row, keys);
        case MappedRecordKind::Vendors: return check_mapped_vendor(row, keys);
        case MappedRecordKind::Products: return check_mapped_product(row, marks, keys);
        case MappedRecordKind::Services: return check_mapped_service(row, marks, keys);
        case MappedRecordKind::Accounts: return check_mapped_account(row, marks, keys);
    }
    return std::optional<std::string>{};
}

// The arrays are static, so the returned span stays valid after the call. An empty span means
// every field, which is how MappedRecordLines::values() reads its `only` argument. A field that a
// customer or vendor check starts to read must be added here, or a map built from this list will
// lack it and the check will see it as not given.
std::span<const std::string_view> mapped_record_check_fields(MappedRecordKind kind) {
    static constexpr std::string_view customers[] = {"company_name", "first_name", "last_name", "email"};
    static constexpr std::string_view vendors[] = {"company_name", "email"};
    if (kind == MappedRecordKind::Customers) return customers;
    if (kind == MappedRecordKind::Vendors) return vendors;
    return {};
}

Status create_mapped_record(db::Database& db, MappedRecordKind kind, const MappedValues& row,
                            const MappedColumnMarks& marks) {
    // The switch has no default label, so a compiler's switch warning can point out a kind added
    // to the enum but not handled here.
    switch (kind) {
        case MappedRecordKind::Customers: return create_mapped_customer(db, row);
        case MappedRecordKind::Vendors: return create_mapped_vendor(db, row);
        case MappedRecordKind::Products: return create_mapped_product(db, row, marks);
        case MappedRecordKind::Services: return create_mapped_service(db, row, marks);
        case MappedRecordKind::Accounts: return create_mapped_account(db, row, marks);
    }
    return {};
}

}  // namespace qv::imports
