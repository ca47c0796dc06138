// The top blocks of a document: company header with the logo, title lines,
// the label/value rows and the customer block.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/settings/company_settings.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/logo_image.hpp"
#include "services/documents/text_measure.hpp"
#include "services/sales/contacts.hpp"
#include "util/tax_id_text.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// The logo placed so that it fits 45 × 20 mm with its right edge on 190 mm
// and its top 4 mm above `y`, embedded at no more than 300 dpi.
void draw_logo(PdfLayer layer, const std::optional<std::string>& logo_path, float y) {
    // Without a usable path or a document behind the layer the header is simply drawn without a
    // logo; `layer.doc` is dereferenced at the end, so this check has to come first.
    if (!text_not_blank(logo_path) || !layer.doc) return;
    const auto logo = read_logo_image(*logo_path);
    if (!logo) return;
    // The place on the page is worked out from the file's own pixel size, before shrinking, so the
    // millimetres stay the same however many pixels are embedded.
    const auto at = place_logo(logo->width, logo->height, y);
    // Printed 45 mm wide at most: 300 dpi is all a printer shows of it.
    const auto printed = shrink_for_print(*logo, at.width_mm, 300.0f);
    // Fewer pixels over the same width mean a lower dpi. A logo of 1800 × 400 px is placed at 1016
    // dpi, 45 mm wide; shrunk to 532 px it needs 1016 × 532 / 1800, about 300.3 dpi, to stay 45 mm
    // wide. Passing `at.dpi` unchanged would print it at under a third of its size.
    const float dpi = at.dpi * static_cast<float>(printed.width) / static_cast<float>(logo->width);
    layer.doc->image(layer, printed, at.x_mm, at.y_mm, dpi);
}

}  // namespace

// Takes a layer and a height instead of the layout, so it can neither break the page nor move the
// cursor: the caller must have room for the whole block and store the returned y itself.
float draw_company_header(PdfLayer layer, PdfFont bold, PdfFont regular, const models::CompanySettings& company,
                          float y) {
    draw_logo(layer, company.logo_path, y);
    draw_text(layer, bold, 18.0f, 20.0f, y, company.company_name);
    float cur = y - 6.0f;
    // Draws first and steps down afterwards, so `cur` is the next free baseline at every point and
    // a part that is left out leaves no gap.
    auto line = [&](const std::string& text) {
        draw_text(layer, regular, 10.0f, 20.0f, cur, text);
        cur -= 4.5f;
    };
    if (company.address_line1) line(*company.address_line1);
    if (text_filled(company.address_line2)) line(*company.address_line2);
    // The joined place line is tested, not its three parts, so a line is used as soon as one of
    // them holds text.
    if (auto place = city_state_postal_line(company.city, company.state, company.postal_code); !place.empty()) {
        line(place);
    }
    if (const auto country = shown_country(company.country)) line(*country);
    if (company.phone) line(fmt::format("Phone: {}", *company.phone));
    if (company.email) line(fmt::format("Email: {}", *company.email));
    // A US company's tax ID is its EIN, written 12-3456789; another country's number as it is stored.
    if (text_filled(company.tax_id))
        line("Tax ID: " + (shown_country(company.country) ? *company.tax_id : util::ein_text(*company.tax_id)));
    return cur;
}

// Works relative to the cursor and stores it: from y = 250 the title stands at 235, the subtitle
// at 225 and the cursor ends at 213. There is no page-break check, so the caller needs that space
// on the current page.
float draw_title_lines(PdfLayout& layout, std::string_view title, std::string_view subtitle) {
    const auto layer = current_pdf_layer(layout);
    layout.y -= 15.0f;
    draw_text_centred(layer, layout.font_bold, 24.0f, layout.y, title);
    const float sub_y = layout.y - 10.0f;
    draw_text_centred(layer, layout.font_regular, 12.0f, sub_y, subtitle);
    layout.y = sub_y - 12.0f;
    return layout.y;
}

