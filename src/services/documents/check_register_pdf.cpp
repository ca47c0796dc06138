// Register checks: the face and two stubs listing the entry's splits.
#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/banking/bank_register.hpp"
#include "models/purchases/vendor.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/check_face.hpp"
#include "services/documents/layout.hpp"
#include "services/purchases/vendors.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// From this many stub lines on, the last ones fold into one summary line.
constexpr std::size_t kStubFoldAt = 15;
// Two below the fold limit, so the summary row stands for at least two lines. A folded stub has 13
// + 1 = 14 rows, the same as the longest unfolded one.
constexpr std::size_t kStubLinesShown = 13;

// One printed row: a split, or the whole entry when it has no splits.
struct StubLine {
    std::string account;
    std::string memo;
    double amount = 0.0;
};

// Filled once per entry and drawn twice, so both stubs carry the same content. The date stays as
// stored here and is formatted while drawing.
struct RegisterStub {
    std::string payee;
    std::string check_number;
    std::string date;
    std::string memo;
    double amount = 0.0;
    std::vector<StubLine> lines;
};

// Absent or blank text adds nothing, so optional fields can be passed in unchecked.
void push_trimmed_line(std::vector<std::string>& lines, const std::optional<std::string>& text) {
    if (!text) return;
    const auto t = util::trim_unicode_space(*text);
    if (!t.empty()) lines.emplace_back(t);
}

// The entry's own address lines, else its vendor's (an unreadable vendor
// gives none), joined with "\n".
std::string register_check_address(db::Database& db, const models::BankRegisterEntry& e) {
    std::vector<std::string> lines;
    if (e.payee_address) {
        std::string_view rest = *e.payee_address;
        while (true) {
            const auto nl = rest.find('\n');
            // Without a newline nl is npos and substr takes all that is left, so the last line is
            // pushed before the break.
            push_trimmed_line(lines, std::string(rest.substr(0, nl)));
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
    }
    // Tests the collected lines and not payee_address itself, so an address made only of blanks
    // also falls back to the vendor.
    if (lines.empty() && e.vendor_id) {
        if (auto v = purchases::load_vendor(db, *e.vendor_id)) {
            push_trimmed_line(lines, v->address_line1);
            push_trimmed_line(lines, v->address_line2);
            const auto place = city_state_zip(v->city, v->state, v->postal_code);
            if (!place.empty()) lines.push_back(place);
        }
    }
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

std::vector<StubLine> register_stub_lines(const models::RegisterEntryDetail& d) {
    std::vector<StubLine> out;
    const auto& e = d.entry;
    if (e.splits.empty()) {
        // The single row repeats the entry's own amount, so it agrees with the check amount below
        // it.
        out.push_back({d.category_account_name.value_or(""), e.memo.value_or(""), e.amount});
        return out;
    }
    for (std::size_t i = 0; i < e.splits.size(); ++i) {
        // Names are matched to splits by position. When there are fewer names than splits, the
        // account is left blank instead of reading past the end.
        out.push_back({i < d.split_account_names.size() ? d.split_account_names[i] : std::string(),
                       e.splits[i].memo.value_or(""), e.splits[i].amount});
    }
    return out;
}

// Here t is the stub's top line in millimetres from the page bottom, so y decreases as rows are
// added.
void draw_register_stub(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                        const RegisterStub& s, float t) {
    const auto code = util::builtin_currency_form(company.currency_code);
    draw_horizontal_line(layer, 18, 198, t + 3);
    draw_text(layer, bold, 10, 18, t - 2, s.payee);
    draw_text(layer, regular, 8, 18, t - 6, company.company_name);
    draw_text_right(layer, bold, 10, 198, t - 2, fmt::format("Check No. {}", s.check_number));
    draw_text_right(layer, regular, 8, 198, t - 6, util::format_display_date(s.date));
    float y = t - 13;
    if (!s.memo.empty()) {
        draw_text(layer, regular, 8, 18, y, fmt::format("Memo: {}", s.memo));
        // Only a printed memo takes this space; without one the table starts 5 mm higher.
        y -= 5;
    }
    draw_text(layer, bold, 8, 18, y, "Account");
    draw_text(layer, bold, 8, 92, y, "Memo");
    draw_text_right(layer, bold, 8, 198, y, "Amount");
    y -= 4.2f;
    const bool fold = s.lines.size() >= kStubFoldAt;
    const std::size_t shown = fold ? kStubLinesShown : s.lines.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& l = s.lines[i];
        draw_text(layer, regular, 8, 18, y, l.account);
        draw_text(layer, regular, 8, 92, y, l.memo);
        draw_text_right(layer, regular, 8, 198, y, format_money(code, l.amount));
        y -= 3.8f;
    }
    if (fold) {
        // Adds up the hidden lines so the printed rows still account for every split. With 20
        // lines, 13 are shown and the row reads "7 more lines" with the sum of those seven.
        double rest = 0.0;
        for (std::size_t i = shown; i < s.lines.size(); ++i) rest += s.lines[i].amount;
        draw_text(layer, regular, 8, 18, y, fmt::format("{} more lines", s.lines.size() - shown));
        draw_text_right(layer, regular, 8, 198, y, format_money(code, rest));
        y -= 3.8f;
    }
    draw_horizontal_line(layer, 130, 198, y + 1.6f);
    y -= 1.5f;
    // The lowest this row can get is with a memo and 14 rows: t - 13 - 5 - 4.2 - 53.2 - 1.5 = t -
    // 76.9. For the stub at 89 mm that is 12.1 mm above the page bottom, so more rows or taller
    // ones soon run out of room.
    draw_text(layer, bold, 9, 110, y, "Check amount");
    draw_text_right(layer, bold, 9, 198, y, format_money(code, s.amount));
}

}  // namespace

Result<CheckPdfBytes> build_register_checks_pdf(db::Database& db,
                                                const std::vector<models::RegisterEntryDetail>& entries) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    PdfDocument doc("Checks");
    const auto regular = doc.font(false);
    const auto bold = doc.font(true);
    // Added before the loop so that an empty list still gives a page. The first entry draws on
    // this one and later entries add their own.
    doc.add_page(kLetterWidthMm, kLetterHeightMm);
    // Read once, so every page of the document gets the same shift.
    const auto [dx, dy] = check_alignment_offset(db);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& d = entries[i];
        const auto& e = d.entry;
        CheckFace face;
        face.amount = e.amount;
        face.payee = e.payee.value_or("");
        face.address = register_check_address(db, e);
        face.date = e.date;
        face.memo = e.memo.value_or("");
        face.check_number = e.reference.value_or("");
        // The values follow the field order of RegisterStub. The first four are all strings, so a
        // swapped pair would still compile and print in the wrong place.
        const RegisterStub stub{face.payee, face.check_number, e.date, face.memo, e.amount, register_stub_lines(d)};
        const auto layer = i == 0 ? doc.page(0) : doc.add_page(kLetterWidthMm, kLetterHeightMm);
        begin_check_offset(layer, dx, dy);
        face.print_labels = check_labels_enabled(db);
        draw_check_face(layer, regular, bold, *company, face);
        draw_register_stub(layer, regular, bold, *company, stub, kFirstVoucherTopMm);
        draw_register_stub(layer, regular, bold, *company, stub, kSecondVoucherTopMm);
        end_check_offset(layer);
    }
    return doc.bytes();
}

}  // namespace qv::documents
