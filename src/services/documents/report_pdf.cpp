/*
 * Lays out rows of text cells as a paged PDF, in one pass from the top down. Consecutive rows of
 * two cells or more are gathered into a table, measured as a whole for alignment and column
 * widths, and only then drawn; single cells and blank rows are handled as they come. The drawing
 * methods share one cursor, the layout's y in millimetres, which falls as text is added and
 * decides when a page starts. Room must therefore be asked for before a row is drawn, and the
 * current layer fetched after that, since a new page changes it.
 */
#include "services/documents/report_pdf.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "services/documents/layout.hpp"
#include "services/documents/text_measure.hpp"

namespace qv::documents {

namespace {

constexpr float kReportMarginMm = 20.0f;
constexpr float kReportTextPt = 9.0f;
constexpr float kReportLineMm = 4.2f;
// Part of every column's width, and taken off again when its cells are wrapped, so neighbouring
// texts do not touch.
constexpr float kReportColumnGapMm = 4.0f;
// A column is never squeezed below this, so a wrapped column keeps a word or two a line.
constexpr float kReportNarrowestColumnMm = 14.0f;

struct ReportTable {
    std::size_t first = 0;  // rows [first, end) of the report
    std::size_t end = 0;
    std::vector<float> widths;  // millimetres, one a column
    std::vector<bool> figures;  // a column of figures, right-aligned
};

// A column after the first is one of figures when more of its filled cells
// are figures than not, the header row (a bold first row) not counted.
std::vector<bool> report_figure_columns(const std::vector<models::OdsRow>& rows, std::size_t first, std::size_t end,
                                        std::size_t columns) {
    // A running vote for each column: +1 for a figure, −1 for other text, nothing for an empty
    // cell. "12.00", "n/a", "7.50" gives +1 and the column is one of figures; "12.00", "n/a" gives
    // 0, and a tie stays text.
    std::vector<int> lead(columns, 0);
    for (std::size_t i = rows[first].bold ? first + 1 : first; i < end; ++i) {
        // Rows may be shorter than the widest one, so the loop goes by the row's own cells. Column
        // 0 is never voted on and stays left-aligned.
        for (std::size_t c = 1; c < rows[i].cells.size(); ++c) {
            if (rows[i].cells[c].empty()) continue;
            lead[c] += report_cell_is_figure(rows[i].cells[c]) ? 1 : -1;
        }
    }
    std::vector<bool> figures(columns, false);
    for (std::size_t c = 1; c < columns; ++c) figures[c] = lead[c] > 0;
    return figures;
}

// Each column as wide as its widest cell, the widest column of words taking
// what is left of `page_mm`. When they do not all fit, the narrow columns
// keep their widths and the wide ones share the rest equally (their cells
// then wrap).
std::vector<float> report_column_widths(const std::vector<models::OdsRow>& rows, std::size_t first,
                                        std::size_t end, const std::vector<bool>& figures, float page_mm) {
    const std::size_t columns = figures.size();
    std::vector<float> widths(columns, 0.0f);
    for (std::size_t i = first; i < end; ++i) {
        for (std::size_t c = 0; c < rows[i].cells.size(); ++c) {
            widths[c] = std::max(widths[c], pdf_text_width_mm(rows[i].cells[c], kReportTextPt, rows[i].bold));
        }
    }
    // The floor applies to the text and the gap is added after it, so the narrowest natural column
    // is 14 + 4 = 18 mm.
    for (auto& w : widths) w = std::max(w, kReportNarrowestColumnMm) + kReportColumnGapMm;
    const float total = std::accumulate(widths.begin(), widths.end(), 0.0f);
    if (total <= page_mm) {
        // Starts from column 0, which is never one of figures, so there is a column to take the
        // spare width even when all the others are figures. The strict comparison gives a tie to
        // the leftmost.
        std::size_t words = 0;
        for (std::size_t c = 1; c < columns; ++c) {
            if (!figures[c] && widths[c] > widths[words]) words = c;
        }
        widths[words] += page_mm - total;
        return widths;
    }
    // Columns are visited from narrowest to widest through their indexes, so the widths stay in
    // column order. The stable sort keeps equal columns left to right.
    std::vector<std::size_t> order(columns);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return widths[a] < widths[b]; });
    float remaining = page_mm;
    std::size_t kept = 0;
    // A column is kept while it is no wider than an equal share of what remains. For 18, 30, 100
    // and 90 on 170 mm: 18 fits 170/4 = 42.5, 30 fits 152/3 = 50.7, but 90 exceeds 122/2 = 61, so
    // the last two get 61 each and the sum is 170 again.
    while (kept < columns && widths[order[kept]] <= remaining / static_cast<float>(columns - kept)) {
        remaining -= widths[order[kept]];
        ++kept;
    }
    for (std::size_t k = kept; k < columns; ++k) widths[order[k]] = remaining / static_cast<float>(columns - kept);
    return widths;
}

