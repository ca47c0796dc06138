// The letters a document being made could not draw: no face of the PDFs
// and no installed font has them, so they print as the missing-letter box.
//
// A MissingLetters record is opened by the code that makes a document (on
// the stack, around the build) and is the current record of its thread
// until it closes; records nest, the innermost one is current. Each
// PdfDocument made while a record is current notes into that record the
// letters its text could not draw, from whichever thread it is drawn on. A
// document made where no record is open (a stored copy made on a worker
// thread, say) notes nothing, and one call's letters never reach another's.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace qv::documents {

class MissingLetters {
public:
    MissingLetters();   // becomes its thread's current record
    ~MissingLetters();  // the one before it is current again
    MissingLetters(const MissingLetters&) = delete;
    MissingLetters& operator=(const MissingLetters&) = delete;

    // The current record of this thread, null when none is open.
    static MissingLetters* current();

    // Notes `letters` (each once, in the order first met). Safe from any thread.
    void note(std::u32string_view letters);
    // The letters noted, each once, in the order first met.
    std::u32string letters() const;
    // The letters as UTF-8, separated by spaces; empty when none.
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::u32string letters_;
    MissingLetters* outer_ = nullptr;
};

// Notes `text` (letters as MissingLetters::text() writes them: UTF-8,
// separated by spaces) in this thread's current record, if one is open: how
// a document made earlier and kept (a stored paycheck copy) names again, when
// it is handed on, the letters it was drawn without.
void note_missing_letters(std::string_view text);

}  // namespace qv::documents
