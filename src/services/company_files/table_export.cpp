/*
 * Turns a database table into CSV text, counts rows for the table lists, and saves the CSV to a
 * file. A save checks the path, then looks the name up among the database's tables, and only then
 * does the CSV writer apply its own allowed-export check and read. The connection lock is taken
 * anew for each count, so a list of counts is not one snapshot: rows can change between two of
 * them.
 */
#include "services/company_files/table_export.hpp"

#include <array>
#include <cmath>

#include "db/connection.hpp"
#include "db/export_tables.hpp"
#include "services/company_files/ods.hpp"
#include "util/utf8.hpp"

namespace qv::company_files {

namespace {

constexpr std::array<std::string_view, 12> kSummaryTables = {
    "customers", "invoices", "estimates", "vendors", "bills", "products",
    "services", "projects", "employees", "accounts", "journal_entries", "recurring_invoices"};

// The repaired text lives in a string declared outside the branch because the view points into it
// until the end. Quotes inside a quoted field are doubled: a "b", c becomes "a ""b"", c".
void append_csv_text(std::string& out, std::string_view raw) {
    std::string lossy;
    std::string_view text = raw;
    if (util::utf8_error(raw)) {
        lossy = util::utf8_lossy(raw);
        text = lossy;
    }
    if (text.find_first_of(",\"\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::expected<std::vector<std::string>, std::string> locked_user_tables(db::Database& db) {
    auto g = db::lock_connection(db);
    return db::list_user_tables(g.conn());
}

}  // namespace

bool is_withheld_export_column(std::string_view table, std::string_view column) {
    return table == "employees" &&
           (column == "ssn_encrypted" || column == "bank_routing_number" || column == "bank_account_number");
}

// Only the part after the last slash counts: "/v1.2/books" has its dot in a folder name and
// becomes "/v1.2/books.csv". Searching from index 1 keeps a leading dot from passing as an
// extension, so ".books" becomes ".books.csv".
std::string with_default_extension(std::string_view path, std::string_view extension) {
    const auto slash = path.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string out(path);
    if (last.size() > 1 && last.find('.', 1) != std::string_view::npos) return out;
    out += '.';
    out += extension;
    return out;
}

std::expected<std::string, std::string> table_to_csv(db::Database& db, std::string_view table) {
    if (auto allowed = db::check_export_allowed(table); !allowed) return std::unexpected(allowed.error());
    auto g = db::lock_connection(db);
    // A table name can't be bound as a parameter, so it is joined into the SQL; the allowed-export
    // check must stay ahead of this line.
    auto st = g->prepare("SELECT * FROM " + std::string(table));
    if (!st) return std::unexpected(st.error().message);
    const int columns = st->column_count();
    // Decided once per column while the header is written, then looked up by index for each row.
    std::vector<bool> withheld(static_cast<std::size_t>(columns));
    std::string out;
    for (int c = 0; c < columns; ++c) {
        if (c > 0) out += ',';
        out.append(st->column_name(c));
        withheld[static_cast<std::size_t>(c)] = is_withheld_export_column(table, st->column_name(c));
    }
    out += '\n';
    for (;;) {
        auto row = st->step();
        // A failure part-way drops the rows gathered so far, so a caller never gets a cut-off
        // table as a success.
        if (!row) return std::unexpected(row.error().message);
        if (!*row) break;
        for (int c = 0; c < columns; ++c) {
            if (c > 0) out += ',';
            // Skipped only after the comma is written, so later fields stay under their headers:
            // 7, a withheld value and x give "7,,x", the same as for NULL.
            if (withheld[static_cast<std::size_t>(c)]) continue;
            switch (st->column_type(c)) {
                case db::ColumnType::Null: break;
                case db::ColumnType::Integer: out += std::to_string(st->get_int64(c)); break;
                case db::ColumnType::Float: {
                    const double d = st->get_double(c);
                    if (std::isfinite(d)) out += plain_shortest_decimal(d);
                    break;
                }
                case db::ColumnType::Text: append_csv_text(out, st->text_view(c)); break;
                case db::ColumnType::Blob: out += "[BLOB]"; break;
            }
        }
        out += '\n';
    }
    return out;
}

std::expected<std::int64_t, std::string> count_table_rows(db::Database& db, std::string_view table) {
    if (auto allowed = db::check_export_allowed(table); !allowed) return std::unexpected(allowed.error());
    auto g = db::lock_connection(db);
    auto n = g->query_row("SELECT COUNT(*) FROM " + std::string(table), [](db::Stmt& st) { return st.get_int64(0); });
    if (!n) return std::unexpected(n.error().message);
    return *n;
}

std::vector<models::TableSummary> export_summary(db::Database& db) {
    std::vector<models::TableSummary> out;
    // A count that fails shows as 0, so here 0 does not prove that a table is empty.
    for (std::string_view t : kSummaryTables) out.push_back({std::string(t), count_table_rows(db, t).value_or(0)});
    return out;
}

std::expected<std::vector<models::TableSummary>, std::string> exportable_tables(db::Database& db) {
    std::expected<std::vector<std::string>, std::string> names;
    {
        auto g = db::lock_connection(db);
        names = db::list_exportable_tables(g.conn());
    }
    if (!names) return std::unexpected(names.error());
    std::vector<models::TableSummary> out;
    out.reserve(names->size());
    for (const auto& t : *names) out.push_back({t, count_table_rows(db, t).value_or(0)});
    return out;
}

std::expected<std::string, std::string> export_table_csv(db::Database& db, std::string_view table) {
    auto names = locked_user_tables(db);
    if (!names) return std::unexpected(names.error());
    bool listed = false;
    for (const auto& n : *names) listed = listed || n == table;
    if (!listed) return std::unexpected("Invalid table name: " + std::string(table));
    return table_to_csv(db, table);
}

// The whole CSV is built before the target is replaced, so a refused table or failed read leaves
// an existing file as it was. The write uses the path's own bytes; the answer is a UTF-8 form that
// can differ from them.
std::expected<std::string, std::string> save_csv_export(db::Database& db, std::string_view table,
                                                        std::string_view file_path) {
    if (auto chosen = check_save_path(file_path); !chosen) return std::unexpected(chosen.error());
    auto csv = export_table_csv(db, table);
    if (!csv) return std::unexpected(csv.error());
    const std::string path = with_default_extension(file_path, "csv");
    if (auto w = replace_file_whole(path, *csv, "Couldn't save " + path + ": "); !w) return std::unexpected(w.error());
    return util::utf8_lossy(path);
}

}  // namespace qv::company_files
