/*
 * Runs a PDF build or print while a missing-letters record is open and turns the outcome into a
 * reply. The reply functions share one order: open the record, call the callable once, stop at the
 * first failure, and read the record last. A failure therefore answers its text alone, and letters
 * are named only for a PDF that was saved, printed or shown.
 */
#include "commands/documents/pdf_replies.hpp"

#include "services/documents/missing_letters.hpp"
#include "services/documents/pdf_files.hpp"

namespace qv::commands {

namespace {

// What the answer says of the letters the build could not draw.
std::optional<models::PdfMade> made_of(const documents::MissingLetters& missing) {
    auto letters = missing_letters_of(missing);
    if (!letters) return std::nullopt;
    return models::PdfMade{std::move(*letters)};
}

}  // namespace

std::optional<std::string> missing_letters_of(const documents::MissingLetters& missing) {
    auto letters = missing.text();
    if (letters.empty()) return std::nullopt;
    return letters;
}

DocReply save_built_pdf(const PdfBuild& build, const std::string& path, std::string_view write_failure) {
    // Must be constructed before build() runs: the callable takes no record as an argument, so
    // only one already open can collect its notes.
    const documents::MissingLetters missing;
    const auto built = build();
    if (!built) return std::unexpected(format_app_error(built.error()));
    if (auto w = documents::write_file_replacing(path, *built); !w) {
        return std::unexpected(std::string(write_failure) + w.error());
    }
    return made_of(missing);
}

DocReply printed_pdf(const std::function<Status()>& print) {
    const documents::MissingLetters missing;
    if (auto done = print(); !done) return std::unexpected(format_app_error(done.error()));
    return made_of(missing);
}

DocReply preview_built_pdf(const PdfBuild& build, const std::string& name) {
    const documents::MissingLetters missing;
    const auto built = build();
    if (!built) return std::unexpected(format_app_error(built.error()));
    if (auto shown = documents::preview_file_helper(*built, name); !shown) return std::unexpected(shown.error());
    return made_of(missing);
}

}  // namespace qv::commands
