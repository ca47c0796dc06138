// The one mapping of the disk's failures to words: SQLite's codes and the
// system's errors, and the sentences each kind of work reads.
#include "db/storage_faults.hpp"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cerrno>

using namespace qv;
using db::StorageFault;
using db::StorageWork;

TEST(StorageFaults, SqliteCodesAndSystemErrorsMapOnce) {
    struct SqliteCase {
        int code;
        bool by_sqlite;
        std::optional<StorageFault> fault;
    };
    const SqliteCase sqlite_cases[] = {
        {SQLITE_FULL, true, StorageFault::Full},
        {SQLITE_IOERR_WRITE, true, StorageFault::Io},
        {SQLITE_IOERR_FSYNC, true, StorageFault::Io},
        {SQLITE_READONLY, true, StorageFault::NotWritable},
        {SQLITE_READONLY_DBMOVED, true, StorageFault::NotWritable},
        {SQLITE_CANTOPEN, true, StorageFault::NotWritable},
        {SQLITE_PERM, true, StorageFault::NotWritable},
        {SQLITE_CONSTRAINT_UNIQUE, true, std::nullopt},
        {SQLITE_CORRUPT, true, std::nullopt},
        {SQLITE_FULL, false, std::nullopt},  // raised by the database layer itself
    };
    for (const auto& c : sqlite_cases) {
        EXPECT_EQ(db::storage_fault(DbError{c.code, "x", c.by_sqlite}), c.fault) << "SQLite code " << c.code;
    }
    struct ErrnoCase {
        int value;
        std::optional<StorageFault> fault;
    };
    const ErrnoCase errno_cases[] = {
        {ENOSPC, StorageFault::Full}, {EDQUOT, StorageFault::Full},       {EFBIG, StorageFault::Full},
        {EROFS, StorageFault::NotWritable}, {EACCES, StorageFault::NotWritable}, {EPERM, StorageFault::NotWritable},
        {EIO, StorageFault::Io},      {ENOENT, std::nullopt},             {EISDIR, std::nullopt},
    };
    for (const auto& c : errno_cases) {
        EXPECT_EQ(db::storage_fault(std::error_code(c.value, std::generic_category())), c.fault) << "errno " << c.value;
    }
    EXPECT_EQ(db::storage_fault(std::error_code()), std::nullopt);
}

TEST(StorageFaults, EveryFaultIsToldInWordsThatNameTheFolder) {
    const std::string full_books =
        "The disk that holds your books is full. Nothing of this change was saved; free some space and try again.";
    EXPECT_EQ(db::storage_fault_words(StorageFault::Full, StorageWork::BooksChange), full_books);
    EXPECT_EQ(db::storage_fault_words(StorageFault::Full, StorageWork::Backup, "/b/backups"),
              "The disk that holds /b/backups is full. The backup was not made and your books are as they were; free "
              "some space and try again.");
    EXPECT_EQ(db::storage_fault_words(StorageFault::Full, StorageWork::Restore, "/c/acme"),
              "The disk that holds /c/acme is full. Nothing was restored and your books are as they were; free some "
              "space and try again.");
    for (auto fault : {StorageFault::Full, StorageFault::NotWritable, StorageFault::Io}) {
        for (auto work : {StorageWork::BooksChange, StorageWork::Backup, StorageWork::Restore, StorageWork::FileOutput}) {
            const std::string words = db::storage_fault_words(fault, work, "/some/folder");
            for (const char* raw : {"Database error", "os error", "readonly database", "disk image", "disk is full"}) {
                EXPECT_EQ(words.find(raw), std::string::npos) << words;
            }
            if (work != StorageWork::BooksChange) {
                EXPECT_NE(words.find("/some/folder"), std::string::npos) << words;
            }
        }
    }
    // What a write, a transaction's end and a repository read give back.
    const AppError worded = db::database_failure(DbError{SQLITE_FULL, "database or disk is full", true});
    EXPECT_EQ(format_app_error(worded), full_books);
    EXPECT_EQ(format_app_error(AppError::from_sqlite(DbError{SQLITE_FULL, "database or disk is full", true})),
              full_books);
    EXPECT_EQ(format_app_error(AppError::from_sqlite(DbError{SQLITE_READONLY, "attempt to write a readonly database",
                                                             true})).rfind("Your books can be read but not changed", 0),
              0u);
    EXPECT_EQ(format_app_error(db::database_failure(DbError{SQLITE_CONSTRAINT, "UNIQUE constraint failed: t.x", true})),
              "Database error: UNIQUE constraint failed: t.x");
    // A file written for the user: the fallback keeps what is not the disk's fault.
    EXPECT_EQ(db::file_failure_words(std::error_code(EISDIR, std::generic_category()), StorageWork::FileOutput, "/x",
                                     "Couldn't save /x/a: "),
              "Couldn't save /x/a: Is a directory (os error 21)");
}
