/*
 * Seals changes files and accountant's copies, alters them, and checks which ones the readers
 * accept and which text each refusal gives. Reading runs in stages that fail differently: the
 * header check looks at magic, lengths and manifest without a passphrase, opening then needs the
 * passphrase and an intact file, and for changes files the decrypted payload is parsed last. The
 * helpers at the top build one good file and derive altered ones from it, so a row of the
 * container table differs from a working file in a known way.
 */
#include "services/accountant/container.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "services/accountant/sent_entries.hpp"

namespace qv::accountant {
namespace {

constexpr const char* kContainerPass = "correct horse battery";
constexpr const char* kNotChangesMsg = "Validation error: That file is not an accountant's changes file from Quorvane.";
constexpr const char* kNotCopyMsg = "Validation error: That file is not an accountant's copy from Quorvane.";
constexpr const char* kChangesPassMsg =
    "Business rule violation: That passphrase doesn't open this file. Check it with your accountant — and that the "
    "file arrived whole.";

models::ChangesManifest sample_changes_manifest() {
    return {1, "Acme Books", "2026-03-01 10:00", "2026-03-05 09:30", 1, "2.2.3"};
}

std::string sample_payload_text() {
    models::ChangesPayload p{"copy-1", {models::SentEntry{7, "JE-1", "2026-03-02", std::nullopt, true, {}}}};
    return write_changes_payload(p);
}

std::string sealed_changes_file(const std::string& payload = sample_payload_text()) {
    auto f = write_changes_container(sample_changes_manifest(), payload, kContainerPass);
    EXPECT_TRUE(f) << f.error();
    return f.value_or("");
}

// The manifest length sits in bytes 16 to 19, lowest byte first: 2C 01 00 00 is 44 + 256 = 300.
// Reading through unsigned char keeps bytes from 0x80 up positive, and the cast on the last byte
// keeps a shift by 24 out of the sign bit of int.
std::uint32_t manifest_len(const std::string& file) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + 16;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A file with its manifest replaced by `json` (the length field adjusted),
// salt, nonce and sealed bytes kept: the header reads, the tag no longer fits.
std::string with_manifest(const std::string& file, const std::string& json) {
    const std::uint32_t n = manifest_len(file);
    std::string out = file.substr(0, 16);
    const auto m = static_cast<std::uint32_t>(json.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((m >> (8 * i)) & 0xFF));
    out += json;
    // The sealed part starts right after the old manifest, so the old length n is used here and
    // not the new one.
    out += file.substr(20 + n);
    return out;
}

std::string with_length(std::string file, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) file[16 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return file;
}

// Turning the lowest bit changes the byte whatever it was. The A of "Acme" (0x41) becomes @
// (0x40), so a manifest altered this way is still valid JSON and it takes the tag to tell.
std::string flipped(std::string file, std::size_t at) {
    file[at] = static_cast<char>(file[at] ^ 0x01);
    return file;
}

std::string display(const Result<OpenedChanges>& r) { return r ? std::string("opens") : format_app_error(r.error()); }

struct ContainerCase {
    const char* name;
    std::function<std::string(const std::string&)> change;
    const char* passphrase;
    const char* header;  // "reads" or the reader's display text
    const char* open;    // "opens" or the open's display text
};

// One table over real sealed files: each row changes the file, then reads its
// header and opens it with the passphrase of the row.
TEST(AccountantContainer, ReaderAndOpenRefuseBadFilesWithTheirTexts) {
    const std::string good = sealed_changes_file();
    const std::uint32_t n = manifest_len(good);
    const std::string manifest_text = json::write(sample_changes_manifest());
    // The parts lie in this order: 16 bytes of magic, 4 of length, n of manifest, 16 of salt, 12
    // of nonce, ciphertext, 16 of tag. That makes n + 64 bytes at least, so n + 63 is refused by
    // the header, while a file that lost one byte of ciphertext passes there and fails at the tag.
    // A wrong passphrase and a damaged file give the same text, since a tag that doesn't fit can't
    // tell them apart.
    const std::vector<ContainerCase> cases = {
        {"untouched", [](const std::string& f) { return f; }, kContainerPass, "reads", "opens"},
        {"wrong passphrase", [](const std::string& f) { return f; }, "correct horse battery!", "reads", kChangesPassMsg},
        {"empty passphrase is tried", [](const std::string& f) { return f; }, "", "reads", kChangesPassMsg},
        {"cut to N + 63", [n](const std::string& f) { return f.substr(0, n + 63); }, kContainerPass, kNotChangesMsg,
         kNotChangesMsg},
        {"cut by one byte of ciphertext", [](const std::string& f) { return f.substr(0, f.size() - 1); },
         kContainerPass, "reads", kChangesPassMsg},
        {"shorter than 20 bytes", [](const std::string& f) { return f.substr(0, 19); }, kContainerPass, kNotChangesMsg,
         kNotChangesMsg},
        {"manifest byte changed", [](const std::string& f) { return flipped(f, f.find("Acme")); }, kContainerPass, "reads",
         kChangesPassMsg},
        {"salt byte changed", [n](const std::string& f) { return flipped(f, 20 + n); }, kContainerPass, "reads",
         kChangesPassMsg},
        {"nonce byte changed", [n](const std::string& f) { return flipped(f, 36 + n); }, kContainerPass, "reads",
         kChangesPassMsg},
        {"ciphertext byte changed", [n](const std::string& f) { return flipped(f, 48 + n); }, kContainerPass, "reads",
         kChangesPassMsg},
        {"tag byte changed", [](const std::string& f) { return flipped(f, f.size() - 1); }, kContainerPass, "reads",
         kChangesPassMsg},
        {"length past the end", [](const std::string& f) { return with_length(f, static_cast<std::uint32_t>(f.size())); },
         kContainerPass, kNotChangesMsg, kNotChangesMsg},
        {"length 0xFFFFFFFF", [](const std::string& f) { return with_length(f, 0xFFFFFFFFu); }, kContainerPass,
         kNotChangesMsg, kNotChangesMsg},
        {"copy magic", [](const std::string& f) { return std::string(kCopyMagic) + f.substr(16); }, kContainerPass,
         kNotChangesMsg, kNotChangesMsg},
        {"magic without its zero byte", [](const std::string& f) { return flipped(f, 15); }, kContainerPass,
         kNotChangesMsg, kNotChangesMsg},
        {"extra key and other order",
         [](const std::string& f) {
             // Unknown keys and another order are fine for the header reader. Opening fails all
             // the same, because the manifest is covered by the tag and these are not the bytes
             // that were sealed.
             return with_manifest(f, R"({"app_version":"2.2.3","extra":[1,{"a":null}],"entry_count":1,"sent_at":"s",)"
                                     R"("copy_exported_at":"c","company_name":"Acme Books","format":1})");
         },
         kContainerPass, "reads", kChangesPassMsg},
        {"company_name twice",
         [manifest_text](const std::string& f) {
             // Cuts off the closing brace and adds the key once more; a repeated key is refused,
             // where an unknown one is ignored.
             return with_manifest(f, manifest_text.substr(0, manifest_text.size() - 1) + R"(,"company_name":"X"})");
         },
         kContainerPass, kNotChangesMsg, kNotChangesMsg},
        {"no app_version",
         [](const std::string& f) {
             return with_manifest(f, R"({"format":1,"company_name":"A","copy_exported_at":"c","sent_at":"s",)"
                                     R"("entry_count":1})");
         },
         kContainerPass, kNotChangesMsg, kNotChangesMsg},
        {"format 2",
         [manifest_text](const std::string& f) {
             // Replaces the text up to the first comma, which works because format is written as
             // the first key. Opening reports the newer format too, although the tag no longer
             // fits, so the header is judged before anything is decrypted.
             return with_manifest(f, R"({"format":2)" + manifest_text.substr(manifest_text.find(',')));
         },
         kContainerPass,
         "Business rule violation: This changes file is from a newer Quorvane. Update, then import it again.",
         "Business rule violation: This changes file is from a newer Quorvane. Update, then import it again."},
        {"format beyond 32 bits",
         [manifest_text](const std::string& f) {
             // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Such a number
             // makes the manifest unreadable and is not taken for a newer format.
             return with_manifest(f, R"({"format":4294967296)" + manifest_text.substr(manifest_text.find(',')));
         },
         kContainerPass, kNotChangesMsg, kNotChangesMsg},
        {"text after the object",
         [manifest_text](const std::string& f) { return with_manifest(f, manifest_text + " x"); }, kContainerPass,
         kNotChangesMsg, kNotChangesMsg},
        {"white space after the object",
         [manifest_text](const std::string& f) { return with_manifest(f, manifest_text + " \n"); }, kContainerPass,
         "reads", kChangesPassMsg},
        {"manifest in array form",
         [](const std::string& f) { return with_manifest(f, R"([1,"A","c","s",1,"2.2.3"])"); }, kContainerPass,
         kNotChangesMsg, kNotChangesMsg},
    };
    for (const auto& c : cases) {
        const std::string file = c.change(good);
        auto header = changes_file_container(file);
        EXPECT_EQ(header ? std::string("reads") : format_app_error(header.error()), c.header) << c.name;
        EXPECT_EQ(display(open_changes_bytes(file, c.passphrase)), c.open) << c.name;
    }
}

TEST(AccountantContainer, CopyReaderTellsKindsApartAndNamesANewerFormat) {
    // The payload is just a word and no database, because the header reader does not look inside
    // the sealed part.
    models::Manifest m{1, "Acme", "2026-03-01 10:00", 155, "2.2.3"};
    auto copy = write_copy_container(m, "payload", kContainerPass);
    ASSERT_TRUE(copy) << copy.error();
    auto header = copy_file_container(*copy);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->manifest, m);
    EXPECT_EQ(format_app_error(changes_file_container(*copy).error()), kNotChangesMsg);
    EXPECT_EQ(format_app_error(copy_file_container(sealed_changes_file()).error()), kNotCopyMsg);

