/*
 * Turns the LAN protocol's messages into JSON text and back. Greetings and requests get their
 * codecs from the field lists below, while errors and replies have handwritten ones, because they
 * have optional members and a one-of-two outcome that must be checked. Reading walks the keys of
 * an object, then checks what was required; a reply hands its error part to the error codec in
 * each direction. The write and build methods must agree on which members are left out.
 */
#include "boundary/messages.hpp"

#include "json/io.hpp"
#include "json/record.hpp"
#include "json/tagged.hpp"

namespace qv::boundary {

QV_JSON_RECORD(PairGreeting, field("device_name", &Self::device_name), field("proof", &Self::proof));
QV_JSON_RECORD(HelloGreeting, field("login", &Self::login), field("password", &Self::password),
               field("device_token", &Self::device_token));
QV_JSON_RECORD(PairedGreeting, field("device_token", &Self::device_token));
QV_JSON_RECORD(WelcomeGreeting, field("display_name", &Self::display_name));
QV_JSON_RECORD(RefusedGreeting, field("message", &Self::message));
// A request without args is accepted because of the defaulted mark; id and command carry no such
// mark.
QV_JSON_RECORD(BoundaryRequest, field("id", &Self::id), field("command", &Self::command),
               field("args", &Self::args, defaulted));

std::string write_host_greeting(const HostGreeting& greeting) {
    std::string out;
    out.reserve(128);
    json::detail::write_with(out, json::codec_ops<HostGreeting>, &greeting, false);
    return out;
}

std::optional<FrameError> send_refusal(ByteStream& stream, std::string_view message) {
    // Wrapping the message in the variant nests it under its tag, giving
    // {"refused":{"message":".."}}, the same form as the other host answers.
    const HostGreeting refused = RefusedGreeting{std::string(message)};
    return write_frame(stream, write_host_greeting(refused));
}

std::string write_boundary_reply(const BoundaryReply& reply) {
    std::string out;
    out.reserve(128);
    json::detail::write_with(out, json::codec_ops<BoundaryReply>, &reply, false);
    return out;
}

}  // namespace qv::boundary

