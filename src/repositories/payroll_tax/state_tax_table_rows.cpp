/*
 * Reads and writes state withholding tables and their brackets through SQL texts kept next to the
 * row readers that decode them. Writes check the state code before taking the lock, bind the
 * shared columns through one helper and turn a duplicate state and year into a plain message.
 * Lookups merely normalize the code, so a malformed one finds nothing instead of failing. The
 * upsert is built from the load, insert and store operations under one lock. Brackets are replaced
 * as a whole list, separately from their table.
 */
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "util/text.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The order here is a contract with read_state_tax_table_row, which reads by position: a column
// added or moved needs the same change there. The two COALESCE columns stand last, at positions 17
// and 18, and turn a NULL into 0 because the reader takes them as plain numbers.
constexpr std::string_view kTableColumns =
    "SELECT id, state_code, tax_year, tax_type, flat_rate, standard_deduction_single, standard_deduction_married, "
    "standard_deduction_married_separately, standard_deduction_head_of_household, allowance_value, "
    "additional_exemption, minimum_withholding_threshold, supplemental_rate, notes, is_active, created_at, "
    "updated_at, COALESCE(additional_allowance_value, 0), COALESCE(exempt_income_threshold, 0) FROM state_tax_tables";

// These strings are built at program start from constexpr pieces, which are already set by then,
// so initialization order does not matter.
const std::string kLoadSql = std::string(kTableColumns) + " WHERE state_code = ?1 AND tax_year = ?2";
const std::string kListSql = std::string(kTableColumns) + " ORDER BY state_code, tax_year DESC";
// Descending year with LIMIT 1 picks the newest active table: with 2023 and 2024 active and 2025
// inactive, the 2024 row is returned.
const std::string kActiveSql =
    std::string(kTableColumns) + " WHERE state_code = ?1 AND is_active = 1 ORDER BY tax_year DESC LIMIT 1";

// ?1 to ?14 must mean the same here as in kUpdateSql, since bind_table_columns fills both. From
// ?15 on the two differ: here ?15 and ?16 are the additional allowance value and the exempt income
// threshold.
constexpr std::string_view kInsertSql =
    "INSERT INTO state_tax_tables (state_code, tax_year, tax_type, flat_rate, standard_deduction_single, "
    "standard_deduction_married, standard_deduction_married_separately, standard_deduction_head_of_household, "
    "allowance_value, additional_exemption, minimum_withholding_threshold, supplemental_rate, notes, is_active, "
    "additional_allowance_value, exempt_income_threshold) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
    "?13, ?14, ?15, ?16)";

// ?15 is the row id in the WHERE clause, which pushes the two trailing amounts to ?16 and ?17, one
// higher than in the insert.
constexpr std::string_view kUpdateSql =
    "UPDATE state_tax_tables SET state_code = ?1, tax_year = ?2, tax_type = ?3, flat_rate = ?4, "
    "standard_deduction_single = ?5, standard_deduction_married = ?6, standard_deduction_married_separately = ?7, "
    "standard_deduction_head_of_household = ?8, allowance_value = ?9, additional_exemption = ?10, "
    "minimum_withholding_threshold = ?11, supplemental_rate = ?12, notes = ?13, is_active = ?14, "
    "additional_allowance_value = ?16, exempt_income_threshold = ?17, updated_at = datetime('now') WHERE id = ?15";

// Positions 0 to 6 are read in this order by read_state_tax_bracket_row; both bracket queries
// below share the list.
constexpr std::string_view kBracketColumns =
    "SELECT id, state_tax_table_id, filing_status, threshold, rate, base_tax, bracket_order FROM state_tax_brackets";

const std::string kBracketsSql = std::string(kBracketColumns) +
                                 " WHERE state_tax_table_id = ?1 ORDER BY filing_status, bracket_order";
const std::string kBracketsByStatusSql = std::string(kBracketColumns) +
                                         " WHERE state_tax_table_id = ?1 AND filing_status = ?2 ORDER BY bracket_order";

// The 19 columns of kTableColumns, in select order.
DbResult<models::StateTaxTable> read_state_tax_table_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::StateTaxTable t;
    t.id = r.integer(0);
    t.state_code = r.text(1);
    t.tax_year = r.int32(2);
    // A stored kind that is not recognized does not fail the row; it loads as flat rate.
    t.tax_type = parse_state_tax_type(r.text(3));
    t.flat_rate = r.opt_real(4);
    t.standard_deduction_single = r.real(5);
    t.standard_deduction_married = r.real(6);
    t.standard_deduction_married_separately = r.real(7);
    t.standard_deduction_head_of_household = r.real(8);
    t.allowance_value = r.real(9);
    t.additional_exemption = r.real(10);
    t.minimum_withholding_threshold = r.real(11);
    t.supplemental_rate = r.opt_real(12);
    t.notes = r.opt_text(13);
    t.is_active = r.nonzero_flag(14);
    t.created_at = r.opt_text(15);
    t.updated_at = r.opt_text(16);
    t.additional_allowance_value = r.real(17);
    t.exempt_income_threshold = r.real(18);
    // The reads above are not checked one by one; a column that failed to convert surfaces here,
    // in place of the record.
    return r.finish(std::move(t));
}