    // The writer seals format 2 without complaint; it is the reader that refuses it.
    m.format = 2;
    auto newer = write_copy_container(m, "payload", kContainerPass);
    ASSERT_TRUE(newer);
    EXPECT_EQ(format_app_error(copy_file_container(*newer).error()),
              "Business rule violation: This copy uses format 2 of the accountant's-copy file, which this app does "
              "not read. Update Quorvane, then open it again.");
}

TEST(AccountantContainer, EmptyPayloadAndFreshSealsOpen) {
    models::Manifest m{1, "Acme", "2026-03-01 10:00", 155, "2.2.3"};
    auto empty = write_copy_container(m, "", kContainerPass);
    ASSERT_TRUE(empty);
    const std::size_t n = json::write(m).size();
    // With no payload the file is the manifest plus the fixed parts: 16 + 4 + 16 + 12 + 16 = 64.
    EXPECT_EQ(empty->size(), n + 64);
    auto h = copy_file_container(*empty);
    ASSERT_TRUE(h);
    auto opened = open_container(h->parts, kContainerPass);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, "");

    const std::string a = sealed_changes_file();
    const std::string b = sealed_changes_file();
    // Same manifest, payload and passphrase, yet different bytes: salt and nonce are made afresh
    // for each seal. Both files must still open to the same contents.
    EXPECT_NE(a, b);
    auto oa = open_changes_bytes(a, kContainerPass);
    auto ob = open_changes_bytes(b, kContainerPass);
    ASSERT_TRUE(oa && ob);
    EXPECT_EQ(oa->payload, ob->payload);
    EXPECT_EQ(oa->manifest, sample_changes_manifest());
}

