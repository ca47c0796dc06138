// The service error. Services answer Result<T> with an AppError; the database
// layer and most repositories answer DbResult<T> (db/db_error.hpp), worded here
// by from_sqlite; the LAN boundary maps an AppError to its BoundaryError
// (boundary/errors.hpp). Some services and commands still answer a refusal as
// its display text (std::expected<T, std::string>). An AppError's display text
// (format_app_error) is what the user reads, unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

namespace qv {

struct DbError;

class AppError {
public:
    // Declared in this order; the order is part of the contract (remote error
    // codes and tests rely on it).
    enum class Kind : std::uint8_t {
        Database,      // "Database error: {m}"
        Validation,    // "Validation error: {m}"
        NotFound,      // "Not found: {m}"
        BusinessRule,  // "Business rule violation: {m}"
        Io,            // "IO error: {m}"
        DamagedFile,   // "{m}"
        Json,          // "{m}"
        Storage,       // "{m}": the disk failed (full, not writable, an input/output
                       // error); the message is the whole sentence the user reads
    };

    AppError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    static AppError database(std::string m) { return {Kind::Database, std::move(m)}; }
    static AppError validation(std::string m) { return {Kind::Validation, std::move(m)}; }
    static AppError not_found(std::string m) { return {Kind::NotFound, std::move(m)}; }
    static AppError business_rule(std::string m) { return {Kind::BusinessRule, std::move(m)}; }
    static AppError io(std::string m) { return {Kind::Io, std::move(m)}; }
    static AppError damaged_file(std::string m) { return {Kind::DamagedFile, std::move(m)}; }
    static AppError json(std::string m) { return {Kind::Json, std::move(m)}; }
    static AppError storage(std::string m) { return {Kind::Storage, std::move(m)}; }

    // Database failure -> service error. Corrupt/not-a-database results (any
    // extended code whose low byte is 11 or 26) become DamagedFile with the
    // damaged-file text alone (SQLite's own text goes to standard error); a foreign-key refusal becomes Validation with
    // kMissingReferenceText; everything else is Database with the error's text.
    static AppError from_sqlite(const DbError& e);
    // OS error of a file read, opened or used where the caller does not say
    // what it was writing: a full disk, a read-only file system or a failed
    // device -> Storage with the words of db/storage_faults; every other error
    // (a permission refused included, since a read may be refused) -> Io with
    // the system's text alone, never its number. A failed write for a known
    // work and folder is worded by db::write_failure instead.
    static AppError from_io(const std::error_code& ec);
    static AppError from_io(int errno_value);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

    bool operator==(const AppError&) const = default;

private:
    Kind kind_;
    std::string message_;
};

// The display text: the kind's pattern with the message put in.
std::string format_app_error(const AppError& e);

// The text shown when a company file is damaged or not a database at all.
extern const char* const kDamagedFileText;
// What a write naming a record that is no longer there is refused with.
extern const char* const kMissingReferenceText;

template <class T>
using Result = std::expected<T, AppError>;
using Status = std::expected<void, AppError>;

inline std::unexpected<AppError> fail(AppError e) { return std::unexpected(std::move(e)); }

}  // namespace qv
