/*
 * Maps the row with id 1 of two settings tables to model structs and back, and answers which
 * currency is the company's own. The company row is read by one SELECT and a positional reader
 * that must agree column for column, and is written by one UPDATE whose placeholders follow the
 * argument list of the save. Loads and saves take the connection lock first and turn a database
 * failure into an AppError. The currency lookup falls back to USD instead, and keeps what it read
 * in the run's lookup memo when there is one.
 */
#include "repositories/settings/settings_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/text.hpp"

#include <algorithm>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::settings {

namespace {

// Columns 1-36 of the company settings record. Columns whose NULL reads as a
// default carry the default here, in the query.
constexpr const char* kCompanySettingsSql =
    "SELECT id, company_name, address_line1, address_line2, city, state, postal_code, country, phone, email, "
    "website, tax_id, logo_path, currency_code, fiscal_year_start_month, invoice_prefix, estimate_prefix, "
    "next_invoice_number, next_estimate_number, default_payment_terms, created_at, updated_at, "
    "COALESCE(late_fee_enabled, 0), COALESCE(late_fee_type, 'percent'), COALESCE(late_fee_value, 0), "
    "COALESCE(late_fee_grace_days, 0), COALESCE(reminder_enabled, 0), COALESCE(reminder_days_before_due, 3), "
    "COALESCE(reminder_days_after_due, '1,7,14'), COALESCE(reminder_auto_send, 0), "
    "COALESCE(entity_type, 'sole_proprietorship'), COALESCE(auto_send_recurring_invoices, 0), "
    "COALESCE(default_reporting_basis, 'accrual'), federal_depositor_status, state_employer_id, "
    "COALESCE(late_fee_repeat_days, 0) "
    "FROM company_settings WHERE id = 1";

// MAX compares with the counter as it stands at the moment of the write, so numbers used up since
// the settings were loaded are not offered again: with 120 stored and 115 in the struct the
// counter stays 120, with 130 in the struct it becomes 130. Placeholders ?1 to ?33 are bound by
// position in save_company_settings, so a column added here needs its argument at the same place
// there.
constexpr const char* kSaveCompanySettingsSql =
    "UPDATE company_settings SET company_name = ?1, address_line1 = ?2, address_line2 = ?3, city = ?4, "
    "state = ?5, postal_code = ?6, country = ?7, phone = ?8, email = ?9, website = ?10, tax_id = ?11, "
    "logo_path = ?12, currency_code = ?13, fiscal_year_start_month = ?14, invoice_prefix = ?15, "
    "estimate_prefix = ?16, next_invoice_number = MAX(next_invoice_number, ?17), "
    "next_estimate_number = MAX(next_estimate_number, ?18), default_payment_terms = ?19, "
    "late_fee_enabled = ?20, late_fee_type = ?21, late_fee_value = ?22, late_fee_grace_days = ?23, "
    "reminder_enabled = ?24, reminder_days_before_due = ?25, reminder_days_after_due = ?26, "
    "reminder_auto_send = ?27, entity_type = ?28, auto_send_recurring_invoices = ?29, "
    "default_reporting_basis = ?30, federal_depositor_status = ?31, state_employer_id = ?32, "
    "late_fee_repeat_days = ?33, updated_at = datetime('now') "
    "WHERE id = 1";

}  // namespace

DbResult<models::CompanySettings> read_company_settings_row(db::Stmt& st) {
    using namespace qv::db;
    models::CompanySettings s;
    RowFields r(st);
    // The get calls name no column, so the order of this chain alone ties each field to its column
    // in kCompanySettingsSql. Swapping two neighbours of one type, such as the invoice and
    // estimate prefixes, would raise no error and cross their values.
    r.get(s.id, read_int64)
        .get(s.company_name, read_text)
        .get(s.address_line1, read_optional_text)
        .get(s.address_line2, read_optional_text)
        .get(s.city, read_optional_text)
        .get(s.state, read_optional_text)
        .get(s.postal_code, read_optional_text)
        .get(s.country, read_optional_text)
        .get(s.phone, read_optional_text)
        .get(s.email, read_optional_text)
        .get(s.website, read_optional_text)
        .get(s.tax_id, read_optional_text)
        .get(s.logo_path, read_optional_text)
        .get(s.currency_code, read_text)
        .get(s.fiscal_year_start_month, read_int32)
        .get(s.invoice_prefix, read_text)
        .get(s.estimate_prefix, read_text)
        .get(s.next_invoice_number, read_int32)
        .get(s.next_estimate_number, read_int32)
        .get(s.default_payment_terms, read_int32)
        .get(s.created_at, read_optional_text)
        .get(s.updated_at, read_optional_text)
        .get(s.late_fee_enabled, read_flag)
        .get(s.late_fee_type, read_text)
        .get(s.late_fee_value, read_double)
        .get(s.late_fee_grace_days, read_int32)
        .get(s.reminder_enabled, read_flag)
        .get(s.reminder_days_before_due, read_int32)
        .get(s.reminder_days_after_due, read_text)
        .get(s.reminder_auto_send, read_flag)
        .get(s.entity_type, read_text)
        .get(s.auto_send_recurring_invoices, read_flag)
        .get(s.default_reporting_basis, read_text)
        .get(s.federal_depositor_status, read_optional_text)
        .get(s.state_employer_id, read_optional_text)
        .get(s.late_fee_repeat_days, read_int32);
    // The chain has no exit for a failed column; finish decides whether the caller gets the struct
    // or an error.
    return r.finish(std::move(s));
}

