// Letters no face or installed font has are named by the shaping and noted
// in the record of the call making the document, and in no other.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "services/documents/missing_letters.hpp"
#include "services/documents/pdf_faces.hpp"
#include "services/documents/pdf_writer.hpp"
#include "services/documents/text_shaping.hpp"

namespace qv::documents {
namespace {

// U+E000 and U+E001 (private use): no Debian font has them. Thai, Khmer,
// Georgian and Ethiopic have installed fonts (fonts-noto-core).
constexpr const char* kPrivate = "Acme \xEE\x80\x80 Ltd \xEE\x80\x81\xEE\x80\x80";
constexpr const char* kThai = "\xE0\xB8\x9A\xE0\xB8\xA3\xE0\xB8\xB4\xE0\xB8\xA9\xE0\xB8\xB1\xE0\xB8\x97 Siam";

std::vector<std::uint8_t> document_of(std::string_view text) {
    PdfDocument doc("Letters");
    const auto page = doc.add_page(100, 50);
    doc.text(page, doc.font(false), 10, 10, 30, text);
    doc.text(page, doc.font(true), 10, 20, 20, text);
    auto bytes = doc.bytes();
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

class MissingLettersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    }
};

TEST_F(MissingLettersTest, TheShapingNamesOnlyLettersNoFaceHas) {
    struct Case {
        const char* text;
        std::u32string missing;
    };
    for (const auto& c : std::vector<Case>{
             {kPrivate, U"\uE000\uE001"},
             {kThai, U""},
             {"\xE1\x9E\x80\xE1\x9E\xB6 \xE1\x83\x90\xE1\x83\x91 \xE1\x88\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", U""},
             {"a\xE2\x80\x8D" "b\xE2\x80\x8F", U""},  // joiners and marks of direction draw nothing
             {"x\xEF\xB8\x8F y\xCD\x8F", U""},  // nor do a variation selector and U+034F
         }) {
        for (const bool bold : {false, true}) {
            EXPECT_EQ(shape_pdf_text(c.text, bold).missing, c.missing) << c.text << (bold ? " bold" : "");
        }
    }
}

TEST_F(MissingLettersTest, ADocumentNotesItsLettersInTheRecordOfItsCall) {
    const MissingLetters outer;
    const auto plain = document_of(kPrivate);
    EXPECT_EQ(outer.text(), "\xEE\x80\x80 \xEE\x80\x81");
    {
        const MissingLetters inner;
        EXPECT_EQ(MissingLetters::current(), &inner);
        document_of(kThai);
        EXPECT_EQ(inner.text(), "");
    }
    EXPECT_EQ(MissingLetters::current(), &outer);
    EXPECT_EQ(outer.letters(), U"\uE000\uE001") << "an inner call's document is not the outer's";

    // A document made on another thread, with no record there, notes nowhere;
    // two calls on two threads keep their own letters.
    std::string other_thread;
    std::thread worker([&] {
        document_of(kPrivate);
        const MissingLetters own;
        document_of(kThai);
        other_thread = own.text();
    });
    worker.join();
    EXPECT_EQ(other_thread, "");
    EXPECT_EQ(outer.letters(), U"\uE000\uE001");

    // The bytes are those of a document made where no record is open.
    std::vector<std::uint8_t> unrecorded;
    std::thread bare([&] { unrecorded = document_of(kPrivate); });
    bare.join();
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain, unrecorded);
}

}  // namespace
}  // namespace qv::documents
