/*
 * Runs a codec's read or write through its function pointers, over a value tree or a text, and
 * hands back the source's message when a read fails.
 */
#include "json/io.hpp"

#include "json/sources.hpp"

namespace qv::json::detail {

bool read_from_value(const Value& v, const CodecOps& ops, void* out, std::string& error) {
    ValueSource src(v);
    if (ops.read(src, out)) return true;
    error = src.error();
    return false;
}

bool read_from_text(std::string_view text, const CodecOps& ops, void* out, std::string& error) {
    TextSource src(text);
    // finish() runs only after a successful read, so the codec's own failure is the one reported,
    // not the text left behind it.
    if (ops.read(src, out) && src.finish()) return true;
    error = src.error();
    return false;
}

bool read_from_text_unique_keys(std::string_view text, const CodecOps& ops, void* out, std::string& error) {
    TextSource src(text);
    src.require_unique_keys();
    if (ops.read(src, out) && src.finish()) return true;
    error = src.error();
    return false;
}

void write_with(std::string& out, const CodecOps& ops, const void* in, bool indented) {
    Writer w(out, indented);
    ops.write(w, in);
}

}  // namespace qv::json::detail