DbResult<models::StateTaxBracket> read_state_tax_bracket_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::StateTaxBracket b;
    b.id = r.integer(0);
    b.state_tax_table_id = r.integer(1);
    b.filing_status = r.text(2);
    b.threshold = r.real(3);
    b.rate = r.real(4);
    b.base_tax = r.real(5);
    b.bracket_order = r.int32(6);
    return r.finish(std::move(b));
}

// Binds ?1..?14 of the insert and the update (the state code already checked).
DbResult<void> bind_table_columns(db::Stmt& st, const std::string& code, const models::StateTaxTable& t) {
    // Argument order is the parameter numbering, so a new shared column must take the same place
    // in both SQL texts. The code comes in separately because the record still holds the caller's
    // spelling, such as " tx ", while the checked "TX" is what gets stored.
    return st.bind_all(code, std::int64_t{t.tax_year}, std::string_view(models::state_tax_type_text(t.tax_type)),
                       t.flat_rate, t.standard_deduction_single, t.standard_deduction_married,
                       t.standard_deduction_married_separately, t.standard_deduction_head_of_household,
                       t.allowance_value, t.additional_exemption, t.minimum_withholding_threshold,
                       t.supplemental_rate, t.notes, std::int64_t{t.is_active ? 1 : 0});
}

}  // namespace

// "flat_rate" has no branch of its own because it is also the fallback. The comparison covers the
// whole text: "Bracketed" matches, "bracketed " with a trailing blank ends as flat rate.
models::StateTaxType parse_state_tax_type(std::string_view text) {
    const std::string lower = util::ascii_lower(text);
    if (lower == "no_tax") return models::StateTaxType::NoTax;
    if (lower == "bracketed") return models::StateTaxType::Bracketed;
    if (lower == "federal_percentage") return models::StateTaxType::FederalPercentage;
    return models::StateTaxType::FlatRate;
}

namespace {

// A state holds one table per tax year: a second one for the same pair is the
// user's slip, said in words, not the database's constraint text.
AppError table_write_refusal(const DbError& e, std::string_view code, std::int32_t year) {
    // Just the unique refusal that names the state_code column is reworded, for example "There is
    // already a TX tax table for 2024."; every other failed write keeps the general wording of
    // write_refusal.
    if (db::unique_refusal_of(e, "state_tax_tables.state_code"))
        return AppError::validation("There is already a " + std::string(code) + " tax table for " +
                                    std::to_string(year) + ". Open that table and change it instead.");
    return db::write_refusal(e);
}

}  // namespace

Result<std::int64_t> insert_state_tax_table(db::Database& db, const models::StateTaxTable& table) {
    // Checked before the lock, so a refused code never reaches the database.
    auto code = checked_state_code(table.state_code);
    if (!code) return fail(code.error());
    auto guard = db::lock_connection(db);
    auto st = guard->prepare(kInsertSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = bind_table_columns(*st, *code, table); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto b = st->bind(15, table.additional_allowance_value); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto b = st->bind(16, table.exempt_income_threshold); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto run = st->run(); !run) return fail(table_write_refusal(run.error(), *code, table.tax_year));
    // The id belongs to the connection's latest insert, so it has to be read while the guard is
    // still held; otherwise another insert could come in between.
    return guard->last_insert_rowid();
}

Status store_state_tax_table(db::Database& db, const models::StateTaxTable& table) {
    auto code = checked_state_code(table.state_code);
    if (!code) return fail(code.error());
    auto guard = db::lock_connection(db);
    auto st = guard->prepare(kUpdateSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = bind_table_columns(*st, *code, table); !b) return fail(AppError::from_sqlite(b.error()));
    // Without an id the condition compares with NULL, which matches no row. The number of changed
    // rows is not looked at, hence success in that case too.
    if (auto b = st->bind(15, table.id); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto b = st->bind(16, table.additional_allowance_value); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto b = st->bind(17, table.exempt_income_threshold); !b) return fail(AppError::from_sqlite(b.error()));
    // An update can hit the unique refusal as well, when it moves a table to a state and year that
    // another row already holds.
    if (auto run = st->run(); !run) return fail(table_write_refusal(run.error(), *code, table.tax_year));
    return {};
}

