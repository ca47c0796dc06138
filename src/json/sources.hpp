// The two Source implementations (internal to src/json/).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "json/source.hpp"

namespace qv::json {

// Reads from a parsed value tree. Object members come in key order; failure
// messages carry no position.
class ValueSource final : public Source {
public:
    explicit ValueSource(const Value& root) : cur_(&root) {}

    bool next(Token& t) override;
    bool take_null(bool& was_null) override;
    bool enter_array() override;
    bool next_element(bool& more) override;
    bool end_record_array() override;
    bool enter_object() override;
    bool next_key(bool& more, std::string_view& key) override;
    bool skip() override { return true; }
    bool read_enum(const EnumDesc& e, std::size_t& index) override;
    bool read_value(Value& out) override;
    bool fail(std::string message) override;

private:
    struct Frame {
        const Value* container;
        std::size_t index;
    };
    const Value* cur_;
    std::vector<Frame> stack_;
};

// Reads straight from JSON text (RFC 8259, UTF-8 checked). Members come in
// the order written; every failure message ends with " at line L column C".
class TextSource final : public Source {
public:
    static constexpr int kMaxDepth = 127;  // arrays/objects nested deeper fail

    explicit TextSource(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // With unique keys, a key met twice in any one object of the text fails
    // with "duplicate field `{key}`", wherever the object is: a record, a
    // json::Value field, or a value skipped as unknown. Without (the default),
    // records still refuse their own repeated fields and a parsed Value keeps
    // the last value.
    void require_unique_keys() { unique_keys_ = true; }

    bool next(Token& t) override;
    bool take_null(bool& was_null) override;
    bool enter_array() override;
    bool next_element(bool& more) override;
    bool end_record_array() override;
    bool enter_object() override;
    bool next_key(bool& more, std::string_view& key) override;
    bool skip() override;
    bool read_enum(const EnumDesc& e, std::size_t& index) override;
    bool read_value(Value& out) override;
    // Fails at the position reached so far (after the last byte consumed).
    bool fail(std::string message) override;

    // After the top-level value: only white space may follow.
    bool finish();

    // Bytes read so far from the start of the text.
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    void skip_ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // A syntax failure at the byte at p_ (counted in the column).
    bool syntax(const char* message);
    // A failure at the end of the text.
    bool eof(const char* message);
    bool fail_at(std::string message, std::size_t offset);
    bool ident(const char* rest);  // p_ at the first letter; rest = remaining letters
    bool number(Token& t);
    // p_ after the opening quote; `keep` false: checked and passed over, `out` empty.
    bool string(std::string_view& out, bool keep = true);
    bool utf8_sequence();                // p_ at a byte >= 0x80
    bool hex4(unsigned& out);
    bool escape();                       // p_ after the backslash; appends to scratch_
    bool open(char bracket);
    // Unique-keys mode: remembers `key` for the object at depth_, failing when
    // that object has named it already.
    bool note_key(std::string_view key);

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    bool first_[kMaxDepth + 2] = {};
    std::string scratch_;
    bool unique_keys_ = false;
    // Unique-keys mode: the keys seen so far in the open object at each depth.
    std::vector<std::unordered_set<std::string>> keys_;
};

}  // namespace qv::json