float draw_detail_rows(PdfLayout& layout, const std::vector<DetailRow>& rows) {
    const auto layer = current_pdf_layer(layout);
    float y = layout.y;
    for (const auto& row : rows) {
        const auto labels = wrap_text_to_width(row.label, 28.0f, true);
        const auto values = wrap_text_to_width(row.value, 30.0f);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            draw_text(layer, layout.font_bold, 10.0f, 130.0f, y - 4.5f * static_cast<float>(i), labels[i]);
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            draw_text(layer, layout.font_regular, 10.0f, 160.0f, y - 4.5f * static_cast<float>(i), values[i]);
        }
        // The taller column sets the row's height: one label line beside three value lines takes 2
        // × 4.5 + 5 = 14 mm. The 1 gives a row without any lines its 5 mm and keeps the unsigned
        // `n - 1` from wrapping round at zero.
        const auto n = std::max<std::size_t>({labels.size(), values.size(), 1});
        y -= static_cast<float>(n - 1) * 4.5f + 5.0f;
    }
    // `layout.y` is still where it was, so a block beside these rows can start from the same
    // height; the caller decides where the cursor goes next.
    return y;
}

float draw_customer_block(db::Database& db, PdfLayer layer, PdfFont bold, PdfFont regular, float y,
                          std::string_view label, const models::Customer& customer) {
    constexpr float x = 20.0f;
    constexpr float width = 52.0f;
    // `y` is this function's own copy, and each drawing call hands back the baseline for the next
    // one, so dropping an assignment would print two lines over each other.
    y = draw_wrapped_lines(layer, bold, label, x, y, width) - 0.5f;
    // Trimming removes the joining space when one of the names is absent, and leaves an empty text
    // when both are.
    const std::string person(util::trim_unicode_space(
        fmt::format("{} {}", customer.first_name.value_or(""), customer.last_name.value_or(""))));
    if (text_filled(customer.company_name)) {
        y = draw_wrapped_lines(layer, regular, *customer.company_name, x, y, width);
        std::string attention = person;
        // Contacts are looked up by id, so a customer without one keeps the person's name on the
        // attention line, as does a lookup that fails or finds no primary contact.
        if (customer.id) {
            if (auto contacts = sales::fetch_customer_contacts(db, *customer.id)) {
                // If several contacts are marked primary, the first in the fetched order is taken.
                const auto primary = std::find_if(contacts->begin(), contacts->end(),
                                                  [](const models::CustomerContact& c) { return c.is_primary; });
                if (primary != contacts->end()) attention = primary->name;
            }
        }
        if (!util::trim_unicode_space(attention).empty()) {
            y = draw_wrapped_lines(layer, regular, fmt::format("Attn: {}", attention), x, y, width);
        }
    } else {
        y = draw_wrapped_lines(layer, regular, person, x, y, width);
    }
    if (customer.billing_address_line1) y = draw_wrapped_lines(layer, regular, *customer.billing_address_line1, x, y, width);
    if (text_filled(customer.billing_address_line2)) {
        y = draw_wrapped_lines(layer, regular, *customer.billing_address_line2, x, y, width);
    }
    // Needs no test for an empty place line, because draw_wrapped_lines gives y back unchanged
    // when there is nothing to draw.
    y = draw_wrapped_lines(layer, regular,
                           city_state_postal_line(customer.billing_city, customer.billing_state,
                                                  customer.billing_postal_code),
                           x, y, width);
    if (const auto country = shown_country(customer.billing_country)) {
        y = draw_wrapped_lines(layer, regular, *country, x, y, width);
    }
    if (text_not_blank(customer.phone)) y = draw_wrapped_lines(layer, regular, fmt::format("Phone: {}", *customer.phone), x, y, width);
    // Kept away from the ordinary wrapping, which could split a long address at a point where the
    // reader would copy it wrongly.
    if (customer.email) y = draw_unbroken_text(layer, regular, *customer.email, x, y, width);
    return y;
}

}  // namespace qv::documents
