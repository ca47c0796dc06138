#include "support/tax_file_fixtures.hpp"

#include <cstring>

#include <hpdf.h>
#include <zip.h>

namespace qv::test {

namespace {

std::string xml_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string column_name(std::size_t c) {
    std::string name;
    ++c;
    while (c > 0) {
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return name;
}

void ignore_hpdf_error(HPDF_STATUS, HPDF_STATUS, void*) {}

}  // namespace

std::vector<std::uint8_t> make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries) {
        void* copy = std::malloc(content.size() + 1);
        std::memcpy(copy, content.data(), content.size());
        zip_source_t* src = zip_source_buffer(z, copy, content.size(), 1);
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    std::vector<std::uint8_t> bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(st.size);
        zip_source_read(out, bytes.data(), st.size);
        zip_source_close(out);
    }
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

std::vector<std::uint8_t> make_xlsx(const std::vector<std::vector<std::string>>& rows) {
    std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    std::vector<std::string> shared;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            if (v.empty()) continue;
            const std::string ref = column_name(c) + std::to_string(r + 1);
            if (v[0] == '=') {
                sheet += "<c r=\"" + ref + "\"><v>" + v.substr(1) + "</v></c>";
            } else {
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(shared.size()) + "</v></c>";
                shared.push_back(v);
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const std::string& s : shared) sst += "<si><t>" + xml_escape(s) + "</t></si>";
    sst += "</sst>";
    return make_zip({
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Rates\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", sst},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

std::vector<std::uint8_t> make_ods(const std::vector<std::vector<std::string>>& rows) {
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Rates\">";
    for (const auto& row : rows) {
        content += "<table:table-row>";
        for (const std::string& v : row) {
            if (v.empty()) content += "<table:table-cell/>";
            else if (v[0] == '=')
                content += "<table:table-cell office:value-type=\"float\" office:value=\"" + v.substr(1) +
                           "\"><text:p>" + v.substr(1) + "</text:p></table:table-cell>";
            else
                content += "<table:table-cell office:value-type=\"string\"><text:p>" + xml_escape(v) +
                           "</text:p></table:table-cell>";
        }
        content += "<table:table-cell table:number-columns-repeated=\"1000\"/></table:table-row>";
    }
    content += "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>";
    content += "</table:table><table:table table:name=\"Second\"/></office:spreadsheet></office:body>"
               "</office:document-content>";
    return make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

std::vector<std::uint8_t> make_text_pdf(const std::vector<std::vector<std::string>>& pages) {
    HPDF_Doc pdf = HPDF_New(&ignore_hpdf_error, nullptr);
    HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", nullptr);
    for (const auto& lines : pages) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetFontAndSize(page, font, 10);
        float y = HPDF_Page_GetHeight(page) - 40;
        for (const std::string& line : lines) {
            HPDF_Page_BeginText(page);
            HPDF_Page_TextOut(page, 40, y, line.c_str());
            HPDF_Page_EndText(page);
            y -= 14;
        }
    }
    HPDF_SaveToStream(pdf);
    std::vector<std::uint8_t> bytes(HPDF_GetStreamSize(pdf));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(pdf, bytes.data(), &size);
    bytes.resize(size);
    HPDF_Free(pdf);
    return bytes;
}

}  // namespace qv::test
