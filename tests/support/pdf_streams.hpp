// The content streams of a PDF, inflated, for tests that look at the drawing
// operators themselves (a translation "cm", a saved state "q").
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Every "stream … endstream" body, inflated when it is Flate data, joined
// with line feeds.
inline std::string pdf_content_streams(const std::vector<std::uint8_t>& bytes) {
    const std::string pdf(bytes.begin(), bytes.end());
    std::string out;
    for (std::size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
            at += 6;
            continue;
        }
        std::size_t start = at + 6;
        if (start < pdf.size() && pdf[start] == '\r') ++start;
        if (start < pdf.size() && pdf[start] == '\n') ++start;
        const auto end = pdf.find("endstream", start);
        if (end == std::string::npos) break;
        std::string inflated(1 << 20, '\0');
        uLongf len = inflated.size();
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &len,
                       reinterpret_cast<const Bytef*>(pdf.data() + start), end - start) == Z_OK) {
            out.append(inflated, 0, len);
        } else {
            out.append(pdf, start, end - start);
        }
        out += '\n';
        at = end + 9;
    }
    return out;
}

}  // namespace qv::test
