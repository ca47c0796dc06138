/*
 * Builds a PDF in one growing byte buffer, noting where each object starts so that finish() can
 * turn those offsets into the cross-reference table. Numbers come from reserve() before the
 * objects are written, which lets an object refer to one that follows it. The free functions
 * format the numbers and text strings that go into page content and dictionaries.
 */
#include "services/documents/pdf_objects.hpp"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace pdf_objects_detail {

void append(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

std::vector<std::uint8_t> deflate_bytes(std::span<const std::uint8_t> data) {
    // compressBound gives the worst case, so the output always has room; compress2 then replaces
    // size with the length really used, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK) return {};
    out.resize(size);
    return out;
}

void append_hex4(std::string& out, unsigned v) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

}  // namespace pdf_objects_detail

std::vector<std::uint8_t> pdf_deflate(std::span<const std::uint8_t> data) {
    return pdf_objects_detail::deflate_bytes(data);
}

// The four bytes above 0x7F in the comment line mark the file as binary to tools that would treat
// it as text.
PdfObjects::PdfObjects() { pdf_objects_detail::append(out_, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

int PdfObjects::reserve() {
    // The 0 holds the slot until the object is written; the new length is the number, so the first
    // is 1.
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
}

void PdfObjects::object(int num, std::string_view body) {
    // Taken before anything is appended, because the table must point at the first digit of the
    // object number. A number never handed out, 0 included, makes at() throw.
    offsets_.at(static_cast<std::size_t>(num) - 1) = out_.size();
    pdf_objects_detail::append(out_, std::to_string(num));
    pdf_objects_detail::append(out_, " 0 obj\n");
    pdf_objects_detail::append(out_, body);
    pdf_objects_detail::append(out_, "\nendobj\n");
}

void PdfObjects::stream(int num, std::string_view dict, std::span<const std::uint8_t> data, bool compress) {
    std::vector<std::uint8_t> packed;
    if (compress) {
        packed = pdf_objects_detail::deflate_bytes(data);
        if (packed.empty() && !data.empty()) compress = false;  // kept plain rather than lost
    }
    const std::span<const std::uint8_t> body = compress ? std::span<const std::uint8_t>(packed) : data;
    offsets_.at(static_cast<std::size_t>(num) - 1) = out_.size();
    std::string head = std::to_string(num) + " 0 obj\n<<";
    head += dict;
    // The length is that of the bytes stored, after compression, without the newline before
    // endstream; the filter is named only if they really are compressed.
    head += " /Length " + std::to_string(body.size());
    if (compress) head += " /Filter /FlateDecode";
    head += " >>\nstream\n";
    pdf_objects_detail::append(out_, head);
    out_.insert(out_.end(), body.begin(), body.end());
    pdf_objects_detail::append(out_, "\nendstream\nendobj\n");
}

void PdfObjects::stream(int num, std::string_view dict, std::string_view data, bool compress) {
    stream(num, dict,
           std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), compress);
}

std::vector<std::uint8_t> PdfObjects::finish(int root, int info) {
    const std::size_t xref = out_.size();
    // One more than the objects handed out, for entry 0, the head of the free list.
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char line[24];
    for (const auto off : offsets_) {
        // Readers find an entry by multiplying, so each must be exactly 20 bytes: ten digits, five
        // digits, the letter and the separators, newline included.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        table += line;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + std::to_string(root) + " 0 R";
    if (info) table += " /Info " + std::to_string(info) + " 0 R";
    table += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    pdf_objects_detail::append(out_, table);
    return std::move(out_);
}

void append_pdf_number(std::string& out, float v) {
    if (!std::isfinite(v)) v = 0;
    // Rounding -0.0004 gives -0.0, which the comparison below turns into plain 0 so that no "-0"
    // is written.
    const double rounded = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 3);
    if (ec != std::errc{}) {
        out += '0';
        return;
    }
    // Three decimals are always present, so the zeros stripped can't reach past the point:
    // "100.000" becomes "100." and then "100".
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    while (s.ends_with('0')) s.remove_suffix(1);
    if (s.ends_with('.')) s.remove_suffix(1);
    out += s;
}

std::string pdf_text_string(std::string_view utf8) {
    bool plain = true;
    for (const char ch : utf8) plain = plain && ch >= 0x20 && ch <= 0x7E;
    if (plain) {
        std::string literal = "(";
        for (const char ch : utf8) {
            if (ch == '(' || ch == ')' || ch == '\\') literal += '\\';
            literal += ch;
        }
        return literal + ")";
    }
    std::string out = "<FEFF";
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = next_code_point(utf8, pos);
        pos += cp.length;
        if (cp.value >= 0x10000) {
            // Beyond the 16-bit range a character takes a surrogate pair: U+1F600 leaves 0xF600,
            // whose upper bits give D83D and lower ten bits DE00.
            const char32_t v = cp.value - 0x10000;
            pdf_objects_detail::append_hex4(out, 0xD800 + (v >> 10));
            pdf_objects_detail::append_hex4(out, 0xDC00 + (v & 0x3FF));
        } else {
            pdf_objects_detail::append_hex4(out, cp.value);
        }
    }
    return out + ">";
}

}  // namespace qv::documents
