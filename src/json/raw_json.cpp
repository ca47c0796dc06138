/*
 * Carries JSON as text: reading goes through a value tree and keeps its rewritten text, writing
 * passes that text through, and building parses it again.
 */
#include "json/raw_json.hpp"

#include "json/json.hpp"

namespace qv::json {

bool Codec<RawJson>::read(Source& s, void* p) {
    Value v;
    if (!s.read_value(v)) return false;
    static_cast<RawJson*>(p)->text = json::write(v);
    return true;
}

void Codec<RawJson>::write(Writer& w, const void* p) {
    const auto& raw = *static_cast<const RawJson*>(p);
    if (raw.text.empty()) w.null();
    else w.raw_value(raw.text);
}

void Codec<RawJson>::build(Value& v, const void* p) {
    // Text that does not parse builds as a default Value.
    auto parsed = parse(static_cast<const RawJson*>(p)->text);
    v = parsed ? std::move(*parsed) : Value();
}

void Codec<RawJson>::sample(Sampler& sm, void* p) { static_cast<RawJson*>(p)->text = json::write(sm.value(2)); }

}  // namespace qv::json
