#include "services/import/iif_reader.hpp"

#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

std::vector<std::string> iif_reader_split(std::string_view line) {
    std::vector<std::string> out;
    std::optional<std::string_view> rest = line;
    while (auto f = unquote_iif_field(rest)) out.push_back(std::move(*f));
    return out;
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

    std::unordered_map<std::string, std::vector<std::string>> headers;
    bool any_header = false;
    std::optional<IifTransactionBlock> open;
    std::uint64_t number = 0;
    std::size_t pos = 0;
    // Lines end at line feeds (a carriage return before one is dropped); a
    // file without any line feed whose lines end at lone carriage returns, as
    // old programs write them, is read with the carriage return as line end.
    const char line_end = text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
                              ? '\r'
                              : '\n';
    while (pos <= text.size()) {
        const std::size_t lf = text.find(line_end, pos);
        std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        const bool last = lf == std::string_view::npos;
        pos = last ? text.size() + 1 : lf + 1;
        if (last && line.empty()) break;
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (util::trim_unicode_space(line).empty()) continue;

        // Cut untrimmed: a line that starts with an empty field keeps its columns.
        std::vector<std::string> fields = iif_reader_split(line);
        const std::string_view first_trimmed =
            fields.empty() ? std::string_view() : util::trim_unicode_space(fields[0]);
        const std::string type = util::to_upper_utf8(first_trimmed);

        if (type.starts_with('!')) {
            std::vector<std::string> columns;
            for (std::size_t k = 1; k < fields.size(); ++k)
                columns.push_back(util::to_upper_utf8(util::trim_unicode_space(fields[k])));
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
    if (!any_header) {
        out.refusal = "The file is empty.";
        out.file = {};
    }
    return out;
}

}  // namespace qv::imports
