/*
 * Turns table rows into an OpenDocument spreadsheet held in memory and puts it, or plain text, at
 * a path the user chose. build_ods_package makes each XML document as a string and hands it to
 * OdsZipBuilder, which packs it, appends it to one buffer and remembers its entry for the
 * directory that finish writes last. Cell text passes through ods_number, which decides between a
 * figure and text, and through xml_escape. Both kinds of save end in replace_file_whole, which
 * checks the path before a byte is written.
 */
#include "services/company_files/ods.hpp"

#include <filesystem>

#include <zlib.h>

#include <charconv>
#include <cstring>
#include <span>

#include "db/company_files.hpp"
#include "util/version.hpp"
#include "util/unicode_space.hpp"

namespace qv::company_files {

namespace {

constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// Day 1 sits in the low five bits and month 1 above them, 32 + 1 = 0x21, with zero years since
// 1980. A fixed stamp keeps the clock out of the package's bytes.
constexpr std::uint16_t kOdsDosDate = 0x0021;  // 1980-01-01
constexpr std::uint16_t kOdsDosTime = 0;

// Decodes one UTF-8 code point at `i` (advancing it); a malformed byte is
// taken alone as U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07;
    // Each further byte adds six bits: E2 80 94 starts with 2, becomes 128, then 128 * 64 + 20 =
    // 8212, which is U+2014.
    for (int k = 1; k < len; ++k) {
        const int c = cont(static_cast<std::size_t>(k));
        if (c < 0) {
            len = 0;
            break;
        }
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    // Reached for a stray continuation byte, an unknown lead or a sequence cut short. Stepping one
    // byte lets the next call start at whatever follows.
    if (len == 0) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
}

struct OdsZipEntry {
    std::string name;
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// Packs the data in a single deflate call. The input size must fit zlib's 32-bit counter, which
// OdsZipBuilder::add checks before calling.
std::expected<std::string, std::string> raw_deflate(std::string_view data) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Negative window bits give a bare deflate stream; a ZIP entry has no place for the zlib
    // header and checksum.
    if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::unexpected(std::string(zs.msg ? zs.msg : "the compressor could not start"));
    }
    // deflateBound gives the largest size this input can need, so one Z_FINISH call can reach the
    // end of the stream; anything but Z_STREAM_END is a failure.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // The message and the output length are taken before deflateEnd closes the stream.
    const std::string why = zs.msg ? zs.msg : "the compressor failed";
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::unexpected(why);
    return out;
}

// An archive built in one growing buffer; entries in the order added.
class OdsZipBuilder {
public:
    // Nothing is appended until the size checks and the packing have passed, so a refused entry
    // leaves the buffer and the entry list as they were.
    std::expected<void, std::string> add(std::string_view name, std::string_view data, bool deflate_it) {
        // Sizes and offsets are 32-bit fields here, and their highest value is kept out because
        // ZIP64 uses it as a marker.
        constexpr std::size_t kLimit = 0xFFFFFFFFu;
        if (data.size() >= kLimit || bytes_.size() >= kLimit) {
            return std::unexpected(std::string("the spreadsheet is too large for an archive without ZIP64"));
        }
        OdsZipEntry e;
        e.name = std::string(name);
        e.deflated = deflate_it;
        e.size = static_cast<std::uint32_t>(data.size());
        e.crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        std::string packed;
        if (deflate_it) {
            auto d = raw_deflate(data);
            if (!d) return std::unexpected(d.error());
            packed = std::move(*d);
        }
        // A stored entry is viewed straight from the caller's data, a packed one from `packed`,
        // which must therefore live until the append.
        const std::string_view body = deflate_it ? std::string_view(packed) : data;
        // The fixed header below is 30 bytes, so 64 plus the name leaves room to spare.
        if (body.size() >= kLimit || bytes_.size() + body.size() + 64 + name.size() >= kLimit) {
            return std::unexpected(std::string("the spreadsheet is too large for an archive without ZIP64"));
        }
        e.compressed_size = static_cast<std::uint32_t>(body.size());
        e.offset = static_cast<std::uint32_t>(bytes_.size());
        put32(bytes_, 0x04034b50);
        put16(bytes_, 20);  // version needed to extract: 2.0
        put16(bytes_, 0);   // flags
        put16(bytes_, deflate_it ? 8 : 0);
        put16(bytes_, kOdsDosTime);
        put16(bytes_, kOdsDosDate);
        put32(bytes_, e.crc);
        put32(bytes_, e.compressed_size);
        put32(bytes_, e.size);
        put16(bytes_, static_cast<std::uint16_t>(name.size()));
        put16(bytes_, 0);  // no extra field
        bytes_.append(name);
        bytes_.append(body);
        entries_.push_back(std::move(e));
        return {};
    }

