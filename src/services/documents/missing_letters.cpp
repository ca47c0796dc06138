/*
 * Keeps a per-thread chain of records, linked through outer_, that gather letters under a mutex; a
 * record must close on the thread that opened it, in reverse order of opening, or current_record
 * would point to the wrong one.
 */
#include "services/documents/missing_letters.hpp"

#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace {

thread_local MissingLetters* current_record = nullptr;

}  // namespace

MissingLetters::MissingLetters() : outer_(current_record) { current_record = this; }

MissingLetters::~MissingLetters() { current_record = outer_; }

MissingLetters* MissingLetters::current() { return current_record; }

void MissingLetters::note(std::u32string_view letters) {
    std::lock_guard lock(mutex_);
    for (const char32_t c : letters)
        if (letters_.find(c) == std::u32string::npos) letters_ += c;
}

std::u32string MissingLetters::letters() const {
    std::lock_guard lock(mutex_);
    return letters_;
}

void note_missing_letters(std::string_view text) {
    MissingLetters* record = MissingLetters::current();
    if (!record) return;
    std::u32string letters;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = next_code_point(text, at);
        // Drops the separators that text() puts between letters, so "A B" notes only A and B.
        if (c.value != U' ') letters += c.value;
        at += c.length;
    }
    record->note(letters);
}

std::string MissingLetters::text() const {
    std::string out;
    // letters() takes the mutex and returns a copy, so text() must not lock mutex_ itself:
    // std::mutex is not recursive.
    for (const char32_t c : letters()) {
        if (!out.empty()) out += ' ';
        append_code_point(out, c);
    }
    return out;
}

}  // namespace qv::documents
