// What outside PDF readers say of a document: qpdf's structural check and
// poppler's text extraction and rendering (pdftotext, pdffonts, pdftoppm),
// each run on the bytes saved to a temporary file. A sound file gets "" back;
// otherwise every complaint, tool by tool.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace qv::test {

struct ToolRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline ToolRun run_tool(const std::string& command) {
    ToolRun r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string pdf_tool_complaints(const std::vector<std::uint8_t>& bytes) {
    TempDir dir;
    const auto file = (dir / "doc.pdf").string();
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string complaints;
    const auto qpdf = run_tool("qpdf --check '" + file + "'");
    if (qpdf.status != 0 || qpdf.output.find("No syntax or stream encoding errors found") == std::string::npos ||
        qpdf.output.find("WARNING") != std::string::npos)
        complaints += "qpdf (exit " + std::to_string(qpdf.status) + "): " + qpdf.output + "\n";
    const std::string poppler[] = {"pdftotext '" + file + "' /dev/null", "pdffonts '" + file + "' > /dev/null",
                                   "pdftoppm -r 20 -png '" + file + "' '" + (dir / "page").string() + "'"};
    for (const auto& cmd : poppler) {
        const auto r = run_tool(cmd);
        if (r.status != 0 || !r.output.empty())
            complaints += cmd.substr(0, cmd.find(' ')) + " (exit " + std::to_string(r.status) + "): " + r.output + "\n";
    }
    return complaints;
}

}  // namespace qv::test