    // Callable only on an rvalue, since it moves the buffer out and the builder is spent
    // afterwards.
    std::string finish() && {
        const auto cd_offset = static_cast<std::uint32_t>(bytes_.size());
        // The directory repeats each entry's method, stamp, checksum and sizes, and these must
        // agree with its local header: a change to the header in add belongs here too.
        for (const auto& e : entries_) {
            put32(bytes_, 0x02014b50);
            put16(bytes_, 20);  // made by: 2.0
            put16(bytes_, 20);
            put16(bytes_, 0);
            put16(bytes_, e.deflated ? 8 : 0);
            put16(bytes_, kOdsDosTime);
            put16(bytes_, kOdsDosDate);
            put32(bytes_, e.crc);
            put32(bytes_, e.compressed_size);
            put32(bytes_, e.size);
            put16(bytes_, static_cast<std::uint16_t>(e.name.size()));
            put16(bytes_, 0);  // extra
            put16(bytes_, 0);  // comment
            put16(bytes_, 0);  // disk
            put16(bytes_, 0);  // internal attributes
            put32(bytes_, 0);  // external attributes
            put32(bytes_, e.offset);
            bytes_.append(e.name);
        }
        const auto cd_size = static_cast<std::uint32_t>(bytes_.size() - cd_offset);
        put32(bytes_, 0x06054b50);
        put16(bytes_, 0);
        put16(bytes_, 0);
        put16(bytes_, static_cast<std::uint16_t>(entries_.size()));
        put16(bytes_, static_cast<std::uint16_t>(entries_.size()));
        put32(bytes_, cd_size);
        put32(bytes_, cd_offset);
        put16(bytes_, 0);  // no comment
        return std::move(bytes_);
    }

private:
    std::string bytes_;
    std::vector<OdsZipEntry> entries_;
};

// Names the XML documents build_ods_package adds besides this one; another added there needs its
// line here. The entry for "/" repeats kOdsMimeType.
std::string ods_manifest_xml() {
    std::string s(kXmlDeclaration);
    s += R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)";
    s += R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)";
    s += R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)";
    s += R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)";
    s += R"(<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>)";
    s += "</manifest:manifest>";
    return s;
}

// Left empty: the one style in use, bold, is declared inside the content document.
std::string ods_styles_xml() {
    std::string s(kXmlDeclaration);
    s += R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" office:version="1.2"><office:styles/></office:document-styles>)";
    return s;
}

std::string ods_meta_xml() {
    std::string s(kXmlDeclaration);
    s += R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" office:version="1.2"><office:meta><meta:generator>)";
    s += xml_escape("Quorvane " + std::string(util::kAppVersion));
    s += "</meta:generator></office:meta></office:document-meta>";
    return s;
}

}  // namespace

std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte works for UTF-8, as the bytes of a longer character are all 0x80 or above
    // and match no case.
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML 1.0 cannot hold these characters even as references. The test uses the
                // unsigned value because a signed char would make bytes from 0x80 up negative, and
                // accented letters would be dropped.
                if (c < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') break;
                out += ch;
        }
    }
    return out;
}

// Collects bare digits and points in `buffer`, keeps the sign apart and parses at the end.
// "($1,234.50)" loses its brackets, "$" and comma, leaves "1234.50" and answers -1234.5.
std::optional<double> ods_number(std::string_view t) {
    if (t == "-" || t == "\u2014") return std::nullopt;
    bool negative = false;
    std::string_view body = t;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        body = util::trim_unicode_space(t.substr(1, t.size() - 2));
        negative = true;
    }
    std::string buffer;
    bool has_digit = false;
    for (std::size_t i = 0; i < body.size();) {
        const char32_t cp = next_code_point(body, i);
        if (cp >= U'0' && cp <= U'9') {
            buffer += static_cast<char>(cp);
            has_digit = true;
        } else if (cp == U'.') {
            buffer += '.';
        } else if (cp == U' ' || cp == U'$' || cp == U'%' || cp == U',' || cp == 0x00A0) {
            continue;
        } else if (cp == U'+' && buffer.empty()) {
            continue;
        } else if ((cp == U'-' || cp == 0x2212) && buffer.empty()) {
            // The sign flips rather than sets, so "(-5)" is 5. It counts only before the first
            // digit or point: "5-" is text.
            negative = !negative;
        } else {
            return std::nullopt;
        }
    }
    if (!has_digit) return std::nullopt;
    double value = 0;
    const char* first = buffer.data();
    const char* last = first + buffer.size();
    // The parse must use up the whole buffer: "1.2.3" stops at its second point and is text. A
    // figure beyond a double's range is text too.
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc() || end != last) return std::nullopt;
    return negative ? -value : value;
}

