// The customer statement.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "repositories/ledger/currency_forms.hpp"
#include "util/money_text.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/documents/text_measure.hpp"

namespace qv::documents {

namespace {

// Half a cent: amounts nearer to zero than this are rounding residue of sums in doubles and are
// treated as zero.
constexpr double kStatementCent = 0.005;

bool in_credit(double closing) { return closing < -kStatementCent; }

}  // namespace

// The magnitude is formatted and the sign put in front by hand. −12.5 gives "-" and the money of
// 12.5, while −0.003 gets no sign, so a rounded zero is not printed as negative.
std::string signed_money(const util::CurrencyForm& money, double amount) {
    const auto text = format_money(money, std::fabs(amount));
    return amount < -kStatementCent ? "-" + text : text;
}

// Draws at the cursor and moves it 8 mm down to the first row. The x positions (20, 45, 72 from
// the left; 140, 165, 190 as right edges) are repeated in draw_statement_body for the rows, so a
// column must be moved in both places.
void draw_statement_activity_header(PdfLayout& layout) {
    const auto layer = current_pdf_layer(layout);
    const auto bold = layout.font_bold;
    const float y = layout.y;
    draw_horizontal_line(layer, 20, 190, y + 2);
    draw_text(layer, bold, 9, 20, y, "Date");
    draw_text(layer, bold, 9, 45, y, "Activity");
    draw_text(layer, bold, 9, 72, y, "Number");
    draw_text_right(layer, bold, 9, 140, y, "Charges");
    draw_text_right(layer, bold, 9, 165, y, "Payments");
    draw_text_right(layer, bold, 9, 190, y, "Balance");
    draw_horizontal_line(layer, 20, 190, y - 3);
    layout.y -= 8;
}

util::CurrencyForm statement_money_form(db::Database& db, const models::CompanySettings& company,
                                        const models::CustomerStatement& s) {
    return repo::currency_form(db, s.currency_code.empty() ? company.currency_code : s.currency_code);
}

void draw_statement_body(PdfLayout& layout, const models::CompanySettings& company, const models::CustomerStatement& s,
                         const util::CurrencyForm& code) {
    const auto regular = layout.font_regular;
    const auto bold = layout.font_bold;
    layout.y = draw_company_header(current_pdf_layer(layout), bold, regular, company, layout.y);
    draw_title_lines(layout, "STATEMENT", fmt::format("{} to {}", util::format_display_date(s.start_date), util::format_display_date(s.end_date)));

    // The label carries the sign, so the amount beside it is absolute: a closing balance of −40
    // reads "In credit" and 40. The same pair is used again in the totals, which keeps the two in
    // step.
    const auto owed_label = in_credit(s.closing_balance) ? "In credit" : "Amount due";
    const auto owed = format_money(code, std::fabs(s.closing_balance));
    // The addressee is drawn with a local y while layout.y stays put, so the detail rows on the
    // right start at the same height. The lower of the two ends then becomes the cursor.
    float y = layout.y;
    {
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, bold, 10, 20, y, "To:");
        y -= 5;
        std::vector<std::string> who{s.customer_name};
        who.insert(who.end(), s.address_lines.begin(), s.address_lines.end());
        for (const auto& part : who) {
            for (const auto& line : wrap_text_to_width(part, 90)) {
                draw_text(layer, regular, 10, 20, y, line);
                y -= 4.5f;
            }
        }
    }
    const float details_end = draw_detail_rows(layout, {{"Statement date", util::format_display_date(s.end_date)}, {owed_label, owed}});
    layout.y = std::min(y, details_end) - 6;
    if (s.currency_note) {
        for (const auto& line : wrap_pdf_text(*s.currency_note, 9, 170)) {
            draw_text(current_pdf_layer(layout), regular, 9, 20, layout.y, line);
            layout.y -= 4.5f;
        }
        layout.y -= 2;
    }
    // Keeps the table's head together: the header takes 8 mm and the balance forward 6, which
    // leaves 16 of the 30 for the first activity rows.
    if (layout.y - 30 < kPageBreakMm) add_pdf_page(layout);

