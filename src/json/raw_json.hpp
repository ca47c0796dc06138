// A reply whose JSON text is produced elsewhere in one pass (a document too
// large to build as a value tree first): written as it is. Read as any JSON
// value, kept as its compact text.
#pragma once

#include <string>

#include "json/codec.hpp"

namespace qv::json {

struct RawJson {
    std::string text;  // one complete JSON value
};

template <>
struct Codec<RawJson> {
    static bool read(Source& s, void* p);
    static void write(Writer& w, const void* p);
    static void build(Value& v, const void* p);
    static void sample(Sampler& sm, void* p);
};

}  // namespace qv::json
