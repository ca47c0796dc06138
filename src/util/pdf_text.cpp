#include "util/pdf_text.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace qv::util {

namespace {

// The PDF reader's own library (util/pdf_text_poppler.cpp) and its entry.
constexpr const char* kReaderLibrary = "libquorvane-pdf-text.so";
constexpr const char* kReaderEntry = "qv_read_pdf_text";
using ReadPdfText = void (*)(const std::uint8_t*, std::size_t, std::size_t, PdfText*);

// The folder of the running program, with a trailing '/', or "" when unknown.
std::string program_folder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string p(path, static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

struct Reader {
    ReadPdfText read = nullptr;
    std::string error;  // when read is null
};

// Where the reader is looked for, in turn: already loaded or on the library
// path (a program linked with it, like the tests); beside the program (the
// build tree, where the desktop program and the import tool are written);
// and ../lib/quorvane beside it (installed).
Reader load_reader() {
    const std::string folder = program_folder();
    const std::string places[] = {kReaderLibrary, folder + kReaderLibrary,
                                  folder + "../lib/quorvane/" + kReaderLibrary};
    std::string first_error;
    for (const std::string& place : places) {
        if (place != kReaderLibrary && folder.empty()) continue;
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            if (first_error.empty() && place != kReaderLibrary && why != nullptr) first_error = why;
            continue;
        }
        // Never closed: poppler keeps state of its own for the program's life.
        if (auto* read = reinterpret_cast<ReadPdfText>(::dlsym(handle, kReaderEntry))) return Reader{read, {}};
        return Reader{nullptr, std::string("the PDF reader ") + place + " has no " + kReaderEntry +
                                   "; install Quorvane again"};
    }
    return Reader{nullptr, std::string("the PDF reader (") + kReaderLibrary + ") could not be loaded" +
                               (first_error.empty() ? std::string() : ": " + first_error) +
                               "; install Quorvane again"};
}

}  // namespace

PdfText extract_pdf_text(std::span<const std::uint8_t> bytes, std::size_t max_bytes) {
    // Loaded on the first document, once for the program (any thread).
    static const Reader reader = load_reader();
    if (reader.read == nullptr) {
        PdfText out;
        out.error = reader.error;
        return out;
    }
    PdfText out;
    reader.read(bytes.data(), bytes.size(), max_bytes, &out);
    return out;
}

}  // namespace qv::util
