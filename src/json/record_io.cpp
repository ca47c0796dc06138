// The generic record and enumeration code: one reader, writer and builder
// driven by a record's field table, whatever the record.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "json/record.hpp"

namespace qv::json {

namespace {

// Each view is printed with its length as the precision, because a string_view need not end in a
// zero byte.
[[noreturn]] void table_error(std::string_view what, std::string_view name, std::string_view key) {
    std::fprintf(stderr, "JSON table of %.*s: %.*s `%.*s`\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(what.size()), what.data(), static_cast<int>(key.size()), key.data());
    std::abort();
}

// Which fields an object has named so far. Inline for records of up to 256
// fields, on the heap beyond.
class SeenSet {
public:
    explicit SeenSet(std::size_t n) {
        // Rounds up to whole words: 257 fields take (257 + 63) / 64 = 5. Up to 256 fields heap_
        // stays empty, which is how the other methods know to use inline_.
        if (n > 256) heap_.assign((n + 63) / 64, 0);
    }
    bool test_and_set(std::size_t i) {
        std::uint64_t* w = heap_.empty() ? &inline_[i / 64] : &heap_[i / 64];
        // Field 70, for example, is bit 6 of word 1.
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        const bool was = (*w & bit) != 0;
        *w |= bit;
        return was;
    }
    bool test(std::size_t i) const {
        const std::uint64_t w = heap_.empty() ? inline_[i / 64] : heap_[i / 64];
        return (w >> (i % 64)) & 1;
    }

private:
    std::uint64_t inline_[4] = {};
    std::vector<std::uint64_t> heap_;
};

// Called once next() has reported an object. Each known key is read straight into its member, and
// the fields not named are settled afterwards. A failure leaves the members read so far changed,
// so the caller must not take obj as whole.
bool read_object_form(Source& s, const RecordDesc& d, void* obj) {
    if (!s.enter_object()) return false;
    const std::size_t n = d.fields.size();
    SeenSet seen(n);
    std::size_t hint = 0;
    for (;;) {
        bool more = false;
        std::string_view key;
        if (!s.next_key(more, key)) return false;
        if (!more) break;
        const int fi = d.find(key, hint);
        // Unknown keys and the keys of not_read fields both give -1. Their values are skipped, and
        // a repeat of such a key is not reported as a duplicate.
        if (fi < 0) {
            if (!s.skip()) return false;
            continue;
        }
        const auto i = static_cast<std::size_t>(fi);
        // Tested before the value is read, so a repeated key cannot overwrite the first value.
        if (seen.test_and_set(i)) {
            std::string m = "duplicate field `";
            m += key;
            m += '`';
            return s.fail(std::move(m));
        }
        // Keys in declaration order then match at the first comparison in find(). After the last
        // field the hint equals n, which find() accepts and ignores.
        hint = i + 1;
        const FieldDesc& f = d.fields[i];
        if (!f.codec->read(s, f.in(obj))) return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const FieldDesc& f = d.fields[i];
        // find() never returns a not_read field, so without this test a required one would always
        // be reported as missing.
        if (!f.read || seen.test(i)) continue;
        switch (f.presence) {
            case Presence::Required: {
                std::string m = "missing field `";
                m += f.key;
                m += '`';
                return s.fail(std::move(m));
            }
            case Presence::Optional:
                // Clears what the member held before the read, so that a missing key does not
                // leave an old value behind.
                if (f.codec->reset) f.codec->reset(f.in(obj));
                break;
            case Presence::Defaulted: break;
        }
    }
    return true;
}

// Elements go to the read fields in declaration order, so reordering a field table changes what an
// array means.
bool read_array_form(Source& s, const RecordDesc& d, void* obj) {
    if (!s.enter_array()) return false;
    std::size_t position = 0;  // among the fields that take an element
    bool ended = false;
    for (const FieldDesc& f : d.fields) {
        if (!f.read) continue;
        // Once the array has ended, no more elements are asked for; the remaining fields only have
        // to be Defaulted.
        if (!ended) {
            bool more = false;
            if (!s.next_element(more)) return false;
            ended = !more;
        }
        if (ended) {
            // Optional fields fail here too. With three required fields and [1, 2], the third one
            // stops at position 2: "invalid length 2, expected struct T with 3 elements".
            if (f.presence != Presence::Defaulted) {
                std::string m = "invalid length ";
                m += std::to_string(position);
                m += ", expected ";
                m += d.expecting_len;
                return s.fail(std::move(m));
            }
        } else if (!f.codec->read(s, f.in(obj))) {
            return false;
        }
        ++position;
    }
    // If the fields ran out first, the end of the array has not been met yet and
    // end_record_array() has to deal with it.
    return ended || s.end_record_array();
}

}  // namespace

// The keys stay views, so their text must outlive the table; string literals do.
RecordDesc::RecordDesc(std::string_view name_in, std::vector<FieldDesc> fields_in)
    : name(name_in), fields(std::move(fields_in)) {
    expecting = "struct " + name;
    quoted_keys.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (fields[j].key == fields[i].key) table_error("key used twice", name, fields[i].key);
        }
        std::string q;
        append_quoted(q, fields[i].key);
        // Unwritten fields get an entry too, so that quoted_keys[i] belongs to fields[i], as
        // write_record() assumes.
        quoted_keys.push_back(std::move(q));
        if (fields[i].read) ++array_len;
    }
    // "with 1 element" for a one-field record, "with {N} elements" otherwise.
    expecting_len = expecting + " with " + std::to_string(array_len) + (array_len == 1 ? " element" : " elements");
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].written) built_order.push_back(i);
    // Fields declared as name, id, kind give the order 1, 2, 0. Keys are unique by now, so the
    // order has no ties.
    std::sort(built_order.begin(), built_order.end(),
              [this](std::size_t a, std::size_t b) { return fields[a].key < fields[b].key; });
}