// The drawing state of one report. The width between the margins depends on the paper, so
// build_report_pdf must set it before anything is drawn.
struct ReportPaper {
    PdfLayout layout;
    float left = kReportMarginMm;
    float width = 0;

    // Starts a page when `height_mm` more would run below the foot.
    bool room_for(float height_mm) {
        // Text is placed by its baseline, so the last line of the block sits one line height above
        // y − height. Two lines at y = 30 end at 30 − 8.4 + 4.2 = 25.8, and that is what is
        // compared with the foot. False means a new page was begun.
        if (layout.y - height_mm + kReportLineMm >= kPageBreakMm) return true;
        add_pdf_page(layout);
        return false;
    }

    // The row's cells wrapped to their columns; the row's height in lines.
    std::vector<std::vector<std::string>> wrapped(const models::OdsRow& row, const std::vector<float>& widths) {
        std::vector<std::vector<std::string>> cells;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            auto lines = wrap_pdf_text(row.cells[c], kReportTextPt, widths[c] - kReportColumnGapMm, row.bold);
            cells.push_back(std::move(lines));
        }
        return cells;
    }

    // Each column starts again at the row's top and runs down by itself; the cursor then drops by
    // the tallest cell, and by one line at the least. The cells must have been wrapped to the same
    // widths.
    void draw_table_row(const models::OdsRow& row, const std::vector<std::vector<std::string>>& cells,
                        const ReportTable& t) {
        const auto& widths = t.widths;
        const auto layer = current_pdf_layer(layout);
        const PdfFont font = row.bold ? layout.font_bold : layout.font_regular;
        float x = left;
        std::size_t lines = 1;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const bool figure = t.figures[c];
            float y = layout.y;
            for (const auto& line : cells[c]) {
                if (figure) {
                    // Figures end half a gap (2 mm) inside their column's right edge, which keeps
                    // them off the next column's text.
                    draw_text_right(layer, font, kReportTextPt, x + widths[c] - kReportColumnGapMm / 2, y, line);
                } else {
                    draw_text(layer, font, kReportTextPt, x, y, line);
                }
                y -= kReportLineMm;
            }
            lines = std::max(lines, cells[c].size());
            x += widths[c];
        }
        layout.y -= kReportLineMm * static_cast<float>(lines);
    }

    void draw_table(const std::vector<models::OdsRow>& rows, const ReportTable& t) {
        const bool has_header = rows[t.first].bold;
        for (std::size_t i = t.first; i < t.end; ++i) {
            const auto cells = wrapped(rows[i], t.widths);
            std::size_t lines = 1;
            for (const auto& c : cells) lines = std::max(lines, c.size());
            // room_for stands first because it also starts the page: behind has_header it would be
            // skipped for tables without a header. The last test keeps a header that itself opens
            // the page from being drawn twice.
            if (!room_for(kReportLineMm * static_cast<float>(lines)) && has_header && i != t.first) {
                draw_table_row(rows[t.first], wrapped(rows[t.first], t.widths), t);
            }
            draw_table_row(rows[i], cells, t);
        }
    }

    // Room is checked for each wrapped line, so a long paragraph can run over a page end. The
    // layer is fetched inside the loop for that reason.
    void draw_line(const models::OdsRow& row) {
        const auto lines = wrap_pdf_text(row.cells[0], kReportTextPt, width, row.bold);
        for (const auto& line : lines) {
            room_for(kReportLineMm);
            draw_text(current_pdf_layer(layout), row.bold ? layout.font_bold : layout.font_regular, kReportTextPt,
                      left, layout.y, line);
            layout.y -= kReportLineMm;
        }
    }
};