namespace qv::json {

namespace {

std::string missing_field_text(std::string_view key) {
    std::string m = "missing field `";
    m += key;
    m += '`';
    return m;
}

std::string duplicate_field_text(std::string_view key) {
    std::string m = "duplicate field `";
    m += key;
    m += '`';
    return m;
}

// Enters an object or fails naming `expected`.
bool enter_message_object(Source& s, const char* expected) {
    // A false from next is passed on as it is; only a token of the wrong kind gets the message
    // naming the expected type.
    Token t;
    if (!s.next(t)) return false;
    if (t.kind != TokenKind::Object) return s.invalid_type(t, expected);
    return s.enter_object();
}

}  // namespace

bool Codec<boundary::BoundaryError>::read(Source& s, void* p) {
    auto& e = *static_cast<boundary::BoundaryError*>(p);
    if (!enter_message_object(s, "struct BoundaryError")) return false;
    // These flags, not the strings, record presence, since an empty code or message is still a
    // given one.
    bool has_code = false, has_message = false;
    // The optional doubles as the seen flag for details, so a value left from earlier use of the
    // object would make the first details key look like a duplicate.
    e.details.reset();
    for (;;) {
        bool more = false;
        std::string_view key;
        if (!s.next_key(more, key)) return false;
        if (!more) break;
        if (key == "code") {
            if (has_code) return s.fail(duplicate_field_text(key));
            has_code = true;
            if (!detail::read_string(s, e.code)) return false;
        } else if (key == "message") {
            if (has_message) return s.fail(duplicate_field_text(key));
            has_message = true;
            if (!detail::read_string(s, e.message)) return false;
        } else if (key == "details") {
            if (e.details) return s.fail(duplicate_field_text(key));
            // Engaged before the value is read, so "details":null ends as a present null, which
            // write puts out again, and not as an absent member.
            e.details.emplace();
            if (!s.read_value(*e.details)) return false;
        } else if (!s.skip()) {
            return false;
        }
    }
    // Checked only after the whole object is read, as keys may come in any order; an empty object
    // is reported as missing `code`, the first of the two tests.
    if (!has_code) return s.fail(missing_field_text("code"));
    if (!has_message) return s.fail(missing_field_text("message"));
    return true;
}

void Codec<boundary::BoundaryError>::write(Writer& w, const void* p) {
    const auto& e = *static_cast<const boundary::BoundaryError*>(p);
    w.begin_object();
    w.key("code");
    w.string(e.code);
    w.key("message");
    w.string(e.message);
    if (e.details) {
        w.key("details");
        Codec<Value>::write(w, &*e.details);
    }
    w.end_object();
}

void Codec<boundary::BoundaryError>::build(Value& v, const void* p) {
    const auto& e = *static_cast<const boundary::BoundaryError*>(p);
    // Builds the same members as write, but json::Value keeps its keys in byte order, so details
    // comes before message here, while write puts it last.
    v = Value::object();
    v.set("code", Value(e.code));
    v.set("message", Value(e.message));
    if (e.details) v.set("details", *e.details);
}

void Codec<boundary::BoundaryError>::sample(Sampler& sm, void* p) {
    auto& e = *static_cast<boundary::BoundaryError*>(p);
    e.code = sm.text();
    e.message = sm.text();
    // The coin makes samples both with and without details; the reset matters when the object
    // already held some.
    if (sm.coin()) e.details = sm.value(2);
    else e.details.reset();
}

bool Codec<boundary::BoundaryReply>::read(Source& s, void* p) {
    auto& r = *static_cast<boundary::BoundaryReply*>(p);
    if (!enter_message_object(s, "struct BoundaryReply")) return false;
    bool has_id = false;
    // Counts ok and err together, so two of the same key and one of each are refused alike. With
    // {"id":7,"ok":1,"err":{}} the count reaches 2 at err, and reading stops before its body is
    // looked at.
    int outcomes = 0;
    for (;;) {
        bool more = false;
        std::string_view key;
        if (!s.next_key(more, key)) return false;
        if (!more) break;
        if (key == "id") {
            if (has_id) return s.fail(duplicate_field_text(key));
            has_id = true;
            if (!detail::read_unsigned(s, UINT64_MAX, "u64", r.id)) return false;
        } else if (key == "ok" || key == "err") {
            if (++outcomes > 1) return s.fail("a reply carries exactly one of `ok` and `err`");
            if (key == "ok") {
                // Read into a local first, so the reply's outcome is replaced only once the value
                // has been read whole; the err branch does the same.
                Value v;
                if (!s.read_value(v)) return false;
                r.outcome = std::move(v);
            } else {
                boundary::BoundaryError e;
                if (!Codec<boundary::BoundaryError>::read(s, &e)) return false;
                r.outcome = std::move(e);
            }
        } else if (key == "missing_letters") {
            Value v;
            if (!s.read_value(v)) return false;
            // Any JSON value is read first and its type tested afterwards, so a number or a null
            // here fails with a message naming the member.
            const std::string* text = v.string_if();
            if (!text) return s.fail("`missing_letters` is not a text");
            r.missing_letters = *text;
        } else if (!s.skip()) {
            return false;
        }
    }
    if (!has_id) return s.fail(missing_field_text("id"));
    // Zero outcomes gets the same text as two: {"id":7} passes the loop and fails here.
    if (outcomes == 0) return s.fail("a reply carries exactly one of `ok` and `err`");
    return true;
}

void Codec<boundary::BoundaryReply>::write(Writer& w, const void* p) {
    const auto& r = *static_cast<const boundary::BoundaryReply*>(p);
    w.begin_object();
    w.key("id");
    w.u64(r.id);
    // The variant's first alternative is the value, so a reply left at its defaults is written as
    // {"id":0,"ok":null}; a null result still counts as ok.
    if (const auto* ok = std::get_if<Value>(&r.outcome)) {
        w.key("ok");
        Codec<Value>::write(w, ok);
    } else {
        w.key("err");
        Codec<boundary::BoundaryError>::write(w, &std::get<boundary::BoundaryError>(r.outcome));
    }
    // Left out when empty, so the usual reply has just two members and a reader must treat absence
    // as no missing letters.
    if (!r.missing_letters.empty()) {
        w.key("missing_letters");
        const Value letters(r.missing_letters);
        Codec<Value>::write(w, &letters);
    }
    w.end_object();
}

void Codec<boundary::BoundaryReply>::build(Value& v, const void* p) {
    const auto& r = *static_cast<const boundary::BoundaryReply*>(p);
    v = Value::object();
    v.set("id", Value(r.id));
    if (const auto* ok = std::get_if<Value>(&r.outcome)) {
        v.set("ok", *ok);
    } else {
        Value e;
        // The error is built by its own codec, which keeps the rule for absent details in one
        // place.
        Codec<boundary::BoundaryError>::build(e, &std::get<boundary::BoundaryError>(r.outcome));
        v.set("err", std::move(e));
    }
    if (!r.missing_letters.empty()) v.set("missing_letters", Value(r.missing_letters));
}

void Codec<boundary::BoundaryReply>::sample(Sampler& sm, void* p) {
    auto& r = *static_cast<boundary::BoundaryReply*>(p);
    // Samples span the full 64-bit range that read accepts for id.
    r.id = sm.unsigned_in(UINT64_MAX);
    if (sm.coin()) {
        r.outcome = sm.value(2);
    } else {
        boundary::BoundaryError e;
        Codec<boundary::BoundaryError>::sample(sm, &e);
        r.outcome = std::move(e);
    }
    if (sm.coin()) r.missing_letters = sm.text();
    else r.missing_letters.clear();
}

}  // namespace qv::json
