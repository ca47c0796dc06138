/*
 * Maps the general ledger records to JSON and builds the text of a whole report or of one page. A
 * report goes through GeneralLedgerJsonText, which writes the outer object by hand and leaves each
 * account to its record; a page is written in one call. The builder's calls run in a fixed order:
 * constructor, reserve if wanted, add for each account, finish.
 */
#include "models/reports/general_ledger.hpp"

#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(GeneralLedgerArgs,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("account_id", &Self::account_id, defaulted),
               field("collapse_reversals", &Self::collapse_reversals, defaulted));

QV_JSON_RECORD(GeneralLedgerEntry,
               field("entry_date", &Self::entry_date),
               field("entry_number", &Self::entry_number),
               field("description", &Self::description),
               field("debit", &Self::debit, money),
               field("credit", &Self::credit, money),
               field("running_balance", &Self::running_balance, money),
               field("source_type", &Self::source_type),
               field("source_id", &Self::source_id),
               field("class_name", &Self::class_name));

QV_JSON_RECORD(GeneralLedgerAccount,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("opening_balance", &Self::opening_balance, money),
               field("entries", &Self::entries),
               field("closing_balance", &Self::closing_balance, money));

// GeneralLedgerJsonText spells these three keys by hand in the same order, so a change here needs
// the same change there.
QV_JSON_RECORD(GeneralLedgerReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("accounts", &Self::accounts));

// The inherited members are listed again because this table is the page's complete set of keys.
QV_JSON_RECORD(GeneralLedgerPage,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("accounts", &Self::accounts),
               field("total_lines", &Self::total_lines),
               field("next_offset", &Self::next_offset));

namespace {

// Room for the text: a line's members with typical values, and an account's.
std::size_t gl_text_room(std::size_t accounts, std::size_t lines) {
    // An estimate, not a limit: 2 accounts with 10 lines get 256 + 320 + 2240 = 2816 bytes, and
    // longer text just makes the string grow.
    constexpr std::size_t kGlTextPerLine = 224, kGlTextPerAccount = 160;
    return 256 + accounts * kGlTextPerAccount + lines * kGlTextPerLine;
}

std::size_t gl_lines(const GeneralLedgerReport& r) {
    std::size_t lines = 0;
    for (const auto& a : r.accounts) lines += a.entries.size();
    return lines;
}

}  // namespace

GeneralLedgerJsonText::GeneralLedgerJsonText(const std::string& start_date, const std::string& end_date) {
    out_.append(R"({"start_date":)");
    json::write_to(out_, start_date);
    out_.append(R"(,"end_date":)");
    json::write_to(out_, end_date);
    out_.append(R"(,"accounts":[)");
}

void GeneralLedgerJsonText::reserve(std::size_t sections, std::size_t lines) {
    // std::string::reserve takes the total capacity, so the text already written has to be counted
    // in.
    out_.reserve(out_.size() + gl_text_room(sections, lines));
}

void GeneralLedgerJsonText::add(const GeneralLedgerAccount& section) {
    // The comma goes before each section but the first, so a report without accounts still closes
    // as an empty array.
    if (!first_) out_.push_back(',');
    first_ = false;
    json::write_to(out_, section);
}

std::string GeneralLedgerJsonText::finish() && {
    out_.append("]}");
    // A member is not moved implicitly on return; without the move the whole text would be copied.
    return std::move(out_);
}

std::string general_ledger_json(const GeneralLedgerReport& report) {
    GeneralLedgerJsonText text(report.start_date, report.end_date);
    text.reserve(report.accounts.size(), gl_lines(report));
    for (const auto& a : report.accounts) text.add(a);
    return std::move(text).finish();
}

// Chosen by static type: a page passed as a GeneralLedgerReport reference takes the other overload
// and loses total_lines and next_offset.
std::string general_ledger_json(const GeneralLedgerPage& page) {
    std::string out;
    out.reserve(gl_text_room(page.accounts.size(), gl_lines(page)));
    json::write_to(out, page);
    return out;
}

}  // namespace qv::models
