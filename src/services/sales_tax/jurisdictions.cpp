/*
 * Stores tax jurisdictions and settles which one a tax rate reports to. Inserts and updates share
 * one check of name and rate, and a jurisdiction made for a rate goes through the same insert, so
 * it meets the same rules. Deletion works through its refusals before it changes anything, then
 * unlinks the remaining rates and removes the row in the same transaction. Reads take the
 * connection lock and leave the queries to the repository, except for the freight flag, which is
 * read and interpreted here.
 */
#include "services/sales_tax/jurisdictions.hpp"

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"
#include "repositories/sales_tax/sales_tax_rows.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::sales_tax {

namespace {

// The statement has to select one integer and take the id as its one parameter. COUNT(*) gives a
// row even when nothing matches, so zero is an ordinary answer and an error means the read itself
// failed.
Result<std::int64_t> count_of(db::Connection& c, const char* sql, std::int64_t id) {
    auto n = c.query_row(sql, [](db::Stmt& st) { return st.get_int64(0); }, id);
    if (!n) return fail(AppError::from_sqlite(n.error()));
    return *n;
}

// A name that shows in the pickers and a rate the tax lines can use.
Status check_jurisdiction(const models::TaxJurisdiction& j) {
    if (auto r = require_non_empty(j.name, "Jurisdiction name"); !r) return r;
    if (auto r = require_plain_text(j.name, kNameMaxChars, "Jurisdiction name"); !r) return r;
    return require_percent_range(j.tax_rate, "Tax rate");
}

}  // namespace

Result<std::int64_t> insert_tax_jurisdiction(db::Database& db, const models::TaxJurisdiction& j) {
    if (auto ok = check_jurisdiction(j); !ok) return fail(ok.error());
    // settle_rate_jurisdiction calls this while holding its own guard, so the lock has to be one
    // the same thread can take again.
    auto g = db::lock_connection(db);
    // The flags are written as the integers 1 and 0; jurisdiction_freight_taxable accepts nothing
    // but an integer 1 as taxable.
    auto ins = g->execute(
        "INSERT INTO tax_jurisdictions (name, jurisdiction_type, state_code, tax_rate, is_active, filing_frequency, "
        "next_filing_date, freight_taxable, rate_updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, datetime('now'))",
        j.name, repo::jurisdiction_type_word(j.jurisdiction_type), j.state_code, j.tax_rate, j.is_active ? 1 : 0,
        repo::filing_frequency_word(j.filing_frequency), j.next_filing_date, j.freight_taxable ? 1 : 0);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    return g->last_insert_rowid();
}

Status store_tax_jurisdiction_changes(db::Database& db, const models::TaxJurisdiction& j) {
    if (!j.id) return fail(AppError::validation("Jurisdiction ID required"));
    if (auto ok = check_jurisdiction(j); !ok) return ok;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Read before the UPDATE, which replaces the old rate and would leave nothing to compare
        // with.
        auto stored = c.query_row("SELECT tax_rate FROM tax_jurisdictions WHERE id = ?1",
                                  [](db::Stmt& st) { return st.get_double(0); }, *j.id);
        // The small tolerance keeps floating-point noise from counting as a rate change. Going
        // from 8.25 to 8.5 differs by 0.25 and is stamped; saving 8.25 again differs by 0 and
        // keeps the old stamp.
        const bool rate_moved = !stored || std::fabs(*stored - j.tax_rate) > 1e-9;
        // Only one of two fixed pieces of SQL is spliced in, and neither takes a parameter, so the
        // numbering ?1 to ?9 is the same both ways. Without a rate change the column is set to
        // itself.
        auto up = c.execute(std::string("UPDATE tax_jurisdictions SET name = ?1, jurisdiction_type = ?2, "
                                        "state_code = ?3, tax_rate = ?4, is_active = ?5, filing_frequency = ?6, "
                                        "next_filing_date = ?7, freight_taxable = ?8, rate_updated_at = ") +
                                (rate_moved ? "datetime('now')" : "rate_updated_at") + " WHERE id = ?9",
                            j.name, repo::jurisdiction_type_word(j.jurisdiction_type), j.state_code, j.tax_rate,
                            j.is_active ? 1 : 0, repo::filing_frequency_word(j.filing_frequency), j.next_filing_date,
                            j.freight_taxable ? 1 : 0, *j.id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        // SQLite counts matched rows even when their values stay the same, so zero means that no
        // jurisdiction has this id, not that nothing differed.
        if (*up == 0) return fail(AppError::not_found("Tax jurisdiction " + std::to_string(*j.id) + " not found"));
        return {};
    });
}