    draw_statement_activity_header(layout);
    {
        // The layer is fetched again after each possible page break; one kept from before would
        // put the text on the previous page.
        const auto layer = current_pdf_layer(layout);
        draw_text(layer, regular, 9, 20, layout.y, util::format_display_date(s.start_date));
        draw_text(layer, bold, 9, 45, layout.y, "Balance forward");
        draw_text_right(layer, bold, 9, 190, layout.y, signed_money(code, s.opening_balance));
        layout.y -= 6;
    }
    for (const auto& line : s.lines) {
        const bool has_detail = line.detail && !line.detail->empty();
        const float height = has_detail ? 9.5f : 6.0f;
        if (layout.y - height < kPageBreakMm) {
            add_pdf_page(layout);
            draw_statement_activity_header(layout);
        }
        const auto layer = current_pdf_layer(layout);
        const float ly = layout.y;
        draw_text(layer, regular, 9, 20, ly, util::format_display_date(line.date));
        draw_text(layer, regular, 9, 45, ly, line.kind);
        draw_text(layer, regular, 9, 72, ly, line.number);
        // Charge and payment are left empty when they round to nothing, so a row normally fills
        // just the column it belongs to; the running balance is printed on every row.
        if (line.charge > kStatementCent) draw_text_right(layer, regular, 9, 140, ly, format_money(code, line.charge));
        if (line.credit > kStatementCent) draw_text_right(layer, regular, 9, 165, ly, format_money(code, line.credit));
        draw_text_right(layer, regular, 9, 190, ly, signed_money(code, line.balance));
        if (has_detail) {
            // Wrapped to 46 mm, the detail ends at 72 + 46 = 118, clear of the charges. Only the
            // first wrapped line is printed, as the row's height has room for one.
            const auto wrapped = wrap_pdf_text(*line.detail, 7.5f, 46);
            if (!wrapped.empty()) draw_text(layer, regular, 7.5f, 72, ly - 3.5f, wrapped.front());
        }
        layout.y -= height;
    }
    draw_horizontal_line(current_pdf_layer(layout), 20, 190, layout.y + 2.5f);
    std::vector<TotalsRow> totals{{owed_label, owed, 11, true}};
    // Credit on account is named only beside an amount due; with the account in credit the main
    // row already tells it.
    if (s.closing_balance > kStatementCent && s.unapplied_credits > kStatementCent) {
        totals.push_back({"Credit on account", format_money(code, s.unapplied_credits), 9, false});
    }
    draw_totals_block(layout, totals);

    const auto& a = s.aging;
    // The order must match kAgingLabels, as both are read with the same index.
    const double buckets[] = {a.current, a.days_1_30, a.days_31_60, a.days_61_90, a.over_90};
    double aging_sum = 0;
    for (const double b : buckets) aging_sum += b;
    // The test is on the sum, so 100 in one bucket and −100 in another leave the aging row out.
    if (aging_sum <= kStatementCent) return;
    // The row needs 18 mm in all, 4 before it and 14 for itself, so 20 keeps its labels, amounts
    // and both rules on one page.
    if (layout.y - 20 < kPageBreakMm) add_pdf_page(layout);
    layout.y -= 4;
    const auto layer = current_pdf_layer(layout);
    const float ay = layout.y;
    draw_horizontal_line(layer, 20, 190, ay + 3);
    static constexpr const char* kAgingLabels[] = {"Current", "1-30 days past due", "31-60 days", "61-90 days",
                                                   "Over 90 days"};
    for (int i = 0; i < 5; ++i) {
        // Five equal columns across the 170 mm between the rules: 34 mm each, with centres from 20
        // + 17 = 37 to 20 + 153 = 173.
        const float centre = 20.0f + 34.0f * (static_cast<float>(i) + 0.5f);
        const std::string label = kAgingLabels[i];
        const auto amount = signed_money(code, buckets[i]);
        draw_text_centred_on(layer, bold, 8, centre, ay - 1, label);
        draw_text_centred_on(layer, regular, 9, centre, ay - 6, amount);
    }
    draw_horizontal_line(layer, 20, 190, ay - 9);
    layout.y -= 14;
}

Result<StatementPdfBytes> build_statement_pdf(db::Database& db, const models::CustomerStatement& statement) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    auto layout = start_pdf_document(fmt::format("Statement \u2014 {}", statement.customer_name), company->country);
    draw_statement_body(layout, *company, statement, statement_money_form(db, *company, statement));
    return finish_pdf_document(std::move(layout), std::nullopt);
}

}  // namespace qv::documents
