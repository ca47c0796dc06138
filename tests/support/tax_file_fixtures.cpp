/*
 * Builds small spreadsheet and PDF files in memory and returns their bytes. The spreadsheet makers
 * take the same grid and follow one cell rule: an empty string only holds its place, a leading '='
 * marks a number and anything else is text. For XLSX and ODS the cells become XML strings that
 * make_zip packs. An XLS is laid out byte by byte, first the workbook stream, then the container
 * sectors around it.
 */
#include "support/tax_file_fixtures.hpp"

#include <cstring>
#include <string>

#include <zip.h>

#include "services/documents/pdf_writer.hpp"

namespace qv::test {

namespace {

// A single pass over the input keeps the ampersands it adds from being escaped again.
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

// Letters for a column counted from 0. There is no zero digit, so 1 is taken off before each
// division: 27 starts as 28, yields B with 1 left, then A, making AB.
std::string column_name(std::size_t c) {
    std::string name;
    ++c;
    while (c > 0) {
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return name;
}

// A minimal Excel 97-2003 file: a compound document (header, one FAT sector,
// one directory sector) holding a BIFF8 Workbook stream of at least 4096
// bytes (so no mini stream) with one sheet of NUMBER and LABEL records.
static void u16(std::vector<std::uint8_t>& b, std::uint16_t v){b.push_back(v&0xFF);b.push_back(v>>8);}
static void u32(std::vector<std::uint8_t>& b, std::uint32_t v){for(int i=0;i<4;i++)b.push_back((v>>(8*i))&0xFF);}
static void rec(std::vector<std::uint8_t>& b, std::uint16_t type, const std::vector<std::uint8_t>& body){u16(b,type);u16(b,body.size());b.insert(b.end(),body.begin(),body.end());}
// The stream g is finished first, because the FAT chain and the directory need its padded size.
// The memcpy calls use the machine's byte order, which must be little-endian to match u16 and u32.
std::vector<std::uint8_t> build_xls(const std::vector<std::vector<std::string>>& rows) {
  auto bof=[](std::uint16_t kind){std::vector<std::uint8_t> b;u16(b,0x0600);u16(b,kind);u16(b,0x0DBB);u16(b,0x07CC);u32(b,0);u32(b,0x06);return b;};
  std::vector<std::uint8_t> g; rec(g,0x0809,bof(0x0005));
  {std::vector<std::uint8_t> cp;u16(cp,1200);rec(g,0x0042,cp);}
  // The body's first four bytes are a placeholder for the sheet's offset, which is not known yet.
  size_t bs_pos=g.size(); {std::vector<std::uint8_t> bs;u32(bs,0);bs.push_back(0);bs.push_back(0);bs.push_back(1);bs.push_back(0);bs.push_back('S');rec(g,0x0085,bs);}
  rec(g,0x000A,{});
  // The sheet starts here, counted from the start of the stream. The 4 skips the record's type and
  // length, two bytes each, to reach the placeholder.
  std::uint32_t sheet_off=g.size(); std::memcpy(&g[bs_pos+4],&sheet_off,4);
  rec(g,0x0809,bof(0x0010));
  {std::vector<std::uint8_t> d;u32(d,0);u32(d,rows.size());u16(d,0);u16(d,8);u16(d,0);rec(g,0x0200,d);}
  // Skipping an empty cell shifts nothing, since each record carries its own row and column,
  // counted from 0.
  for(size_t r=0;r<rows.size();r++)for(size_t c=0;c<rows[r].size();c++){const std::string& v=rows[r][c]; if(v.empty())continue;
    std::vector<std::uint8_t> b;u16(b,r);u16(b,c);u16(b,0);
    if(v[0]=='='){double d=std::stod(v.substr(1));std::uint8_t x[8];std::memcpy(x,&d,8);b.insert(b.end(),x,x+8);rec(g,0x0203,b);}
    else {u16(b,v.size());b.push_back(0);b.insert(b.end(),v.begin(),v.end());rec(g,0x0204,b);}}
  rec(g,0x000A,{});
  while(g.size()<4096) g.push_back(0);
  while(g.size()%512) g.push_back(0);
  // The padding above makes this division exact: 5000 bytes become 5120, or 10 sectors.
  std::uint32_t wsec=g.size()/512;
  // sectors: 0 = FAT, 1 = directory, 2.. = workbook
  std::vector<std::uint8_t> f(512,0);
  const std::uint8_t sig[8]={0xD0,0xCF,0x11,0xE0,0xA1,0xB1,0x1A,0xE1}; std::memcpy(&f[0],sig,8);
  auto put16=[&](size_t o,std::uint16_t v){f[o]=v&0xFF;f[o+1]=v>>8;}; auto put32=[&](size_t o,std::uint32_t v){for(int i=0;i<4;i++)f[o+i]=(v>>(8*i))&0xFF;};
  put16(0x18,0x3E);put16(0x1A,3);put16(0x1C,0xFFFE);put16(0x1E,9);put16(0x20,6);
  put32(0x2C,1);put32(0x30,1);put32(0x38,4096);put32(0x3C,0xFFFFFFFE);put32(0x40,0);put32(0x44,0xFFFFFFFE);put32(0x48,0);
  // These 109 four-byte slots end exactly at byte 512. The first names sector 0 as the FAT and the
  // rest are unused.
  put32(0x4C,0); for(int i=1;i<109;i++)put32(0x4C+4*i,0xFFFFFFFF);
  std::vector<std::uint8_t> fat(512,0xFF); auto fput=[&](std::uint32_t i,std::uint32_t v){for(int k=0;k<4;k++)fat[4*i+k]=(v>>(8*k))&0xFF;};
  // A chained entry names the next sector, and 0xFFFFFFFE ends the chain. With 8 workbook sectors,
  // entries 2 to 8 point to 3 to 9 and entry 9 ends. Of 128 entries two are taken, so the workbook
  // may fill at most 126 sectors (64512 bytes).
  fput(0,0xFFFFFFFD); fput(1,0xFFFFFFFE); for(std::uint32_t i=0;i<wsec;i++)fput(2+i,i+1<wsec?3+i:0xFFFFFFFE);
  std::vector<std::uint8_t> dir(512,0);
  // Fills one 128-byte slot. The name's length at byte 64 is in bytes and counts the closing zero:
  // 18 for "Workbook". Both sibling links are none, so the workbook is reached through the root's
  // child index.
  auto entry=[&](int idx,const char16_t* name,std::uint8_t type,std::uint32_t start,std::uint32_t size,std::uint32_t child){size_t o=idx*128;int n=0;for(;name[n];n++){dir[o+2*n]=name[n]&0xFF;dir[o+2*n+1]=name[n]>>8;}
    dir[o+64]=(n+1)*2;dir[o+66]=type;dir[o+67]=1;for(int k=0;k<4;k++){dir[o+68+k]=0xFF;dir[o+72+k]=0xFF;dir[o+76+k]=(child>>(8*k))&0xFF;dir[o+116+k]=(start>>(8*k))&0xFF;dir[o+120+k]=(size>>(8*k))&0xFF;}};
  entry(0,u"Root Entry",5,0xFFFFFFFE,0,1); entry(1,u"Workbook",2,2,g.size(),0xFFFFFFFF);
  for(int i=2;i<4;i++){size_t o=i*128;for(int k=0;k<4;k++){dir[o+68+k]=0xFF;dir[o+72+k]=0xFF;dir[o+76+k]=0xFF;}}
  // This order must match the sector numbers used above. Sector n lies at byte 512 * (n + 1), so
  // the workbook starts at 1536.
  f.insert(f.end(),fat.begin(),fat.end()); f.insert(f.end(),dir.begin(),dir.end()); f.insert(f.end(),g.begin(),g.end());
  return f;}

}  // namespace

std::vector<std::uint8_t> make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference and zip_close releases it; this extra one keeps the
    // buffer alive for reading the result back.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries) {
        // libzip reads the data only at zip_close, so each entry needs a copy that lives until
        // then. The last argument of zip_source_buffer makes libzip free it.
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
                // The index is the list's size before the push, so it points to the string added
                // next. In a first row of "Rate", "", "=5", A1 refers to string 0 and C1 holds 5.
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
            // ODS cells count by order and carry no address, so without an element here the later
            // cells would move left.
            if (v.empty()) content += "<table:table-cell/>";
            else if (v[0] == '=')
                content += "<table:table-cell office:value-type=\"float\" office:value=\"" + v.substr(1) +
                           "\"><text:p>" + v.substr(1) + "</text:p></table:table-cell>";
            else
                content += "<table:table-cell office:value-type=\"string\"><text:p>" + xml_escape(v) +
                           "</text:p></table:table-cell>";
        }
        // The repeat counts here and in the row after the loop describe a huge empty area in a few
        // bytes; a reader that expanded them would add over a million rows.
        content += "<table:table-cell table:number-columns-repeated=\"1000\"/></table:table-row>";
    }
    content += "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>";
    content += "</table:table><table:table table:name=\"Second\"/></office:spreadsheet></office:body>"
               "</office:document-content>";
    return make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

std::vector<std::uint8_t> make_xls(const std::vector<std::vector<std::string>>& rows) { return build_xls(rows); }

// Heights count from the page's bottom edge, so y falls with each line. A4 is about 842 pt high:
// lines sit at 802, 788 and so on, the 58th at about 4, and longer elements do not start a new
// page.
std::vector<std::uint8_t> make_text_pdf(const std::vector<std::vector<std::string>>& pages) {
    // A4 pages, 10 pt lines 14 pt apart from 40 pt below the top, 40 pt in.
    constexpr float kWidthMm = 210.0f, kHeightMm = 297.0f;
    constexpr float kPt = 1.0f / documents::kPointsPerMm;
    documents::PdfDocument pdf("text");
    for (const auto& lines : pages) {
        const auto page = pdf.add_page(kWidthMm, kHeightMm);
        float y = kHeightMm - 40 * kPt;
        for (const std::string& line : lines) {
            pdf.text(page, pdf.font(false), 10, 40 * kPt, y, line);
            y -= 14 * kPt;
        }
    }
    auto bytes = pdf.bytes();
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

}  // namespace qv::test
