// The six state tax-table file commands (synchronous). The three readers and
// the template touch no company data; only a state or year the lookups would
// refuse (services/payroll_tax/state_tables.hpp), an unknown file name or
// content that is not Base64 rejects a read, every other problem is in the
// reply.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/payroll_tax/register.hpp"
#include "util/text.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll_tax/tax_table_file.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "services/payroll_tax/state_tables.hpp"
#include "services/payroll_tax/state_tax_import.hpp"
#include "services/payroll_tax/tax_file_readers.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

using models::ParsedTaxTableFile;

// Answered both for a name too short to have an extension and for an unknown extension. The
// formats listed must be kept in step with the tests in parse_state_tax_file.
constexpr const char* kUnsupportedFile = "Unsupported file format. Please use CSV, XLSX, XLS, ODS, or PDF.";

using StateCode = lib::Arg<"stateCode", std::string>;
using TaxYear = lib::Arg<"taxYear", std::int32_t>;

// The state and year the file is read for, checked as every state-table
// lookup checks them: the code trimmed and upper-cased.
Result<std::string> file_state(const StateCode& code, const TaxYear& year) {
    // From here on the normalized code is used, so " ca " sent by the caller is returned as "CA".
    auto state = payroll_tax::state_table_state(*code);
    if (!state) return state;
    // Only the verdict is used. The callers go on with the year as sent, but with the state
    // returned from here and not the raw code.
    if (auto y = payroll_tax::state_table_year(*year); !y) return fail(y.error());
    return state;
}

// Picks a reader by the file name's extension, not by looking at the content. The error type is
// plain text, so an application error has to be formatted into a string before it can be returned.
std::expected<ParsedTaxTableFile, std::string> parse_state_tax_file(lib::Arg<"content", std::string> content,
                                                                   lib::Arg<"filename", std::string> filename,
                                                                   StateCode code, TaxYear year) {
    // Checked before the file name, so a request with both a bad year and an unknown extension is
    // answered with the year's error.
    auto state = file_state(code, year);
    if (!state) return std::unexpected(format_app_error(state.error()));
    // Lower-cased once so that "RATES.CSV" and "rates.csv" are treated alike by the tests below.
    const std::string name = util::ascii_lower(*filename);
    // The shortest accepted extensions have four characters with the dot, so a shorter name cannot
    // match: "csv" stops here, while ".csv" goes on.
    if (name.size() < 4) return std::unexpected(std::string(kUnsupportedFile));
    // CSV content is sent as text and must return before the Base64 step, which would refuse or
    // garble it.
    if (name.ends_with(".csv")) return payroll_tax::read_tax_table_csv(*content, *state, *year);
    // Both ".xlsx" and ".xls" are needed, because a name ending in ".xlsx" does not end in ".xls".
    const bool workbook = name.ends_with(".xlsx") || name.ends_with(".xls") || name.ends_with(".ods");
    const bool pdf = name.ends_with(".pdf");
    if (!workbook && !pdf) return std::unexpected(std::string(kUnsupportedFile));
    // Workbooks and PDFs are binary and arrive as Base64 in the same text argument. The result
    // must be tested through its ok flag before the bytes are used.
    payroll_tax::DecodedBytes decoded = payroll_tax::decode_base64_text(*content);
    if (!decoded.ok) return std::unexpected("Invalid file data: " + decoded.error);
    if (workbook) return payroll_tax::read_tax_table_workbook(decoded.bytes, *state, *year);
    return payroll_tax::read_tax_table_pdf(decoded.bytes, *state, *year);
}

// Takes raw bytes, with no file name and no Base64 step, so the caller has already chosen the
// workbook reader by choosing this command. Errors stay as application errors and are not turned
// into text.
Result<ParsedTaxTableFile> parse_state_tax_excel_bytes(lib::Arg<"bytes", std::vector<std::uint8_t>> bytes,
                                                       StateCode code, TaxYear year) {
    auto state = file_state(code, year);
    if (!state) return fail(state.error());
    return payroll_tax::read_tax_table_workbook(*bytes, *state, *year);
}

// The PDF counterpart of the command above, with the same order: state and year first, then the
// reader.
Result<ParsedTaxTableFile> parse_state_tax_pdf_bytes(lib::Arg<"bytes", std::vector<std::uint8_t>> bytes,
                                                     StateCode code, TaxYear year) {
    auto state = file_state(code, year);
    if (!state) return fail(state.error());
    return payroll_tax::read_tax_table_pdf(*bytes, *state, *year);
}

// The saving half of a two-step import: the parse commands store nothing, and the caller sends the
// parsed table back here. What is saved is therefore what this call receives, which may differ
// from what a parse returned.
Result<models::StateTaxImportResult> import_state_tax_table(db::Database& db,
                                                            lib::Arg<"parsed", ParsedTaxTableFile> parsed) {
    return payroll_tax::save_imported_state_tax_table(db, *parsed);
}

// The type text is first turned into the tax type the service expects. The reply is a bare string,
// so this command has no way to report an error.
std::string get_tax_table_template(lib::Arg<"taxType", std::string> type) {
    return std::string(payroll_tax::tax_table_template_text(repo::parse_state_tax_type(*type)));
}

Result<std::vector<std::string>> import_default_state_tables(db::Database& db) {
    return payroll_tax::install_default_state_tables(db);
}

}  // namespace

// Commands with and without a database parameter are registered alike; the difference lies only in
// the handlers' signatures.
void register_tax_table_file_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "parse_state_tax_file", &parse_state_tax_file);
    lib::add_command(r, "parse_state_tax_excel_bytes", &parse_state_tax_excel_bytes);
    lib::add_command(r, "parse_state_tax_pdf_bytes", &parse_state_tax_pdf_bytes);
    lib::add_command(r, "import_state_tax_table", &import_state_tax_table);
    lib::add_command(r, "get_tax_table_template", &get_tax_table_template);
    lib::add_command(r, "import_default_state_tables", &import_default_state_tables);
}

}  // namespace qv::commands::payroll_tax_detail