Status remove_state_tax_table(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return db::delete_row(guard.conn(), "state_tax_tables", id, "State tax table");
}

Result<std::int64_t> upsert_state_tax_table(db::Database& db, const models::StateTaxTable& table) {
    auto code = checked_state_code(table.state_code);
    if (!code) return fail(code.error());
    // Held from the lookup to the write, so no other user of this lock can add or remove the row
    // in between; the calls below take it again, which works because it is re-entrant.
    auto guard = db::lock_connection(db);
    auto stored = load_state_tax_table(db, *code, table.tax_year);
    if (!stored) return fail(stored.error());
    // Two layers: the Result above tells whether the query failed, the optional inside whether a
    // row exists. The insert checks the code again, so it can be given the record as it came.
    if (!*stored) return insert_state_tax_table(db, table);
    models::StateTaxTable copy = table;
    // The stored id wins over the record's own: if TX 2024 is row 7 and the record says 99, row 7
    // is rewritten and 7 returned.
    copy.id = (*stored)->id;
    if (auto s = store_state_tax_table(db, copy); !s) return fail(s.error());
    return *copy.id;
}

Result<std::optional<models::StateTaxTable>> load_state_tax_table(db::Database& db, std::string_view state_code,
                                                                  std::int32_t tax_year) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_optional(kLoadSql, read_state_tax_table_row, normalized_state_code(state_code),
                                              std::int64_t{tax_year}));
}

Result<std::vector<models::StateTaxTable>> list_state_tax_tables(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(kListSql, read_state_tax_table_row));
}

Result<std::optional<models::StateTaxTable>> find_active_state_tax_table(db::Database& db,
                                                                         std::string_view state_code) {
    auto guard = db::lock_connection(db);
    // An invalid code is not an error here; it matches no row and gives none.
    return rows::mapped(guard->query_optional(kActiveSql, read_state_tax_table_row, normalized_state_code(state_code)));
}

Status replace_state_tax_brackets(db::Database& db, std::int64_t table_id,
                                  const std::vector<models::StateTaxBracket>& brackets) {
    auto guard = db::lock_connection(db);
    // The old brackets go first, so an empty list simply clears the table's brackets.
    if (auto d = guard->execute("DELETE FROM state_tax_brackets WHERE state_tax_table_id = ?1", table_id); !d)
        return fail(AppError::from_sqlite(d.error()));
    for (const models::StateTaxBracket& b : brackets) {
        auto ins = guard->execute(
            "INSERT INTO state_tax_brackets (state_tax_table_id, filing_status, threshold, rate, base_tax, "
            "bracket_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            table_id, b.filing_status, b.threshold, b.rate, b.base_tax, std::int64_t{b.bracket_order});
        // bracket_order is stored as each record gives it, not taken from the list position, so
        // the caller must number the brackets to get the order the queries sort by. Returning here
        // leaves the delete and the earlier inserts in effect unless the caller rolls back.
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
    }
    return {};
}

Result<std::vector<models::StateTaxBracket>> list_state_tax_brackets(db::Database& db, std::int64_t table_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(kBracketsSql, read_state_tax_bracket_row, table_id));
}

Result<std::vector<models::StateTaxBracket>> list_state_tax_brackets_by_status(db::Database& db, std::int64_t table_id,
                                                                               std::string_view filing_status) {
    // The status is neither trimmed nor re-cased, unlike state codes, so it must be spelled as it
    // was stored.
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(kBracketsByStatusSql, read_state_tax_bracket_row, table_id,
                                         std::string(filing_status)));
}

Result<std::vector<std::string>> list_states_with_tax_tables(db::Database& db) {
    auto guard = db::lock_connection(db);
    // DISTINCT folds a state's several years into one entry; inactive tables count as well.
    return rows::mapped(guard->query_all("SELECT DISTINCT state_code FROM state_tax_tables ORDER BY state_code",
                                         [](db::Stmt& st) { return rows::read_text(st, 0); }));
}

Result<std::vector<std::int32_t>> list_tax_years_for_state(db::Database& db, std::string_view state_code) {
    auto guard = db::lock_connection(db);
    // The reader takes column 0 as a 32-bit year. A state without tables gives an empty list, not
    // an error.
    return rows::mapped(guard->query_all(
        "SELECT DISTINCT tax_year FROM state_tax_tables WHERE state_code = ?1 ORDER BY tax_year DESC",
        [](db::Stmt& st) { return rows::read_int32(st, 0); }, normalized_state_code(state_code)));
}

}  // namespace qv::repo
