#include "services/import/iif_reader.hpp"

#include "util/text_case.hpp"
#include "util/text_lines.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// How the file's fields are separated: tabs, as the format is written, or
// commas, as some programs write it.
enum class IifSeparator { Tab, Comma };

// A header line: its first field, quoted or not, starts with "!".
bool iif_header_line(std::string_view line) {
    line = util::trim_unicode_space(line);
    if (line.starts_with('"')) line.remove_prefix(1);
    return line.starts_with('!');
}

// The separator of the whole file, from its header lines: the first header
// line holding a tab or a comma decides (a tab where it holds both); tabs
// when none does.
IifSeparator iif_file_separator(std::string_view text) {
    util::TextLines lines(text);
    while (const auto next = lines.next()) {
        if (!iif_header_line(*next)) continue;
        if (next->find('\t') != std::string_view::npos) return IifSeparator::Tab;
        if (next->find(',') != std::string_view::npos) return IifSeparator::Comma;
    }
    return IifSeparator::Tab;
}

// The fields of a comma-separated line: a field that starts with a double
// quote runs to the quote that ends it ("" inside is one quote), commas
// inside it included; other fields run to the next comma.
std::vector<std::string> iif_comma_fields(std::string_view line) {
    while (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string> out;
    std::size_t i = 0;
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (; i < line.size(); ++i) {
                if (line[i] != '"') {
                    field += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // Text after the closing quote and before the comma stays with the field.
            const std::size_t comma = line.find(',', i);
            field += line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
            i = comma;
        } else {
            const std::size_t comma = line.find(',', i);
            field = line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
            i = comma;
        }
        out.push_back(std::move(field));
        if (i == std::string_view::npos) break;
        ++i;
    }
    return out;
}

std::vector<std::string> iif_reader_split(std::string_view line, IifSeparator separator) {
    if (separator == IifSeparator::Comma) return iif_comma_fields(line);
    std::vector<std::string> out;
    std::optional<std::string_view> rest = line;
    while (auto f = unquote_iif_field(rest)) out.push_back(std::move(*f));
    return out;
}

// The record type as written: the first field trimmed, without the empty
// fields some programs run on with ("ENDTRNS,,,,,," in a tab file).
std::string_view iif_record_type(const std::vector<std::string>& fields) {
    std::string_view type = fields.empty() ? std::string_view() : util::trim_unicode_space(fields[0]);
    const std::size_t end = type.find_last_not_of(',');
    if (end != std::string_view::npos && end + 1 < type.size() &&
        type.substr(0, end + 1).find(',') == std::string_view::npos)
        type = util::trim_unicode_space(type.substr(0, end + 1));
    return type;
}

bool iif_fields_blank(const std::vector<std::string>& fields) {
    for (const std::string& f : fields)
        if (!util::trim_unicode_space(f).empty()) return false;
    return true;
}

constexpr std::string_view kIifReaderNotIif =
    "This doesn't look like an IIF file: it has no header lines (lines starting with \"!\"). Export it from your "
    "other program as \"IIF\" or \"QuickBooks (IIF)\".";

}  // namespace

IifRead parse_iif_file(std::string_view text) {
    IifRead out;
    IifFile& file = out.file;
    // Byte-order marks (U+FEFF as UTF-8), any number of them.
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    const IifSeparator separator = iif_file_separator(text);
    std::unordered_map<std::string, std::vector<std::string>> headers;
    bool any_header = false;
    std::optional<IifTransactionBlock> open;
    // Lines end at LF, CR LF or a lone CR, in any mix (util/text_lines.hpp).
    util::TextLines lines(text);
    while (const auto next = lines.next()) {
        const std::string_view line = *next;
        const std::uint64_t number = lines.line_number();
        if (util::trim_unicode_space(line).empty()) continue;

        // Cut untrimmed: a line that starts with an empty field keeps its columns.
        std::vector<std::string> fields = iif_reader_split(line, separator);
        // A line of empty fields only (",,,,") is a blank line.
        if (iif_fields_blank(fields)) continue;
        const std::string_view first_trimmed = iif_record_type(fields);
        const std::string type = util::to_upper_utf8(first_trimmed);

        if (type.starts_with('!')) {
            std::vector<std::string> columns;
            for (std::size_t k = 1; k < fields.size(); ++k)
                columns.push_back(util::to_upper_utf8(util::trim_unicode_space(fields[k])));
            if (type == "!TRNS") file.transaction_header = true;
            headers[type.substr(1)] = std::move(columns);
            any_header = true;
            continue;
        }
        if (type == "ENDTRNS") {
            if (open) {
                file.transactions.push_back(std::move(*open));
                open.reset();
            }
            continue;
        }
        if (!any_header) {
            out.refusal = std::string(kIifReaderNotIif);
            out.file = {};
            return out;
        }
        const auto h = headers.find(type);
        if (h == headers.end()) {
            file.warnings.push_back("Line " + std::to_string(number) + ": \"" + std::string(first_trimmed) +
                                    "\" has no header line, so it was ignored.");
            continue;
        }
        IifLine row{{}, number};
        for (std::size_t k = 0; k < h->second.size() && k + 1 < fields.size(); ++k)
            row.row[h->second[k]] = fields[k + 1];

        if (type == "TRNS") {
            if (open) file.transactions.push_back(std::move(*open));
            open = IifTransactionBlock{std::move(row), {}};
        } else if (type == "SPL") {
            if (open) open->splits.push_back(std::move(row));
            else file.warnings.push_back("Line " + std::to_string(number) +
                                         ": a split line outside any transaction was ignored.");
        } else {
            file.lists[type].push_back(std::move(row));
        }
    }
    if (open) file.transactions.push_back(std::move(*open));
    if (file.transaction_header && file.transactions.empty())
        file.warnings.emplace_back(
            "The file has a transaction header line (!TRNS) but no transaction was read from it: no TRNS line "
            "follows that header. Export the transactions again from your other program.");
    if (!any_header) {
        out.refusal = "The file is empty.";
        out.file = {};
    }
    return out;
}

}  // namespace qv::imports
