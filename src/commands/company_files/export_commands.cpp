// Spreadsheet and text files, the export screen's tables, CSV of one table
// and the whole-company JSON export. None of them changes the database.
#include <optional>
#include <string>
#include <vector>

#include "commands/company_files/register.hpp"
#include "commands/documents/pdf_replies.hpp"
#include "json/raw_json.hpp"
#include "lib/command_binding.hpp"
#include "models/company_files/maintenance_records.hpp"
#include "services/company_files/data_export.hpp"
#include "services/company_files/ods.hpp"
#include "services/company_files/table_export.hpp"
#include "services/documents/report_pdf.hpp"

namespace qv::commands::company_files_detail {

namespace {

using Failable = std::expected<void, std::string>;

// The rows come from the caller and no database is involved, so the file holds what was sent, not
// a fresh query.
Failable write_ods_file(lib::Arg<"path", std::string> path, lib::Arg<"sheetName", std::string> sheet,
                        lib::Arg<"rows", std::vector<models::OdsRow>> rows) {
    return company_files::write_ods_file(*path, *sheet, *rows);
}

// The rows a report screen shows, as its PDF (documents/report_pdf.hpp),
// written to `path` as a whole; Print and Export PDF both write it here.
DocReply write_report_pdf(lib::Arg<"path", std::string> path, lib::Arg<"title", std::string> title,
                          lib::Arg<"subtitle", std::string> subtitle,
                          lib::Arg<"country", std::optional<std::string>> country,
                          lib::Arg<"rows", std::vector<models::OdsRow>> rows) {
    // The builder is passed as a function, so building and saving are both handled inside
    // save_built_pdf. It captures the arguments by reference and may therefore run just while this
    // call is active; it must not be stored or run later.
    return save_built_pdf([&] { return documents::build_report_pdf(*title, *subtitle, *country, *rows); }, *path);
}

Failable write_text_file(lib::Arg<"path", std::string> path, lib::Arg<"content", std::string> content) {
    return company_files::write_text_file(*path, *content);
}

// Replies a bare list with no error channel, whereas get_exportable_tables can answer with a
// sentence instead of its list.
std::vector<models::TableSummary> get_export_summary(db::Database& db) { return company_files::export_summary(db); }

std::expected<std::vector<models::TableSummary>, std::string> get_exportable_tables(db::Database& db) {
    return company_files::exportable_tables(db);
}

// The file form of the CSV export: the service receives the target path as well as the table name.
// export_table_csv takes no path and gives its text in the reply.
std::expected<std::string, std::string> save_csv_export(db::Database& db, lib::Arg<"tableName", std::string> table,
                                                        lib::Arg<"filePath", std::string> path) {
    return company_files::save_csv_export(db, *table, *path);
}

std::expected<std::string, std::string> export_table_csv(db::Database& db,
                                                         lib::Arg<"tableName", std::string> table) {
    return company_files::export_table_csv(db, *table);
}

// Takes a path for the whole-company JSON, as save_csv_export does for one table; export_data_json
// replies with the document itself.
std::expected<std::string, std::string> save_json_export(db::Database& db, lib::Arg<"filePath", std::string> path) {
    return company_files::save_json_export(db, *path);
}

std::expected<json::RawJson, std::string> export_data_json(db::Database& db) {
    auto doc = company_files::build_data_export(db, false, dates::now_instant());
    // The error is rewrapped because the service's result holds text and this command's holds
    // RawJson, so the result cannot be returned directly.
    if (!doc) return std::unexpected(doc.error());
    // The text is already JSON. RawJson puts it into the reply as it stands, where a plain string
    // would be quoted and escaped; moving it avoids a second copy of a whole company's data.
    return json::RawJson{std::move(*doc)};
}

}  // namespace

// write_report_pdf replies a DocReply while its neighbours use std::expected; add_command binds
// each handler by its own signature, so the types may differ.
void register_export_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "write_ods_file", &write_ods_file);
    lib::add_command(r, "write_text_file", &write_text_file);
    lib::add_command(r, "write_report_pdf", &write_report_pdf);
    lib::add_command(r, "get_export_summary", &get_export_summary);
    lib::add_command(r, "get_exportable_tables", &get_exportable_tables);
    lib::add_command(r, "save_csv_export", &save_csv_export);
    lib::add_command(r, "export_table_csv", &export_table_csv);
    lib::add_command(r, "save_json_export", &save_json_export);
    lib::add_command(r, "export_data_json", &export_data_json);
}

}  // namespace qv::commands::company_files_detail
