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
              "Couldn't save /x/a: Is a directory");
}

// Every system error a file operation meets, as the user reads it: a disk
// fault in the storage words (Storage kind, no prefix), naming the folder
// where the caller knows it; a permission refused is a disk fault only for a
// write; anything else is the system's text alone. No reply carries the
// error's number or SQLite's words.
TEST(StorageFaults, SystemErrorsOfFileOperationsAreToldInWords) {
    using Kind = AppError::Kind;
    constexpr const char* kFullFile = "The disk that holds the file is full. Free some space and try again.";
    struct Case {
        int value;
        StorageWork work;
        const char* folder;
        Kind kind;
        const char* text;
    };
    const Case cases[] = {
        // A file read, opened or used without a known work (AppError::from_io).
        {ENOSPC, StorageWork::FileAccess, "", Kind::Storage, kFullFile},
        {EDQUOT, StorageWork::FileAccess, "", Kind::Storage, kFullFile},
        {EFBIG, StorageWork::FileAccess, "", Kind::Storage, kFullFile},
        {EROFS, StorageWork::FileAccess, "", Kind::Storage,
         "This program may not write in that folder. Choose a folder you can write to, or ask for leave to write in "
         "this one."},
        {EIO, StorageWork::FileAccess, "", Kind::Storage,
         "The disk that holds the file could not be read or written (an input/output error). Check that the disk is "
         "connected and working, then try again."},
        {EACCES, StorageWork::FileAccess, "", Kind::Io, "IO error: Permission denied"},
        {EPERM, StorageWork::FileAccess, "", Kind::Io, "IO error: Operation not permitted"},
        {ENOENT, StorageWork::FileAccess, "", Kind::Io, "IO error: No such file or directory"},
        {EISDIR, StorageWork::FileAccess, "", Kind::Io, "IO error: Is a directory"},
        // Writes whose folder the caller names.
        {EACCES, StorageWork::Backup, "/nowhere/backups", Kind::Storage,
         "This program may not write in /nowhere/backups. The backup was not made and your books are as they were; "
         "choose a folder you can write to, or ask for leave to write in this one."},
        {EPERM, StorageWork::FileOutput, "/nowhere/out", Kind::Storage,
         "This program may not write in /nowhere/out. The file was not written and your books are as they were; "
         "choose a folder you can write to, or ask for leave to write in this one."},
        {EDQUOT, StorageWork::Restore, "/nowhere/acme", Kind::Storage,
         "The disk that holds /nowhere/acme is full. Nothing was restored and your books are as they were; free some "
         "space and try again."},
        {EFBIG, StorageWork::FileOutput, "/nowhere/out", Kind::Storage,
         "The disk that holds /nowhere/out is full. The file was not written and your books are as they were; free "
         "some space and try again."},
        {EIO, StorageWork::Backup, "/nowhere/backups", Kind::Storage,
         "The disk that holds /nowhere/backups could not be read or written (an input/output error). The backup was "
         "not made and your books are as they were; check that the disk is connected and working, then try again."},
        {ENOSPC, StorageWork::Folders, "/nowhere/data", Kind::Storage,
         "The disk that holds /nowhere/data is full. This program could not set up its folders there; free some "
         "space and try again."},
        {ENOTDIR, StorageWork::Folders, "/nowhere/data", Kind::Io, "IO error: Not a directory"},
    };
    for (const Case& c : cases) {
        const std::error_code ec(c.value, std::generic_category());
        const AppError e = c.work == StorageWork::FileAccess ? AppError::from_io(c.value)
                                                              : db::io_failure(ec, c.work, c.folder);
        const std::string shown = format_app_error(e);
        EXPECT_EQ(e.kind(), c.kind) << shown;
        EXPECT_EQ(shown, c.text) << "errno " << c.value;
        // The same error through the std::error_code form and through the
        // caller's own lead gives the same words.
        if (c.work == StorageWork::FileAccess) {
            EXPECT_EQ(AppError::from_io(ec), e);
        }
        const std::string led = db::file_failure_words(ec, c.work, c.folder, "Could not do it: ");
        EXPECT_EQ(led, c.kind == Kind::Storage ? shown : "Could not do it: " + e.message());
        for (const std::string& reply : {shown, led}) {
            for (const char* raw : {"Database error", "os error", "readonly database", "disk image", "disk is full",
                                    "(errno"}) {
                EXPECT_EQ(reply.find(raw), std::string::npos) << reply;
            }
            EXPECT_EQ(reply.find(std::to_string(c.value)), std::string::npos) << reply;
        }
    }
    // Only a log line keeps the number.
    EXPECT_EQ(db::os_error_log_text(std::error_code(EISDIR, std::generic_category())), "Is a directory (os error 21)");
}

// The kinds keep their order (remote error codes rely on it); the disk's own
// kind comes last and shows its sentence as it is, like the plain-message kind.
TEST(StorageFaults, TheDisksKindComesLastAndShowsItsSentenceAlone) {
    EXPECT_EQ(static_cast<int>(AppError::Kind::Json), 6);
    EXPECT_EQ(static_cast<int>(AppError::Kind::Storage), 7);
    const AppError full = db::database_failure(DbError{SQLITE_FULL, "database or disk is full", true});
    EXPECT_EQ(full.kind(), AppError::Kind::Storage);
    EXPECT_EQ(format_app_error(full), full.message());
    EXPECT_EQ(db::database_failure(DbError{SQLITE_CONSTRAINT, "x", true}).kind(), AppError::Kind::Database);
}
