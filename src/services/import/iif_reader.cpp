#include "services/import/iif_reader.hpp"

#include "util/text_case.hpp"
#include "util/text_lines.hpp"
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
    // Lines end at LF, CR LF or a lone CR, in any mix (util/text_lines.hpp).
    util::TextLines lines(text);
    while (const auto next = lines.next()) {
        const std::string_view line = *next;
        const std::uint64_t number = lines.line_number();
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
