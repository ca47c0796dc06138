/*
 * Joins the stored account lines with proposals worked out on the spot, and writes assignments
 * back. Both listing functions and the bulk apply go through read_tax_line_mappings, so they see
 * the same proposals; both writing functions go through store_tax_line, so a proposal passes the
 * same check as a line the user chose. The functions that take a Database check the return first
 * and then take the lock or open a transaction, while the helpers work on a connection already
 * held.
 */
#include "services/ledger/tax_line_mappings.hpp"

#include "db/connection.hpp"
#include "repositories/ledger/tax_line_rows.hpp"
#include "services/ledger/tax_forms.hpp"
#include "services/ledger/tax_line_suggestions.hpp"
#include "util/unicode_space.hpp"

namespace qv::ledger {

namespace {

// The list for a known return, on the caller's connection.
Result<std::vector<models::TaxLineMapping>> read_tax_line_mappings(db::Connection& conn, std::string_view form) {
    auto rows = repo::read_tax_line_mapping_rows(conn, form);
    if (!rows) return fail(rows.error());
    std::vector<models::TaxLineMapping> out;
    out.reserve(rows->size());
    for (auto& row : *rows) {
        // A stored "none" counts as a line, so an account kept off the return gets no proposal.
        // Clearing the line brings the proposal back.
        if (!row.mapping.line)
            row.mapping.suggested = suggest_tax_line(form, row.account_type_id, row.mapping.account_name);
        // The move empties the row's mapping, so it has to come after the proposal has read
        // account_name.
        out.push_back(std::move(row.mapping));
    }
    return out;
}

// Stores or clears one assignment on a known return; the line is checked
// against the return before anything is written.
Status store_tax_line(db::Connection& conn, const models::TaxForm& form, std::int64_t account_id,
                      const std::optional<std::string>& line) {
    // A view into *line, not a copy, so `line` must stay alive until the write below is done.
    const std::string_view trimmed = line ? util::trim_unicode_space(*line) : std::string_view{};
    if (trimmed.empty()) return repo::delete_account_tax_line(conn, account_id, form.code);
    if (!find_tax_form_line(form, trimmed))
        return fail(AppError::validation(std::string(trimmed) + " isn't a line of this return"));
    return repo::upsert_account_tax_line(conn, account_id, form.code, trimmed);
}

}  // namespace

Result<std::vector<models::TaxLineMapping>> list_tax_line_mappings(db::Database& db, std::string_view form) {
    auto definition = tax_form_definition(form);
    if (!definition) return fail(definition.error());
    auto g = db::lock_connection(db);
    return read_tax_line_mappings(g.conn(), form);
}

Result<std::map<std::int64_t, std::string>> suggested_tax_lines(db::Connection& conn, std::string_view form) {
    auto mappings = read_tax_line_mappings(conn, form);
    if (!mappings) return fail(mappings.error());
    std::map<std::int64_t, std::string> out;
    // Accounts with nothing to propose are simply absent from the map. For an unknown return the
    // proposals come from the last column of pick_line_for_form.
    for (auto& m : *mappings)
        if (!m.line && m.suggested) out.emplace(m.account_id, std::move(*m.suggested));
    return out;
}

Status save_account_tax_line(db::Database& db, std::int64_t account_id, std::string_view form,
                             const std::optional<std::string>& line) {
    auto definition = tax_form_definition(form);
    if (!definition) return fail(definition.error());
    auto g = db::lock_connection(db);
    return store_tax_line(g.conn(), *definition, account_id, line);
}

Result<std::int64_t> apply_tax_line_suggestions(db::Database& db, std::string_view form) {
    auto definition = tax_form_definition(form);
    if (!definition) return fail(definition.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto mappings = read_tax_line_mappings(c, form);
        if (!mappings) return fail(mappings.error());
        std::int64_t stored = 0;
        for (const auto& m : *mappings) {
            // With three accounts, one already on a line and one without a proposal, only the
            // third is stored and the result is 1. A second run then finds nothing to store and
            // gives 0.
            if (m.line || !m.suggested) continue;
            if (auto s = store_tax_line(c, *definition, m.account_id, m.suggested); !s) return fail(s.error());
            ++stored;
        }
        return stored;
    });
}

}  // namespace qv::ledger
