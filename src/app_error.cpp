#include "app_error.hpp"

#include <cstdio>

#include "db/db_error.hpp"
#include "db/storage_faults.hpp"

namespace qv {

const char* const kMissingReferenceText =
    "Something this record refers to no longer exists. Reload, choose it again and save.";

const char* const kDamagedFileText =
    "Your data file is damaged. Nothing was changed by this action. Open Settings \xE2\x86\x92 Export & "
    "Backup and run the database health check, which can repair some damage in place and otherwise "
    "rebuild your books into a fresh file.";

AppError AppError::from_sqlite(const DbError& e) {
    const int primary = e.code & 0xff;
    if (e.reported_by_sqlite && (primary == 11 /*SQLITE_CORRUPT*/ || primary == 26 /*SQLITE_NOTADB*/)) {
        // SQLite's own text ("database disk image is malformed") is for the
        // log; the person reads what the damage means and what to do.
        std::fprintf(stderr, "damaged data file: %s\n", e.message.c_str());
        return damaged_file(std::string(kDamagedFileText));
    }
    // A record that names one no longer there (a customer deleted, an entry
    // id mistyped) is the person's to mend, not a fault of the file.
    if (e.reported_by_sqlite && e.code == (19 /*SQLITE_CONSTRAINT*/ | (3 << 8) /*_FOREIGNKEY*/))
        return validation(std::string(kMissingReferenceText));
    return db::database_failure(e);
}

AppError AppError::from_io(const std::error_code& ec) { return db::io_failure(ec, db::StorageWork::FileAccess); }

AppError AppError::from_io(int errno_value) { return from_io(std::error_code(errno_value, std::generic_category())); }

std::string format_app_error(const AppError& e) {
    switch (e.kind()) {
        case AppError::Kind::Database: return "Database error: " + e.message();
        case AppError::Kind::Validation: return "Validation error: " + e.message();
        case AppError::Kind::NotFound: return "Not found: " + e.message();
        case AppError::Kind::BusinessRule: return "Business rule violation: " + e.message();
        case AppError::Kind::Io: return "IO error: " + e.message();
        case AppError::Kind::DamagedFile:
        case AppError::Kind::Json:
        case AppError::Kind::Storage: return e.message();
    }
    return e.message();
}

}  // namespace qv