Result<models::AppSettings> load_app_settings(db::Database& db) {
    using namespace qv::db;
    auto guard = lock_connection(db);
    auto row = guard->query_optional(
        "SELECT id, theme_mode, accent_color, sidebar_collapsed, created_at, updated_at FROM app_settings "
        "WHERE id = 1",
        [](Stmt& st) -> DbResult<models::AppSettings> {
            models::AppSettings a;
            RowFields r(st);
            // Paired by position with the six columns of the SELECT above, as in
            // read_company_settings_row.
            r.get(a.id, read_int64)
                .get(a.theme_mode, read_text)
                .get(a.accent_color, read_text)
                .get(a.sidebar_collapsed, read_flag)
                .get(a.created_at, read_optional_text)
                .get(a.updated_at, read_optional_text);
            return r.finish(std::move(a));
        });
    if (!row) return fail(db::database_failure(row.error()));
    // Two layers are unwrapped here: the outer one tells whether the query ran, the inner one
    // whether it found a row. A missing row gives default-constructed preferences and inserts
    // nothing.
    if (!*row) return models::AppSettings{};
    return std::move(**row);
}

Result<models::CompanySettings> load_company_settings(db::Database& db) {
    auto guard = db::lock_connection(db);
    // query_row treats a missing row as a failure, where query_optional in load_app_settings does
    // not: there is no default company to fall back on.
    auto row = guard->query_row(kCompanySettingsSql, read_company_settings_row);
    if (!row) return fail(db::database_failure(row.error()));
    return std::move(*row);
}

Status save_company_settings(db::Database& db, const models::CompanySettings& s) {
    auto guard = db::lock_connection(db);
    // Arguments stand in placeholder order, ?1 first. The last one is clamped only on its way into
    // the statement, so -5 is stored as 0 while the caller's struct keeps -5.
    auto r = guard->execute(kSaveCompanySettingsSql, s.company_name, s.address_line1, s.address_line2, s.city,
                            s.state, s.postal_code, s.country, s.phone, s.email, s.website, s.tax_id, s.logo_path,
                            s.currency_code, s.fiscal_year_start_month, s.invoice_prefix, s.estimate_prefix,
                            s.next_invoice_number, s.next_estimate_number, s.default_payment_terms,
                            s.late_fee_enabled, s.late_fee_type, s.late_fee_value, s.late_fee_grace_days,
                            s.reminder_enabled, s.reminder_days_before_due, s.reminder_days_after_due,
                            s.reminder_auto_send, s.entity_type, s.auto_send_recurring_invoices,
                            s.default_reporting_basis, s.federal_depositor_status, s.state_employer_id,
                            std::max(s.late_fee_repeat_days, 0));
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

namespace {

// Lends its address to the memo as a key; no code here reads the value. An object at namespace
// scope keeps one address for the whole program, so every call asks for the same entry.
constexpr char kHomeCurrency = 0;

}  // namespace

std::string home_currency_code(db::Database& db) {
    auto g = db::lock_connection(db);
    // The blank test looks at the trimmed text, but the code is returned as stored: "EUR " keeps
    // its trailing blank, while "  " and no code at all both give "USD".
    const auto home = [](const std::optional<std::string>& code) {
        return code && !util::trim_blanks(*code).empty() ? *code : std::string("USD");
    };
    db::RunLookups* memo = db::run_lookups(g.conn());
    // Without a memo each call runs the query.
    if (memo)
        if (const auto* known = memo->find(&kHomeCurrency, 1)) return home(known->text);
    auto r = g->query_optional("SELECT currency_code FROM company_settings WHERE id = 1",
                               [](const db::Stmt& st) { return rows::read_opt_text(st, 0); });
    // Returns before the memo step, so a failed read is not remembered and the next call queries
    // again.
    if (!r) return "USD";
    // No row and NULL both read as no code.
    const std::optional<std::string> code = *r && **r ? std::optional<std::string>(***r) : std::nullopt;
    // The code is remembered as read, not as the "USD" it may turn into, so a remembered answer
    // and a fresh one pass through the same fallback. The entry names company_settings as the
    // table it was read from.
    if (memo) memo->remember(&kHomeCurrency, 1, {std::nullopt, code}, {{"company_settings", std::nullopt}});
    return home(code);
}

bool is_foreign_currency(std::string_view code, std::string_view home) {
    // A blank code counts as the home currency. Only the blank test trims: "eur" equals "EUR", but
    // "EUR " differs from it by its length.
    return !util::trim_blanks(code).empty() && !util::ascii_iequal(code, home);
}

}  // namespace qv::settings