Status remove_tax_jurisdiction(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Filings and collected tax are checked ahead of the rates because they rule out deletion
        // altogether, while a rate can be moved to another jurisdiction and the delete tried
        // again.
        auto filings = count_of(c, "SELECT COUNT(*) FROM sales_tax_filings WHERE jurisdiction_id = ?1", id);
        if (!filings) return fail(filings.error());
        if (*filings > 0)
            return fail(AppError::validation("Cannot delete jurisdiction with existing filings. Deactivate it instead."));
        auto activity = count_of(c, "SELECT COUNT(*) FROM sales_tax_activity WHERE jurisdiction_id = ?1", id);
        if (!activity) return fail(activity.error());
        if (*activity > 0)
            return fail(AppError::validation("Cannot delete jurisdiction with collected taxes. Deactivate it instead."));
        auto reporting = c.query_all("SELECT name FROM tax_rates WHERE jurisdiction_id = ?1 AND is_active = 1 "
                                     "ORDER BY name",
                                     [](db::Stmt& st) { return st.get_text(0); }, id);
        if (!reporting) return fail(AppError::from_sqlite(reporting.error()));
        if (!reporting->empty()) {
            // Builds a quoted list: rates City and County give "City", "County". The wording
            // around it switches between singular and plural by the number of names.
            std::string names;
            for (std::size_t i = 0; i < reporting->size(); ++i)
                names += (i ? ", \"" : "\"") + (*reporting)[i] + "\"";
            const bool one = reporting->size() == 1;
            return fail(AppError::validation(
                std::string("Cannot delete jurisdiction: the tax ") + (one ? "rate " : "rates ") + names +
                (one ? " reports to it, and its" : " report to it, and their") +
                " tax would then be in no return. Give " + (one ? "it" : "them") +
                " another jurisdiction under Settings \xE2\x86\x92 Tax Rates first, or deactivate this one "
                "instead."));
        }
        // Active rates have caused a return above, so the ones unlinked here are retired. This
        // comes before the DELETE so that no rate still points at the row when it goes.
        if (auto u = c.execute("UPDATE tax_rates SET jurisdiction_id = NULL WHERE jurisdiction_id = ?1", id); !u)
            return fail(AppError::from_sqlite(u.error()));
        // An unknown id has no filings, activity or rates, so it passes every check above and is
        // caught here; a DELETE matching no row would otherwise count as success.
        if (auto r = db::require_row(c, "tax_jurisdictions", id, "Tax jurisdiction"); !r) return r;
        if (auto d = c.execute("DELETE FROM tax_jurisdictions WHERE id = ?1", id); !d)
            return fail(db::delete_refusal(c, d.error(), "tax_jurisdictions", id, "Tax jurisdiction"));
        return {};
    });
}

Result<std::vector<models::TaxJurisdictionRow>> list_tax_jurisdictions(db::Database& db,
                                                                      const models::TaxJurisdictionFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::query_tax_jurisdictions(g.conn(), filter);
}

Result<RateJurisdiction> settle_rate_jurisdiction(db::Database& db, std::optional<std::int64_t> given,
                                                  std::optional<std::int64_t> stored, std::string_view rate_name,
                                                  double rate_percent) {
    // Held to the end, so the finding that no active jurisdiction exists still stands when the new
    // one is inserted.
    auto g = db::lock_connection(db);
    // A given jurisdiction settles the matter whatever the rate had stored. It only has to exist;
    // an inactive one is accepted.
    if (given) {
        if (auto r = db::require_row(g.conn(), "tax_jurisdictions", *given, "Tax jurisdiction"); !r)
            return fail(r.error());
        return RateJurisdiction{*given, false};
    }
    if (stored)
        return fail(AppError::validation(
            "A tax rate reports its tax to a jurisdiction, so its jurisdiction can be changed but not cleared. "
            "Choose the jurisdiction its tax is filed to, then save again."));
    // Only active jurisdictions count, so a company whose jurisdictions are all deactivated gets a
    // new one made.
    models::TaxJurisdictionFilter active;
    active.is_active = true;
    auto listed = repo::query_tax_jurisdictions(g.conn(), active);
    if (!listed) return fail(listed.error());
    // Which of several a rate's tax is filed to is the user's to say; one is
    // never picked for them by its name.
    if (!listed->empty()) return fail(AppError::validation(std::string(kRateJurisdictionMissing)));
    // Only name and rate are set; the rest keeps the model's defaults, so changing those changes
    // what is made here. A rate " City " at 8.25 gives jurisdiction "City" at 8.25, while a blank
    // name or a percentage out of range is refused by the insert's check.
    models::TaxJurisdiction made;
    made.name = std::string(util::trim_blanks(rate_name));
    made.tax_rate = rate_percent;
    auto id = insert_tax_jurisdiction(db, made);
    if (!id) return fail(id.error());
    return RateJurisdiction{*id, true};
}

Result<models::TaxJurisdiction> load_tax_jurisdiction(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::query_tax_jurisdiction(g.conn(), id);
}

Result<bool> jurisdiction_freight_taxable(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto v = g->query_optional("SELECT COALESCE(freight_taxable, 0) FROM tax_jurisdictions WHERE id = ?1",
                               [](db::Stmt& st) {
                                   // The type is tested first because SQLite converts when asked
                                   // for an integer: a stored 1.5 or the text '1' would also read
                                   // as 1.
                                   return st.column_type(0) == db::ColumnType::Integer && st.get_int64(0) == 1;
                               },
                               id);
    if (!v) return fail(AppError::from_sqlite(v.error()));
    // The first test is whether a row was found, the second its flag, so an unknown id gives
    // false.
    return *v && **v;
}

}  // namespace qv::sales_tax
