/*
 * Finds where records close in a JSON text, without building a tree, and adds a member to them by
 * copying the text around those points. find_records() drives one RecordFinder over the text,
 * noting for each record its closing offset, its id and whether the key is already there.
 * with_member_at_end() takes that list, pairs it with values by index and inserts before each
 * closing brace. The offsets hold only for the very text that was searched.
 */
#include "json/records_in_text.hpp"

#include <cstdint>

#include "json/codec.hpp"
#include "json/io.hpp"
#include "json/sources.hpp"
#include "json/writer.hpp"

namespace qv::json {

namespace {

class RecordFinder {
public:
    RecordFinder(std::string_view text, std::string_view key, std::string_view id_key)
        : src_(text), key_(key), id_key_(id_key) {}

    TextSource& source() { return src_; }
    std::vector<FoundRecord>& found() { return found_; }

    // The value that follows: a record or an array of them at `place`.
    bool records_at(std::size_t place) {
        Token t;
        if (!src_.next(t)) return false;
        if (t.kind == TokenKind::Object) return record(place);
        if (t.kind != TokenKind::Array) return true;  // a scalar, read whole by next()
        if (!src_.enter_array()) return false;
        for (;;) {
            bool more = false;
            if (!src_.next_element(more)) return false;
            if (!more) return true;
            Token e;
            if (!src_.next(e)) return false;
            if (e.kind == TokenKind::Object) {
                if (!record(place)) return false;
            } else if (e.kind == TokenKind::Array) {
                // Records are found one level deep: [{}, [{}]] gives one record, not two.
                if (!src_.skip()) return false;
            }
        }
    }

    // The members of the top-level object named in `members`, each a place.
    bool members_of_top(std::span<const std::string_view> members) {
        Token t;
        if (!src_.next(t)) return false;
        // The array has only been reported so far, so it still has to be read past.
        if (t.kind == TokenKind::Array) return src_.skip();
        if (t.kind != TokenKind::Object) return true;
        if (!src_.enter_object()) return false;
        for (;;) {
            bool more = false;
            std::string_view name;
            if (!src_.next_key(more, name)) return false;
            if (!more) return true;
            // members.size() stands for "not listed". The loop runs on after a match, so a name
            // listed twice takes its last index.
            std::size_t place = members.size();
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i] == name) place = i;
            if (!(place < members.size() ? records_at(place) : src_.skip())) return false;
        }
    }

private:
    // next() has reported an object: the record it is.
    bool record(std::size_t place) {
        if (!src_.enter_object()) return false;
        FoundRecord r;
        r.place = place;
        for (;;) {
            bool more = false;
            std::string_view name;
            if (!src_.next_key(more, name)) return false;
            if (!more) break;
            r.empty = false;
            if (name == key_) r.has_key = true;
            if (name != id_key_) {
                if (!src_.skip()) return false;
                continue;
            }
            Token v;
            if (!src_.next(v)) return false;
            // The last id key wins: a later one that is not an integer clears an earlier id. So
            // does an unsigned value above INT64_MAX, which would not fit.
            r.id.reset();
            if (v.kind == TokenKind::Unsigned && v.u <= static_cast<std::uint64_t>(INT64_MAX))
                r.id = static_cast<std::int64_t>(v.u);
            else if (v.kind == TokenKind::Signed)
                r.id = v.i;
            else if ((v.kind == TokenKind::Array || v.kind == TokenKind::Object) && !src_.skip())
                return false;
        }
        // For {"a":1} at the start of the text, offset() is 7 and the brace is at 6.
        r.close = src_.offset() - 1;  // next_key() has read the closing brace
        // Objects nested in a record are skipped, so the list is in ascending order of close.
        found_.push_back(r);
        return true;
    }

    TextSource src_;
    std::string_view key_;
    std::string_view id_key_;
    std::vector<FoundRecord> found_;
};

}  // namespace

std::optional<std::vector<FoundRecord>> find_records(std::string_view text, std::span<const std::string_view> members,
                                                     std::string_view key, std::string_view id_key) {
    RecordFinder finder(text, key, id_key);
    const bool read = members.empty() ? finder.records_at(0) : finder.members_of_top(members);
    // A text that fails partway gives no list at all, not the records found so far.
    if (!read || !finder.source().finish()) return std::nullopt;
    return std::move(finder.found());
}

std::string with_member_at_end(std::string_view text, std::span<const FoundRecord> records,
                               std::span<const std::optional<Value>> values, std::string_view key) {
    std::string out;
    out.reserve(text.size() + records.size() * (key.size() + 24));
    std::size_t from = 0;
    for (std::size_t i = 0; i < records.size() && i < values.size(); ++i) {
        const FoundRecord& r = records[i];
        // A record passed over stays as it was, since its text is copied with the next piece.
        // Records must come in ascending order of close; one that lies behind `from` is dropped.
        if (r.has_key || !values[i] || r.close < from || r.close >= text.size()) continue;
        out.append(text, from, r.close - from);
        if (!r.empty) out += ',';
        append_quoted(out, key);
        out += ':';
        detail::write_with(out, codec_ops<Value>, &*values[i], false);
        // The brace itself is left for the next piece. With key b and value 2, {"a":1} is copied
        // up to 6, gains ,"b":2 and then its brace.
        from = r.close;
    }
    out.append(text, from);
    return out;
}

}  // namespace qv::json