std::string plain_shortest_decimal(double value) {
    // In fixed form the largest double takes 309 digits and the smallest ones about 326
    // characters, so 400 hold any finite value.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

std::string ods_content_xml(std::string_view sheet_name, const std::vector<models::OdsRow>& rows) {
    // At least one column even without rows; otherwise as many as the widest row has cells.
    // Shorter rows are not filled up.
    std::size_t columns = 1;
    for (const auto& r : rows) columns = std::max(columns, r.cells.size());
    std::string s(kXmlDeclaration);
    s += R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2">)";
    s += R"(<office:automatic-styles><style:style style:name="bold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>)";
    s += "<office:body><office:spreadsheet><table:table table:name=\"";
    s += xml_escape(sheet_name);
    s += "\"><table:table-column table:number-columns-repeated=\"" + std::to_string(columns) + "\"/>";
    for (const auto& row : rows) {
        s += "<table:table-row>";
        if (row.cells.empty()) s += "<table:table-cell/>";
        for (const auto& cell : row.cells) {
            const std::string_view t = util::trim_unicode_space(cell);
            // A blank cell is still written, or the cells after it would move one column left.
            if (t.empty()) {
                s += "<table:table-cell/>";
                continue;
            }
            // A figure is saved twice: the value a spreadsheet counts with and, below, the trimmed
            // text of the cell. "($1,234.50)" gets office:value -1234.5. The tag stays open here
            // so that the bold style can still be added.
            if (auto n = ods_number(t)) {
                s += "<table:table-cell office:value-type=\"float\" office:value=\"" + plain_shortest_decimal(*n) + "\"";
            } else {
                s += "<table:table-cell office:value-type=\"string\"";
            }
            if (row.bold) s += " table:style-name=\"bold\"";
            s += "><text:p>";
            s += xml_escape(t);
            s += "</text:p></table:table-cell>";
        }
        s += "</table:table-row>";
    }
    s += "</table:table></office:spreadsheet></office:body></office:document-content>";
    return s;
}

std::expected<std::string, std::string> build_ods_package(std::string_view sheet_name,
                                                          const std::vector<models::OdsRow>& rows) {
    OdsZipBuilder zip;
    auto add = [&](std::string_view name, const std::string& data, bool deflate_it) {
        return zip.add(name, data, deflate_it);
    };
    const std::string mime(kOdsMimeType);
    // The type comes first and unpacked so that a reader can find it at a fixed place: 30 header
    // bytes and the 8 of the name put its text at byte 38.
    std::expected<void, std::string> r = add("mimetype", mime, false);
    if (r) r = add("META-INF/manifest.xml", ods_manifest_xml(), true);
    if (r) r = add("content.xml", ods_content_xml(sheet_name, rows), true);
    if (r) r = add("styles.xml", ods_styles_xml(), true);
    if (r) r = add("meta.xml", ods_meta_xml(), true);
    if (!r) return std::unexpected("Could not build the spreadsheet: " + r.error());
    return std::move(zip).finish();
}

std::expected<void, std::string> check_save_path(std::string_view path) {
    // A NUL is refused because the system's path would end there and name another file.
    if (path.empty() || path.find('\0') != std::string_view::npos || !std::filesystem::path(path).is_absolute())
        return std::unexpected(std::string("Choose where to save the file."));
    // A folder, or a path ending in one, has no file name to save under
    // (an extension added to it would make a hidden ".csv").
    const std::filesystem::path chosen(path);
    // Empty for a path ending in "/", so "/home/a/" is refused even when no such folder exists.
    const std::string name = chosen.filename().string();
    std::error_code ec;
    if (name.empty() || name == "." || name == ".." || std::filesystem::is_directory(chosen, ec))
        return std::unexpected(std::string("That is a folder. Choose a file name to save to."));
    return {};
}

std::expected<void, std::string> replace_file_whole(const std::string& path, std::string_view bytes,
                                                    std::string_view failure_words) {
    if (auto chosen = check_save_path(path); !chosen) return chosen;
    auto w = db::write_file(path, std::span<const char>(bytes.data(), bytes.size()));
    // A full or read-only disk is already said whole (db::write_file).
    if (!w && w.error().kind() == AppError::Kind::Storage) return std::unexpected(w.error().message());
    if (!w) return std::unexpected(std::string(failure_words) + w.error().message());
    return {};
}

// The package is finished in memory before the path is touched, so a failed build leaves a file
// already there as it was.
std::expected<void, std::string> write_ods_file(const std::string& path, std::string_view sheet_name,
                                                const std::vector<models::OdsRow>& rows) {
    auto package = build_ods_package(sheet_name, rows);
    if (!package) return std::unexpected(package.error());
    return replace_file_whole(path, *package, "Failed to write file: ");
}

std::expected<void, std::string> write_text_file(const std::string& path, std::string_view content) {
    return replace_file_whole(path, content, "Failed to write file: ");
}

}  // namespace qv::company_files