bool ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A single pass in which `digit` tells whether a sign comes before or after the number. In
// "(12.00)" the "(" passes because no digit was seen yet and the ")" because it is last; "12%)"
// fails at the "%", which is not. Marks alone, such as "-", end with no digit and are no figure.
// Every byte of a multi-byte UTF-8 sign is 0x80 or above, so such signs pass.
bool report_cell_is_figure(std::string_view cell) {
    bool digit = false;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const auto c = static_cast<unsigned char>(cell[i]);
        if (ascii_digit(c)) {
            digit = true;
        } else if (c == ',' || c == '.' || c == ' ' || c >= 0x80) {
            continue;
        } else if ((c == '-' || c == '(') && !digit) {
            continue;
        } else if ((c == ')' || c == '%') && digit && i + 1 == cell.size()) {
            continue;
        } else if (c == '$' && !digit) {
            continue;
        } else {
            return false;
        }
    }
    return digit;
}

Result<std::vector<std::uint8_t>> build_report_pdf(std::string_view title, std::string_view subtitle,
                                                   const std::optional<std::string>& country,
                                                   const std::vector<models::OdsRow>& rows) {
    ReportPaper paper{start_pdf_document(title, country)};
    paper.width = paper.layout.paper.width_mm - 2 * kReportMarginMm;
    const float centre = paper.layout.paper.width_mm / 2;
    const auto first = current_pdf_layer(paper.layout);
    paper.layout.y = paper.layout.paper.height_mm - kReportMarginMm;
    draw_text_centred_on(first, paper.layout.font_bold, 14.0f, centre, paper.layout.y, title);
    paper.layout.y -= 6.0f;
    if (!subtitle.empty()) {
        draw_text_centred_on(first, paper.layout.font_regular, 10.0f, centre, paper.layout.y, subtitle);
        paper.layout.y -= 5.0f;
    }
    paper.layout.y -= kReportLineMm;

    std::size_t i = 0;
    while (i < rows.size()) {
        const auto& row = rows[i];
        // A row with no cells counts as blank too, since all_of holds for an empty range. This
        // test must come first: draw_line reads cell 0 without looking.
        const bool blank = std::all_of(row.cells.begin(), row.cells.end(), [](const auto& c) { return c.empty(); });
        if (blank) {
            paper.layout.y -= kReportLineMm / 2;
            ++i;
        } else if (row.cells.size() == 1) {
            paper.draw_line(row);
            ++i;
        } else {
            // The run grows by cell count alone, so a row of several empty cells inside a table
            // stays part of it. The current row already qualifies, so t.end moves past i and the
            // outer loop advances.
            ReportTable t{i, i, {}, {}};
            std::size_t columns = 0;
            while (t.end < rows.size() && rows[t.end].cells.size() > 1) columns = std::max(columns, rows[t.end++].cells.size());
            t.figures = report_figure_columns(rows, t.first, t.end, columns);
            t.widths = report_column_widths(rows, t.first, t.end, t.figures, paper.width);
            paper.draw_table(rows, t);
            i = t.end;
        }
    }
    return finish_pdf_document(std::move(paper.layout), std::nullopt);
}

}  // namespace qv::documents