// The hint is only a shortcut: a wrong one costs one failed comparison before the full scan.
int RecordDesc::find(std::string_view key, std::size_t hint) const {
    const std::size_t n = fields.size();
    if (hint < n) {
        const FieldDesc& f = fields[hint];
        if (f.key.size() == key.size() && f.read && f.key == key) return static_cast<int>(hint);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const FieldDesc& f = fields[i];
        if (f.key.size() == key.size() && f.read && f.key == key) return static_cast<int>(i);
    }
    return -1;
}

// Names must be unique, but values may repeat; a repeat makes the table not dense, and
// enum_name_of() then gives the first name listed for that value.
EnumDesc::EnumDesc(std::vector<std::pair<std::int64_t, std::string_view>> entries) {
    dense = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (entries[j].second == entries[i].second) table_error("name used twice", "enumeration", entries[i].second);
        }
        values.push_back(entries[i].first);
        names.push_back(entries[i].second);
        // Values 0, 1, 2 keep the table dense; 1, 2, 3 or a gap do not.
        if (entries[i].first != static_cast<std::int64_t>(i)) dense = false;
    }
    auto tick = [](std::string_view n) { return "`" + std::string(n) + "`"; };
    if (names.size() == 1) {
        expected = tick(names[0]);
    } else if (names.size() == 2) {
        expected = tick(names[0]) + " or " + tick(names[1]);
    } else if (!names.empty()) {
        expected = "one of ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) expected += ", ";
            expected += tick(names[i]);
        }
    } else {
        expected = "no variant";
    }
}

int EnumDesc::find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() == name.size() && names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string EnumDesc::unknown_variant(std::string_view text) const {
    std::string m = "unknown variant `";
    m += text;
    m += "`, expected ";
    m += expected;
    return m;
}

namespace detail {

void misplaced_flag(std::string_view flag, std::string_view key) { table_error(flag, "a record", key); }

// next() only reports that an object or array begins; the form reader chosen here enters it.
bool read_record(Source& s, const RecordDesc& d, void* obj) {
    Token t;
    if (!s.next(t)) return false;
    if (t.kind == TokenKind::Object) return read_object_form(s, d, obj);
    if (t.kind == TokenKind::Array) return read_array_form(s, d, obj);
    return s.invalid_type(t, d.expecting);
}

void write_record(Writer& w, const RecordDesc& d, const void* obj) {
    w.begin_object();
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const FieldDesc& f = d.fields[i];
        // The absent test comes before the key is written, since a key without a value would break
        // the object.
        if (!f.written || (f.absent && f.absent(f.in(obj)))) continue;
        w.quoted_key(d.quoted_keys[i]);
        f.codec->write(w, f.in(obj));
    }
    w.end_object();
}

void build_record(Value& out, const RecordDesc& d, const void* obj) {
    Object o;
    // An upper bound: fields omitted while absent leave some of it unused.
    o.reserve(d.built_order.size());
    for (const std::size_t i : d.built_order) {
        const FieldDesc& f = d.fields[i];
        if (f.absent && f.absent(f.in(obj))) continue;
        // The member is added first with an empty Value, so that the codec fills it in place.
        o.push_back(Member{std::string(f.key), Value()});
        f.codec->build(o.back().value, f.in(obj));
    }
    out = Value(std::move(o));
}

// Fields that are only read or only written keep their initial values, as they could not survive a
// round trip. The depth is raised while the members are sampled, so nested records see how deep
// they are.
void sample_record(Sampler& sm, const RecordDesc& d, void* obj) {
    ++sm.depth;
    for (const FieldDesc& f : d.fields) {
        if (f.read && f.written) f.codec->sample(sm, f.in(obj));
    }
    --sm.depth;
}

// No range check: index must be below enum_size(), so a -1 from enum_find() has to be ruled out
// first.
std::int64_t enum_value_at(const EnumDesc& e, std::size_t index) { return e.values[index]; }

std::string_view enum_name_of(const EnumDesc& e, std::int64_t value) {
    // In a dense table the value is its own index. The sign is tested before the cast, which would
    // turn -1 into a huge index. A value without a name gives an empty view.
    if (e.dense) {
        if (value >= 0 && static_cast<std::size_t>(value) < e.names.size()) return e.names[static_cast<std::size_t>(value)];
        return {};
    }
    for (std::size_t i = 0; i < e.values.size(); ++i) {
        if (e.values[i] == value) return e.names[i];
    }
    return {};
}

std::size_t enum_size(const EnumDesc& e) { return e.names.size(); }

int enum_find(const EnumDesc& e, std::string_view name) { return e.find(name); }

namespace {
// Built on first use, because registrars in different source files run during static
// initialisation in no fixed order; a plain global might not exist yet when the first one runs.
std::vector<RegisteredRecord>& registry() {
    static std::vector<RegisteredRecord> r;
    return r;
}
std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
}
}  // namespace

RecordRegistrar::RecordRegistrar(RegisteredRecord r) {
    std::lock_guard lock(registry_mutex());
    registry().push_back(r);
}

const std::vector<RegisteredRecord>& registered_records() {
    std::lock_guard lock(registry_mutex());
    return registry();
}

}  // namespace detail

}  // namespace qv::json
