/*
 * Writes the company's allowed tables as one JSON text in memory, and can save that text to a
 * file. build_data_export lists the table names under one hold of the connection lock, then takes
 * the lock again to read the rows, so a name is looked up once more before its table is read.
 * Cells are converted by the type SQLite stored, and withheld columns are blanked.
 * save_json_export checks the path first, builds the indented text and only then replaces the
 * file, so a failed build never gets that far.
 */
#include "services/company_files/data_export.hpp"

#include <cmath>
#include <vector>

#include "db/connection.hpp"
#include "db/export_tables.hpp"
#include "json/writer.hpp"
#include "util/version.hpp"
#include "services/company_files/ods.hpp"
#include "services/company_files/table_export.hpp"
#include "util/base64.hpp"
#include "util/utf8.hpp"

namespace qv::company_files {

namespace {

// One table's rows as an array of objects.
std::expected<void, std::string> write_table_rows(db::Connection& conn, const std::string& table, json::Writer& w) {
    auto st = conn.prepare("SELECT * FROM " + table);
    if (!st) return std::unexpected(st.error().message);
    const int columns = st->column_count();
    std::vector<std::string> keys(static_cast<std::size_t>(columns));
    std::vector<bool> withheld(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        // Names are quoted and withheld columns looked up once per table: 5 columns and 1000 rows
        // take 5 quotings, not 5000.
        json::append_quoted(keys[static_cast<std::size_t>(c)], util::utf8_lossy(st->column_name(c)));
        withheld[static_cast<std::size_t>(c)] = is_withheld_export_column(table, st->column_name(c));
    }
    w.begin_array();
    for (;;) {
        auto row = st->step();
        if (!row) return std::unexpected(row.error().message);
        if (!*row) break;
        w.begin_object();
        for (int c = 0; c < columns; ++c) {
            const auto k = static_cast<std::size_t>(c);
            w.quoted_key(keys[k]);
            // The key stays and its value becomes null, so every row keeps the same members; the
            // stored value is not read.
            if (withheld[k]) {
                w.null();
                continue;
            }
            // SQLite types each value, not the column, so the type is asked anew in each row.
            switch (st->column_type(c)) {
                case db::ColumnType::Null: w.null(); break;
                case db::ColumnType::Integer: w.i64(st->get_int64(c)); break;
                case db::ColumnType::Float: {
                    const double d = st->get_double(c);
                    // JSON has no way to write infinity or NaN.
                    if (std::isfinite(d)) w.f64(d);
                    else w.null();
                    break;
                }
                case db::ColumnType::Text: {
                    const std::string_view t = st->text_view(c);
                    // A repaired copy of the text is made only when it is not valid UTF-8.
                    if (util::utf8_error(t)) w.string(util::utf8_lossy(t));
                    else w.string(t);
                    break;
                }
                case db::ColumnType::Blob: {
                    // JSON has no binary type; the bytes 01 02 become "AQI=".
                    const auto bytes = st->get_blob(c);
                    w.string(util::base64_encode(bytes));
                    break;
                }
            }
        }
        w.end_object();
    }
    w.end_array();
    return {};
}

}  // namespace

std::string export_timestamp(dates::Instant t) { return dates::rfc3339_at_offset(t, 0); }

std::expected<std::string, std::string> build_data_export(db::Database& db, bool indented, dates::Instant now) {
    std::expected<std::vector<std::string>, std::string> names;
    {
        auto g = db::lock_connection(db);
        names = db::list_user_tables(g.conn());
    }
    if (!names) return std::unexpected(names.error());

    std::string out;
    json::Writer w(out, indented);
    w.begin_object();
    w.key("version");
    w.string(kDataExportVersion);
    w.key("app_version");
    w.string(util::kAppVersion);
    w.key("exported_at");
    w.string(export_timestamp(now));
    // Held until the return, so others that take this lock wait until the last table is read.
    auto g = db::lock_connection(db);
    for (const auto& name : *names) {
        if (!db::is_export_allowed(name)) continue;
        w.key(name);
        auto exists = g->query_row("SELECT COUNT(*) > 0 FROM sqlite_master WHERE type='table' AND name=?",
                                   [](db::Stmt& st) { return st.get_int64(0) != 0; }, name);
        if (!exists || !*exists) {
            w.begin_array();
            w.end_array();
            continue;
        }
        // The partly written text is dropped on failure, never returned.
        if (auto r = write_table_rows(g.conn(), name, w); !r) return std::unexpected(r.error());
    }
    w.end_object();
    return out;
}

std::expected<std::string, std::string> save_json_export(db::Database& db, std::string_view file_path) {
    if (auto chosen = check_save_path(file_path); !chosen) return std::unexpected(chosen.error());
    auto doc = build_data_export(db, true, dates::now_instant());
    if (!doc) return std::unexpected(doc.error());
    const std::string path = with_default_extension(file_path, "json");
    if (auto w = replace_file_whole(path, *doc, "Couldn't save " + path + ": "); !w) return std::unexpected(w.error());
    return util::utf8_lossy(path);
}

}  // namespace qv::company_files
