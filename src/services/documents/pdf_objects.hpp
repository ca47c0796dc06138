// The bytes of a PDF file built object by object: numbered objects and
// streams (compressed with Flate where asked), the cross-reference table and
// the trailer. Object numbers are handed out first and the objects written
// in any order; finish() lists every number handed out, so each must have
// been written by then.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::documents {

class PdfObjects {
public:
    PdfObjects();

    // A new object number (from 1).
    int reserve();
    // `num 0 obj <body> endobj`.
    void object(int num, std::string_view body);
    // A stream object: `dict` holds the dictionary's entries apart from
    // /Length and /Filter, which are added (Flate when `compress`).
    void stream(int num, std::string_view dict, std::span<const std::uint8_t> data, bool compress = true);
    void stream(int num, std::string_view dict, std::string_view data, bool compress = true);

    // The whole file with `root` as the catalog and `info` (0: none) as the
    // information dictionary.
    std::vector<std::uint8_t> finish(int root, int info);

private:
    std::vector<std::uint8_t> out_;
    std::vector<std::size_t> offsets_;  // by object number - 1
};

// `data` compressed with Flate (zlib, level 6), for a stream written with
// compress = false and " /Filter /FlateDecode" in its dictionary; empty when
// compression fails.
std::vector<std::uint8_t> pdf_deflate(std::span<const std::uint8_t> data);

// Appends `v` with at most three decimals, trailing zeros dropped ("12.5",
// "0", "-3.125").
void append_pdf_number(std::string& out, float v);

// `text` as a PDF text string: printable ASCII as a literal "(...)", any
// other text UTF-16BE with its byte-order mark, in hex.
std::string pdf_text_string(std::string_view utf8);

}  // namespace qv::documents
