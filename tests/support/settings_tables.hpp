// A company database for tests of the settings, sealing and attachment
// helpers, on a temporary file.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

// Only the tables these tests touch, with their real columns, until the full
// schema is available to open.
inline const char* const kSettingsTablesSql = R"sql(
CREATE TABLE company_settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  company_name TEXT NOT NULL DEFAULT 'My Company',
  address_line1 TEXT, address_line2 TEXT, city TEXT, state TEXT, postal_code TEXT,
  country TEXT DEFAULT 'US', phone TEXT, email TEXT, website TEXT, tax_id TEXT, logo_path TEXT,
  currency_code TEXT DEFAULT 'USD',
  fiscal_year_start_month INTEGER DEFAULT 1,
  invoice_prefix TEXT DEFAULT 'INV-',
  estimate_prefix TEXT DEFAULT 'EST-',
  next_invoice_number INTEGER DEFAULT 1000,
  next_estimate_number INTEGER DEFAULT 1000,
  default_payment_terms INTEGER DEFAULT 30,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now')),
  late_fee_enabled INTEGER DEFAULT 0,
  late_fee_type TEXT DEFAULT 'percent',
  late_fee_value REAL DEFAULT 0,
  late_fee_grace_days INTEGER DEFAULT 0,
  reminder_enabled INTEGER DEFAULT 0,
  reminder_days_before_due INTEGER DEFAULT 3,
  reminder_days_after_due TEXT DEFAULT '1,7,14',
  reminder_auto_send INTEGER DEFAULT 0,
  entity_type TEXT NOT NULL DEFAULT 'sole_proprietorship',
  auto_send_recurring_invoices INTEGER DEFAULT 0,
  default_reporting_basis TEXT DEFAULT 'accrual',
  federal_depositor_status TEXT,
  period_closed_through TEXT,
  state_employer_id TEXT,
  late_fee_repeat_days INTEGER NOT NULL DEFAULT 0
);
INSERT INTO company_settings (id) VALUES (1);
CREATE TABLE app_settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  theme_mode TEXT DEFAULT 'system',
  accent_color TEXT DEFAULT '#3b82f6',
  sidebar_collapsed INTEGER DEFAULT 0,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
);
INSERT INTO app_settings (id) VALUES (1);
CREATE TABLE encryption_settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  encryption_enabled INTEGER DEFAULT 0,
  key_salt TEXT,
  key_hash TEXT,
  algorithm TEXT DEFAULT 'aes-256-gcm',
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
);
INSERT INTO encryption_settings (id) VALUES (1);
CREATE TABLE document_labels (
  document_type TEXT PRIMARY KEY,
  labels TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  file_name TEXT NOT NULL,
  original_name TEXT NOT NULL,
  file_path TEXT NOT NULL,
  file_size INTEGER NOT NULL,
  mime_type TEXT,
  description TEXT,
  is_encrypted INTEGER DEFAULT 0,
  uploaded_by TEXT,
  created_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_number TEXT NOT NULL UNIQUE);
CREATE TABLE estimates (id INTEGER PRIMARY KEY AUTOINCREMENT, estimate_number TEXT NOT NULL UNIQUE);
)sql";

// A fresh company database in its own temporary folder.
class SettingsDb {
public:
    // Tables are created on the bare connection, which only this constructor can reach, and it
    // becomes a Database afterwards; that is why no lock_connection is taken here, while exec()
    // takes one.
    SettingsDb() {
        // The body runs after dir_ is constructed, so the folder path is there to build on. Each
        // SettingsDb has its own TempDir, so the fixed file name serves for several at once.
        auto c = db::open_configured_connection((dir_ / "accounting.db").string());
        if (!c) {
            // ADD_FAILURE records the failure without ending the test, and unlike ASSERT_* it may
            // be used in a constructor. The early return leaves db_ null, so db() and exec() need
            // an open that succeeded.
            ADD_FAILURE() << "open: " << c.error().message;
            return;
        }
        // The batch also inserts row id = 1 into company_settings, app_settings and
        // encryption_settings, so a test starts from the column defaults (next_invoice_number
        // 1000, for example) and can UPDATE without inserting first. A failure here is reported
        // but db_ is still set below.
        if (auto r = (*c)->exec_batch(kSettingsTablesSql); !r) ADD_FAILURE() << "tables: " << r.error().message;
        // Ownership of the connection passes to the Database; `c` must not be used after this.
        db_ = std::make_shared<db::Database>(std::move(*c));
    }

    // The reference is good only while this SettingsDb lives.
    db::Database& db() { return *db_; }
    // Runs SQL that a test needs to set up, failing the test when it fails.
    void exec(const std::string& sql) {
        // The guard is held to the end of the function, so the whole batch runs under one lock.
        auto g = db::lock_connection(*db_);
        if (auto r = g->exec_batch(sql); !r) ADD_FAILURE() << sql << ": " << r.error().message;
    }
    const TempDir& dir() const { return dir_; }

private:
    // Declared before db_ on purpose to keep: members are destroyed in reverse order, so db_ is
    // released before the folder that holds its file.
    TempDir dir_;
    std::shared_ptr<db::Database> db_;
};

}  // namespace qv::test