TEST(AccountantContainer, PassphraseRuleCountsCodePoints) {
    const std::string refusal =
        "Validation error: The passphrase needs at least 12 characters — this file may travel over the internet, and "
        "the passphrase is its only lock.";
    // 11 letters of one byte each, one short of 12. The next two cases use two-byte letters, where
    // counting bytes would give 18 and 17 and let both pass.
    EXPECT_EQ(format_app_error(check_new_passphrase("abcdefghijk").error()), refusal);
    // 12 code points, 18 bytes.
    EXPECT_TRUE(check_new_passphrase("äöüäöüabcdef"));
    // 11 code points although more than 12 bytes.
    EXPECT_FALSE(check_new_passphrase("äöüäöüabcde"));
}

TEST(AccountantPayload, ReadsByTheRecordRules) {
    struct PayloadCase {
        const char* name;
        std::string payload;
        bool readable;
    };
    const std::string line = R"({"account_number":"1000","account_name":"Cash","system_role":null,"description":null,)"
                             R"("debit":1,"credit":0,"class_name":null,"location_name":null})";
    // A key that may be null may also be left out, such as id and description; the others are
    // required and must have the right type. Records may also come as arrays, filled by position,
    // but then with every place present: six for an entry, eight for a line. The manifest does not
    // allow that form. Dates are not judged here: the entry dated "d" is readable.
    const std::vector<PayloadCase> cases = {
        {"entry without id and description",
         R"({"copy_id":"c","entries":[{"entry_number":"A","entry_date":"2026-01-01","is_adjusting":false,"lines":[)" +
             line + "]}]}",
         true},
        {"entry without lines", R"({"copy_id":"c","entries":[{"entry_number":"A","entry_date":"d","is_adjusting":false}]})",
         false},
        {"line without credit",
         R"({"copy_id":"c","entries":[{"entry_number":"A","entry_date":"d","is_adjusting":false,"lines":[)"
         R"({"account_number":"1","account_name":"C","debit":1}]}]})",
         false},
        {"debit as text",
         R"({"copy_id":"c","entries":[{"entry_number":"A","entry_date":"d","is_adjusting":false,"lines":[)"
         R"({"account_number":"1","account_name":"C","debit":"1","credit":0}]}]})",
         false},
        {"extra key", R"({"copy_id":"c","entries":[],"more":{"x":1}})", true},
        {"copy_id twice", R"({"copy_id":"c","copy_id":"d","entries":[]})", false},
        {"arrays of six and eight",
         R"({"copy_id":"c","entries":[[1,"A","d",null,true,[["1","C",null,null,1,0,null,null]]]]})", true},
        {"entry array of five", R"({"copy_id":"c","entries":[[1,"A","d",null,true]]})", false},
        {"trailing text", R"({"copy_id":"c","entries":[]} x)", false},
    };
    for (const auto& c : cases) {
        // The payload is sealed as it stands, so the tag fits and a refusal can only come from
        // parsing the decrypted text.
        auto file = write_changes_container(sample_changes_manifest(), c.payload, kContainerPass);
        ASSERT_TRUE(file);
        auto opened = open_changes_bytes(*file, kContainerPass);
        if (c.readable) {
            EXPECT_TRUE(opened) << c.name << ": " << format_app_error(opened.error());
        } else {
            ASSERT_FALSE(opened) << c.name;
            EXPECT_EQ(format_app_error(opened.error()), "The file opened, but what's inside isn't readable.") << c.name;
        }
    }
}

TEST(AccountantPayload, WritesCompactlyWithNulls) {
    models::ChangesPayload p{"c", {models::SentEntry{std::nullopt, "A", "2026-01-01", std::nullopt, false,
                                                     {models::SentLine{"1000", "Cash", std::nullopt, std::nullopt,
                                                                       12.5, 0, std::nullopt, std::nullopt}}}}};
    // Compares the exact text: keys in a fixed order, no white space, missing values written as
    // null and not left out, and whole amounts with a decimal, so a credit of 0 becomes 0.0.
    EXPECT_EQ(write_changes_payload(p),
              R"({"copy_id":"c","entries":[{"id":null,"entry_number":"A","entry_date":"2026-01-01",)"
              R"("description":null,"is_adjusting":false,"lines":[{"account_number":"1000","account_name":"Cash",)"
              R"("system_role":null,"description":null,"debit":12.5,"credit":0.0,"class_name":null,)"
              R"("location_name":null}]}]})");
}

}  // namespace
}  // namespace qv::accountant
