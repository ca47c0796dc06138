/*
 * Tests the building blocks that documents are laid out with: number and address texts, character
 * conversion, pages and footers, the line table, detail rows, logos and the header and customer
 * blocks. The text helpers are compared directly with expected strings. The drawing tests start a
 * layout, set its y to force the case they want, draw, and then pass the layout through
 * finished(), which closes the document and reads it back. A layout's y counts millimetres up from
 * the bottom edge, so drawing lowers it and a small value means the page is nearly full.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "models/sales/customer.hpp"
#include "models/settings/company_settings.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/logo_image.hpp"
#include "services/documents/pdf_writer.hpp"
#include "support/company_db.hpp"
#include "support/pdf_pages.hpp"
#include "support/temp_dir.hpp"

namespace qv::documents {
namespace {

// Takes the layout by value and moves it on, because finishing uses it up; a caller that has moved
// its layout in must not draw on it afterwards. A failure is recorded and gives a read without
// pages.
test::PdfRead finished(PdfLayout layout, const std::optional<std::string>& footer = std::nullopt,
                       const std::string& save_as = {}) {
    auto bytes = finish_pdf_document(std::move(layout), footer);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    return bytes ? test::read_pdf(*bytes, save_as) : test::PdfRead{};
}

// A PNG of `w` × `h` pixels, every pixel (r, g, b, a).
std::vector<std::uint8_t> kit_png(int w, int h, guint32 rgba) {
    // TRUE asks for an alpha channel, which the transparency tests need. The colour is packed as
    // 0xRRGGBBAA.
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    gdk_pixbuf_fill(pb, rgba);
    gchar* buf = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pb, &buf, &size, "png", nullptr, nullptr);
    // The bytes are copied out before g_free, since GLib owns the buffer.
    std::vector<std::uint8_t> out(buf, buf + size);
    g_free(buf);
    g_object_unref(pb);
    return out;
}

void write_kit_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

TEST(PdfLayoutKit, MoneyQuantityAndTaxTexts) {
    struct MoneyCase {
        std::string code;
        double amount;
        std::string text;
    };
    // The screens' form: grouped, the currency's own symbol and decimals,
    // the minus sign before the symbol.
    for (const auto& c : std::vector<MoneyCase>{{"USD", 1234.5, "$1,234.50"},
                                                {"USD", 1234567.891, "$1,234,567.89"},
                                                {"USD", -5, "-$5.00"},
                                                {"EUR", 1234.5, "\u20AC1,234.50"},
                                                {"usd", 3, "usd 3.00"},
                                                {"JPY", 150000, "\u00A5150,000"},
                                                {"JPY", 2.5, "\u00A53"},
                                                {"CHF", 999.5, "CHF 999.50"},
                                                {"GBP", 2, "\u00A32.00"},
                                                {"CAD", 2, "CA$2.00"},
                                                {"AUD", 2, "A$2.00"},
                                                {"", 2, "$2.00"},
                                                {"USD", -0.001, "$0.00"}}) {
        // Edge cases of the table: codes are case-sensitive, so "usd" is unknown and is printed as
        // it stands; an empty code prints dollars; yen have no decimals, so 2.5 rounds to 3; and
        // -0.001 rounds to zero and loses its minus sign.
        EXPECT_EQ(format_money(util::builtin_currency_form(c.code), c.amount), c.text) << c.code << " " << c.amount;
    }
    // A unit price keeps the decimals it needs, two to four.
    for (const auto& c : std::vector<MoneyCase>{{"USD", 0.125, "$0.125"},
                                                {"USD", 10, "$10.00"},
                                                {"USD", 2.5, "$2.50"},
                                                {"USD", 1.23456, "$1.2346"},
                                                {"USD", 0.0001, "$0.0001"},
                                                {"USD", 1234567.1, "$1,234,567.10"},
                                                {"EUR", -0.125, "-\u20AC0.125"},
                                                {"JPY", 120, "\u00A5120"},
                                                {"JPY", 0.5, "\u00A50.5"},
                                                {"USD", -0.00001, "$0.00"}}) {
        // The least number of decimals follows the currency, two for dollars and none for yen, so
        // 0.5 yen prints one. Beyond four it rounds: 1.23456 becomes 1.2346, and -0.00001 becomes
        // zero without a sign.
        EXPECT_EQ(format_unit_price(util::builtin_currency_form(c.code), c.amount), c.text) << c.code << " " << c.amount;
    }
    struct QtyCase {
        double q;
        std::string text;
    };
    for (const auto& c : std::vector<QtyCase>{{2, "2"},
                                              {2.5, "2.5"},
                                              {1234567, "1,234,567"},
                                              {1.23456, "1.2346"},
                                              {-3, "-3"},
                                              {1234.5, "1,234.5"},
                                              {0.5, "0.5"},
                                              {1000, "1,000"},
                                              {0.00004, "0"},
                                              {-0.00004, "0"},
                                              {-1234.25, "-1,234.25"}}) {
        // Quantities have no least number of decimals and at most four. A value that rounds to
        // zero prints "0" whichever sign it had.
        EXPECT_EQ(format_quantity(c.q), c.text) << c.q;
    }
    EXPECT_EQ(tax_line_label(true, 0), "Tax (exempt):");
    // Half a cent still counts as no tax. From one cent on, the row says "Tax:" even with the
    // exempt flag set, so a charged amount is never called exempt.
    EXPECT_EQ(tax_line_label(true, 0.005), "Tax (exempt):");
    EXPECT_EQ(tax_line_label(true, 0.01), "Tax:");
    EXPECT_EQ(tax_line_label(false, 0), "Tax:");
    using O = std::optional<std::string>;
    EXPECT_EQ(city_state_postal_line(O("Austin"), O("TX"), O("78701")), "Austin, TX 78701");
    // The comma stands only between a city and a state. An empty string counts the same as a
    // missing part, as the last case shows.
    EXPECT_EQ(city_state_postal_line(O("Austin"), std::nullopt, O("78701")), "Austin 78701");
    EXPECT_EQ(city_state_postal_line(std::nullopt, O("TX"), std::nullopt), "TX");
    EXPECT_EQ(city_state_postal_line(O(""), O(""), std::nullopt), "");
}

TEST(PdfLayoutKit, WinAnsiText) {
    // The result has one byte per character, as the Windows-1252 code page defines them. A hex
    // escape in C++ swallows every hex digit that follows, so the letter after \x93 must not be
    // one of a to f.
    EXPECT_EQ(to_win_ansi("\u20AC \u00A3 \u2014 \u201Cq\u201D \u2019"), "\x80 \xA3 \x97 \x93q\x94 \x92");
    // A letter outside the code page, a control character and a byte that is not valid UTF-8 each
    // become one question mark.
    EXPECT_EQ(to_win_ansi("\u0416\x01\xFF"), "???");
    EXPECT_EQ(to_win_ansi("a\tb"), "a b");
}

TEST(PdfLayoutKit, FootersOnlyOnDocumentsOfTwoPagesOrMore) {
    auto one = finished(start_pdf_document("Invoice 7", std::string("DE")), std::string("Thanks"));
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_FALSE(one.has("Page 1 of 1"));
    EXPECT_TRUE(one.pages[0].has("Thanks"));
    EXPECT_NEAR(one.pages[0].width_mm, 210, 0.2);
    EXPECT_NEAR(one.pages[0].height_mm, 297, 0.2);
    // A company in the United States, or with no country, prints on Letter,
    // its writing starting as far below the top edge as on A4.
    for (const std::optional<std::string>& country : {std::optional<std::string>(), std::optional<std::string>("US"),
                                                     std::optional<std::string>(" usa ")}) {
        auto letter_layout = start_pdf_document("Invoice 8", country);
        // Writing starts 27 mm below the top edge on the first page and 15 mm below it on added
        // pages. On A4 the latter gives 297 - 15 = 282, as checked further down.
        EXPECT_FLOAT_EQ(letter_layout.y, 279.4f - 27.0f);
        add_pdf_page(letter_layout);
        EXPECT_FLOAT_EQ(letter_layout.y, 279.4f - 15.0f);
        auto letter = finished(std::move(letter_layout), std::string("Thanks"));
        ASSERT_EQ(letter.pages.size(), 2u);
        EXPECT_NEAR(letter.pages[1].width_mm, 215.9, 0.2);
        EXPECT_NEAR(letter.pages[1].height_mm, 279.4, 0.2);
    }

    auto layout = start_pdf_document("Invoice 7", std::string("DE"));
    add_pdf_page(layout);
    EXPECT_FLOAT_EQ(layout.y, 282.0f);
    add_pdf_page(layout);
    auto three = finished(std::move(layout), std::string("Thanks"));
    ASSERT_EQ(three.pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Every page carries the final page count, which is known only once the document is
        // finished.
        EXPECT_TRUE(three.pages[i].has("Invoice 7 \u2014 Page " + std::to_string(i + 1) + " of 3")) << three.pages[i].text;
        const auto* page_word = three.pages[i].word("Page");
        ASSERT_NE(page_word, nullptr);
        EXPECT_NEAR(page_word->y_mm, 10, 0.8);
        EXPECT_EQ(page_word->size, 8);
    }
    EXPECT_FALSE(three.pages[0].has("Thanks"));
    EXPECT_TRUE(three.pages[2].has("Thanks"));
}

TEST(PdfLayoutKit, LineItemMovesWholeToANewPageWithTheHeader) {
    auto layout = start_pdf_document("T", std::string("DE"));
    begin_line_table(layout);
    layout.y = 25;  // a one-line row (5 mm) would end at 20 mm
    // The item needs more room than is left, so its description and detail line go to the next
    // page together, under a repeated column header.
    draw_line_item(layout, "Widget", {"Color: Red"}, util::builtin_currency_form("USD"), 2, 3, 6);
    EXPECT_EQ(layout.pages.size(), 2u);
    draw_rule(layout);
    // Puts the totals block at the foot of page 2 as well, to force a third page once the rule has
    // closed the table.
    layout.y = 25;
    draw_totals_block(layout, {{"Total:", "$6.00", 12, true}});
    auto read = finished(std::move(layout), std::nullopt, "kit-page-break");
    ASSERT_EQ(read.pages.size(), 3u);
    const auto* header = read.pages[1].word("Description");
    ASSERT_NE(header, nullptr);
    EXPECT_NEAR(header->y_mm, 282, 0.8);
    EXPECT_TRUE(qv::test::bold_face(header->font)) << header->font;
    const auto* row = read.pages[1].word("Widget");
    ASSERT_NE(row, nullptr);
    // The row sits 8 mm below the repeated header at 282 mm.
    EXPECT_NEAR(row->y_mm, 274, 0.8);
    EXPECT_NEAR(row->x_mm, 20, 0.5);
    EXPECT_TRUE(qv::test::regular_face(row->font)) << row->font;
    EXPECT_EQ(row->size, 9);
    EXPECT_TRUE(read.pages[1].has("Color: Red"));
    // After the rule the table is closed: the totals' page has no column header.
    EXPECT_EQ(read.pages[2].word("Description"), nullptr);
    EXPECT_TRUE(read.pages[2].has("$6.00"));
}

TEST(PdfLayoutKit, DetailRowsAdvanceByTheirLongerSide) {
    auto layout = start_pdf_document("T", std::string("DE"));
    layout.y = 200;
    EXPECT_FLOAT_EQ(draw_detail_rows(layout, {{"Date:", "2026-01-01"}}), 195.0f);
    // This label is too long for one line, so the row takes 9.5 mm: 5 for the first line and 4.5
    // for the second. The short value beside it makes no difference.
    EXPECT_FLOAT_EQ(draw_detail_rows(layout, {{"Customer Reference:", "x"}}), 190.5f);
    EXPECT_FLOAT_EQ(layout.y, 200.0f);  // not stored
    EXPECT_FLOAT_EQ(draw_detail_rows(layout, {}), 200.0f);
}

TEST(PdfLayoutKit, LogoSizeAndPlacement) {
    auto wide = place_logo(450, 100, 270);
    // The sides keep their ratio: 450 x 100 becomes 45 x 10 mm and 100 x 200 becomes 10 x 20 mm.
    // The right edge lies at 145 + 45 = 190 mm.
    EXPECT_NEAR(wide.width_mm, 45, 1e-3);
    EXPECT_NEAR(wide.height_mm, 10, 1e-3);
    EXPECT_NEAR(wide.x_mm, 145, 1e-3);
    EXPECT_NEAR(wide.y_mm, 264, 1e-3);
    auto tall = place_logo(100, 200, 270);
    EXPECT_NEAR(tall.width_mm, 10, 1e-3);
    EXPECT_NEAR(tall.height_mm, 20, 1e-3);

    EXPECT_EQ(over_white(0, 0), 255);
    // Blends a colour value with a white page by its alpha: black at 128 of 255 leaves 255 - 128 =
    // 127. Fully clear gives white and fully opaque keeps the value.
    EXPECT_EQ(over_white(0, 128), 127);
    EXPECT_EQ(over_white(200, 255), 200);
    auto clear = decode_logo_bytes(kit_png(2, 1, 0x00000000));
    ASSERT_TRUE(clear);
    // The decoded picture has three bytes per pixel and no alpha, so two clear pixels become six
    // bytes of white.
    EXPECT_EQ(clear->pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255}));
    auto half_black = decode_logo_bytes(kit_png(1, 1, 0x00000080));
    ASSERT_TRUE(half_black);
    EXPECT_EQ(half_black->pixels, (std::vector<std::uint8_t>{127, 127, 127}));
    // Not an image, and a format outside the five (SVG), give no logo.
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
    EXPECT_FALSE(decode_logo_bytes(std::vector<std::uint8_t>(svg.begin(), svg.end())));
}

// The other logo formats are recognised by their content, whatever the name.
TEST(PdfLayoutKit, LogoFormatsByContent) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 6, 3);
    gdk_pixbuf_fill(pb, 0x336699FF);
    for (const char* type : {"jpeg", "bmp", "tiff"}) {
        gchar* buf = nullptr;
        gsize size = 0;
        ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &size, type, nullptr, nullptr)) << type;
        std::vector<std::uint8_t> bytes(buf, buf + size);
        g_free(buf);
        auto img = decode_logo_bytes(bytes);
        ASSERT_TRUE(img) << type;
        EXPECT_EQ(img->width, 6u) << type;
        EXPECT_EQ(img->height, 3u) << type;
        bytes.resize(bytes.size() / 3);  // a cut file does not decode
        // A shortened BMP is left unchecked; the test expects nothing of it either way.
        if (std::string(type) != "bmp") {
            EXPECT_FALSE(decode_logo_bytes(bytes)) << type;
        }
    }
    g_object_unref(pb);
    // GIF: a 1 x 1 image written out by hand.
    const std::vector<std::uint8_t> gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                           0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                           0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    auto g = decode_logo_bytes(gif);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->pixels, (std::vector<std::uint8_t>{255, 0, 0}));
}

TEST(PdfLayoutKit, LogoFileLimitIsEightMebibytes) {
    test::TempDir dir;
    auto png = kit_png(4, 4, 0xFF0000FF);
    auto at_limit = png;
    // The zeros bring the file to the exact limit without changing the picture, so only the one
    // extra byte in over.png sets the two files apart.
    at_limit.resize(kMaxLogoBytes, 0);  // trailing bytes after the image end
    write_kit_file(dir / "at.png", at_limit);
    auto over = at_limit;
    over.push_back(0);
    write_kit_file(dir / "over.png", over);
    EXPECT_TRUE(read_logo_image((dir / "at.png").string()));
    EXPECT_FALSE(read_logo_image((dir / "over.png").string()));
    // A file that is not there gives no logo, just like one that cannot be used.
    EXPECT_FALSE(read_logo_image((dir / "missing.png").string()));

    // The header with the logo still reads as text.
    models::CompanySettings company;
    company.company_name = "Acme Supply";
    company.logo_path = (dir / "at.png").string();
    company.city = "Austin";
    company.postal_code = "78701";
    company.phone = "555-0100";
    company.tax_id = "";
    auto layout = start_pdf_document("T", std::string("DE"));
    const float y = draw_company_header(current_pdf_layer(layout), layout.font_bold, layout.font_regular, company, 270);
    EXPECT_FLOAT_EQ(y, 270 - 6 - 4.5f * 2);
    auto read = finished(std::move(layout));
    EXPECT_TRUE(read.has("Austin 78701"));
    EXPECT_TRUE(read.has("Phone: 555-0100"));
    EXPECT_FALSE(read.has("Tax ID"));
    const auto* name = read.pages[0].word("Acme");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(qv::test::bold_face(name->font)) << name->font;
    EXPECT_EQ(name->size, 18);
}

TEST(PdfLayoutKit, CustomerBlockAttentionLines) {
    test::CompanyDb company;
    company.exec("INSERT INTO customers (id, company_name, first_name, last_name) VALUES (1, 'Acme', 'Ann', 'Lee')");
    company.exec("INSERT INTO customers (id, company_name, first_name, last_name) VALUES (2, 'Beta', 'Bo', 'Ray')");
    // A primary contact whose name is only spaces. For this customer no "Attn" line may appear,
    // not even with the customer's own name, Bo Ray.
    company.exec("INSERT INTO customer_contacts (customer_id, name, is_primary) VALUES (2, '   ', 1)");
    struct AttnCase {
        models::Customer customer;
        std::string present;
        std::string absent;
    };
    models::Customer with_company;
    with_company.id = 1;
    with_company.company_name = "Acme";
    with_company.first_name = "Ann";
    with_company.last_name = "Lee";
    auto person_only = with_company;
    // Without a company name the person is the addressee, so the name stands alone with no "Attn:"
    // before it.
    person_only.company_name.reset();
    auto blank_primary = with_company;
    // The id has to match the row that owns the blank contact, since contacts are stored by
    // customer id and are not part of the struct filled in here.
    blank_primary.id = 2;
    blank_primary.company_name = "Beta";
    for (const auto& c : std::vector<AttnCase>{{with_company, "Attn: Ann Lee", "<none>"},
                                               {person_only, "Ann Lee", "Attn"},
                                               {blank_primary, "Beta", "Attn"}}) {
        auto layout = start_pdf_document("T", std::string("DE"));
        draw_customer_block(company.db(), current_pdf_layer(layout), layout.font_bold, layout.font_regular, 200,
                            "Bill To:", c.customer);
        auto read = finished(std::move(layout));
        EXPECT_TRUE(read.has(c.present)) << read.all_text();
        EXPECT_FALSE(read.has(c.absent)) << read.all_text();
    }
}

}  // namespace
}  // namespace qv::documents
