/*
 * Pins the JSON texts that pass between client and host: requests, replies, greetings, and the
 * wording used when one cannot be read. Requests are read in two ways: json::read_text_unique_keys
 * reports in the JSON reader's own words, while read_boundary_request turns a fault in a field
 * into a sentence naming that field. Both refuse a repeated key. Replies are also written and read
 * back, so a change to one direction has to be matched in the other.
 */
#include "boundary/messages.hpp"

#include <gtest/gtest.h>

#include "boundary/handler.hpp"
#include "boundary/request_reading.hpp"
#include "json/json.hpp"
#include "support/byte_stream_buffer.hpp"

namespace qv::boundary {
namespace {

TEST(LanMessages, RequestReaderTable) {
    struct Case {
        const char* text;
        const char* error;  // a part of the reader's message; null: reads
    };
    // The greatest id, 18446744073709551615, is 2^64 - 1. A list gives the fields by position, id
    // and then command. Repeated keys are refused at any depth shown here, and also in a field the
    // request does not know, such as extra. After the closing brace only blanks may follow.
    const Case cases[] = {
        {R"({"id":7,"command":"get_customer"})", nullptr},
        {R"( {"command":"x","id":18446744073709551615,"args":[1,"a"]} )", nullptr},
        {R"([3,"get_customer"])", nullptr},
        {R"({"id":-1,"command":"x"})", "invalid value: integer `-1`, expected u64"},
        {R"({"id":1.5,"command":"x"})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"command":"x"})", "missing field `id`"},
        {R"({})", "missing field `id`"},
        {R"({"id":1})", "missing field `command`"},
        {R"({"id":1,"id":2,"command":"x"})", "duplicate field `id`"},
        {R"({"id":1,"command":"x","args":{"a":1,"a":2}})", "duplicate field `a`"},
        {R"({"id":1,"command":"x","args":[{"b":{"c":1,"c":1}}]})", "duplicate field `c`"},
        {R"({"id":1,"command":"x","extra":1,"extra":2})", "duplicate field `extra`"},
        {R"({"id":1,"command":"x"}x)", "trailing characters"},
        {R"({"id":1,"command":"x"}{})", "trailing characters"},
        {"", "EOF while parsing"},
        {R"("get_customer")", "invalid type"},
    };
    for (const Case& c : cases) {
        auto r = json::read_text_unique_keys<BoundaryRequest>(c.text);
        if (!c.error) {
            // The streamed text is evaluated only when the check fails, so r.error() is not called
            // on a request that was read.
            EXPECT_TRUE(r) << c.text << ": " << r.error().message();
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_NE(r.error().message().find(c.error), std::string::npos) << c.text << ": " << r.error().message();
        }
    }
    auto r = json::read_text_unique_keys<BoundaryRequest>(R"({"id":7,"command":"get_customer"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 7u);
    EXPECT_EQ(r->command, "get_customer");
    // Args left out become JSON null and are no error, unlike a missing id or command.
    EXPECT_TRUE(r->args.is_null());
    // The same object keys in different objects are no repetition.
    EXPECT_TRUE(json::read_text_unique_keys<BoundaryRequest>(
        R"({"id":1,"command":"x","args":{"a":{"a":1},"b":[{"a":1},{"a":2}]}})"));
}

// The host's reading of a request frame: a field at fault is named in the
// program's words, never the JSON reader's; a frame that is no JSON keeps
// the reader's text (with where it stopped).
TEST(LanMessages, ARequestsFieldsAreRefusedInWordsNamingTheField) {
    // One sentence serves for each way an id can be wrong: negative, fractional, text, null, true,
    // or one too large, as 18446744073709551616 is.
    const std::string id_words = "the request's id must be a whole number from 0 to 18446744073709551615.";
    const std::string command_words = "the request's command must be a command's name, as text.";
    struct Case {
        const char* text;
        std::string error;  // the whole reason; empty: reads
    };
    // List values count as id, command and args by position, so a fourth has no field to go to. A
    // repeated key keeps the JSON reader's text and place: in the last row the second "id" ends at
    // column 12, and column 13 is the colon after it.
    const Case cases[] = {
        {R"({"id":7,"command":"get_customer"})", ""},
        {R"({"id":0,"command":"x","args":[1]})", ""},
        {R"({"id":18446744073709551615,"command":"x"})", ""},
        {R"([3,"get_customer"])", ""},
        {R"({"id":-1,"command":"x"})", id_words},
        {R"({"id":1.5,"command":"x"})", id_words},
        {R"({"id":"abc","command":"x"})", id_words},
        {R"({"id":18446744073709551616,"command":"x"})", id_words},
        {R"({"id":null,"command":"x"})", id_words},
        {R"({"id":true,"command":"x"})", id_words},
        {R"([-1,"x"])", id_words},
        {R"({"command":"x"})", "the request has no id."},
        {R"([])", "the request has no id."},
        {R"({"id":1})", "the request names no command."},
        {R"({"id":1,"command":null})", command_words},
        {R"({"id":1,"command":7})", command_words},
        {R"([1,["x"]])", command_words},
        {R"([1,"x",null,4])", "a request given as a list holds at most three values: its id, its command and its args."},
        {R"("get_customer")", "a request must be an object with its id, command and args."},
        {R"(12)", "a request must be an object with its id, command and args."},
        {R"({"id":1,"id":2,"command":"x"})", "duplicate field `id` at line 1 column 13"},
    };
    for (const Case& c : cases) {
        auto r = read_boundary_request(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << c.text << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error(), c.error) << c.text;
        }
    }
    // An unknown field of an object is passed over, while a surplus value in a list is refused.
    auto r = read_boundary_request(R"({"id":9,"command":"get_customer","args":{"id":4},"extra":1})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 9u);
    EXPECT_EQ(r->command, "get_customer");
    EXPECT_EQ(json::write(r->args), R"({"id":4})");
    EXPECT_TRUE(read_boundary_request(R"({"id":9,"command":"x"})")->args.is_null());
}

TEST(LanMessages, ReplyWriterPutsIdFirstSortsOkObjectsAndWritesDetailsOnlyWhenPresent) {
    // The bytes go out as base64 text: the 24 bits of 37, 80, 68 regroup into 9, 21, 1, 4, which
    // stand for J, V, B, E.
    const std::uint8_t pdf[] = {37, 80, 68};
    EXPECT_EQ(write_boundary_reply({7, pdf_result_json(pdf), {}}), R"({"id":7,"ok":"JVBE"})");
    // Keys are set as zeta, alpha, Beta and written in byte order, where capital B (66) comes
    // before small a (97). The frame's own id is not sorted in with them.
    json::Value ok = json::Value::object();
    ok.set("zeta", 1);
    ok.set("alpha", json::Value());
    ok.set("Beta", true);
    EXPECT_EQ(write_boundary_reply({3, ok, {}}), R"({"id":3,"ok":{"Beta":true,"alpha":null,"zeta":1}})");
    // A null result still needs its ok key, because a reply with neither ok nor err is refused
    // when read.
    EXPECT_EQ(write_boundary_reply({4, json::Value(), {}}), R"({"id":4,"ok":null})");

    // Absent details and null details are written differently: boundary_error leaves the key out,
    // and boundary_error_with_details writes it even for null.
    EXPECT_EQ(write_boundary_reply({0, boundary_error("invalid_request", "bad"), {}}),
              R"({"id":0,"err":{"code":"invalid_request","message":"bad"}})");
    EXPECT_EQ(write_boundary_reply({9, boundary_error_with_details("lease_lost", "gone", json::Value()), {}}),
              R"({"id":9,"err":{"code":"lease_lost","message":"gone","details":null}})");
    // The letters a document of the reply could not draw come last, only when there are any.
    EXPECT_EQ(write_boundary_reply({5, pdf_result_json(pdf), "\xEE\x80\x80"}),
              "{\"id\":5,\"ok\":\"JVBE\",\"missing_letters\":\"\xEE\x80\x80\"}");
}

TEST(LanMessages, RepliesReadBackAsClientsReadThem) {
    const BoundaryReply replies[] = {
        {7, json::Value("JVBE"), {}},
        {1, json::Value(), {}},
        {2, boundary_error("not_found", "Not found: x"), {}},
        {3, boundary_error_with_details("lease_lost", "gone", json::Value()), {}},
        {8, json::Value("JVBE"), "\xEE\x80\x80 \xF0\x90\x80\x80"},
    };
    // Each reply must survive writing and reading unchanged, with its error details and missing
    // letters included in the comparison.
    for (const auto& r : replies) {
        const std::string text = write_boundary_reply(r);
        auto back = json::read_text_unique_keys<BoundaryReply>(text);
        ASSERT_TRUE(back) << text << ": " << back.error().message();
        EXPECT_EQ(*back, r) << text;
    }
    // A reply needs an id and exactly one of ok and err, and an err needs its message. The four
    // texts break this in turn: neither key, no id, both keys, no message.
    for (const char* bad : {R"({"id":1})", R"({"ok":1})", R"({"id":1,"ok":1,"err":{"code":"a","message":"b"}})",
                            R"({"id":1,"err":{"code":"a"}})"}) {
        EXPECT_FALSE(json::read_text_unique_keys<BoundaryReply>(bad)) << bad;
    }
}

TEST(LanMessages, GreetingsNameTheirFormAndRefuseEverythingElse) {
    auto hello = json::read_text_unique_keys<ClientHello>(
        R"({"hello":{"login":"pat","password":"pw","device_token":"t0k"}})");
    ASSERT_TRUE(hello) << hello.error().message();
    ASSERT_TRUE(std::holds_alternative<HelloGreeting>(*hello));
    EXPECT_EQ(std::get<HelloGreeting>(*hello).device_token, "t0k");
    auto pair = json::read_text_unique_keys<ClientHello>(R"({"pair":{"device_name":"Front desk","proof":"ab12"}})");
    ASSERT_TRUE(pair);
    EXPECT_EQ(std::get<PairGreeting>(*pair).device_name, "Front desk");

    struct Case {
        const char* text;
        const char* error;
    };
    // A greeting is an object with exactly one key, and that key picks the form: no key is
    // reported as length 0, two as length 2. The key is matched with its case, so Hello is
    // unknown. Repeated keys are refused inside the form too.
    const Case refused[] = {
        {R"({"Hello":{}})", "unknown variant `Hello`, expected `pair` or `hello`"},
        {R"("hello")", "invalid type: unit variant"},
        {R"({})", "invalid length 0"},
        {R"({"pair":{"device_name":"a","proof":"b"},"hello":{}})", "invalid length 2"},
        {R"({"pair":{"device_name":"a"}})", "missing field `proof`"},
        {R"({"pair":{"device_name":"a","proof":"b","proof":"c"}})", "duplicate field `proof`"},
        {R"([1])", "invalid type: sequence"},
    };
    for (const Case& c : refused) {
        auto r = json::read_text_unique_keys<ClientHello>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_NE(r.error().message().find(c.error), std::string::npos) << c.text << ": " << r.error().message();
    }

    // The type of greeting passed in decides the single outer key, paired or welcome, and its
    // fields go inside.
    EXPECT_EQ(write_host_greeting(PairedGreeting{"tok"}), R"({"paired":{"device_token":"tok"}})");
    EXPECT_EQ(write_host_greeting(WelcomeGreeting{"Pat"}), R"({"welcome":{"display_name":"Pat"}})");
    auto g = json::read_text_unique_keys<HostGreeting>(R"({"refused":{"message":"No \"way\""}})");
    ASSERT_TRUE(g);
    EXPECT_EQ(std::get<RefusedGreeting>(*g).message, "No \"way\"");
    auto unknown = json::read_text_unique_keys<HostGreeting>(R"({"hi":{}})");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().message().find("expected one of `paired`, `welcome`, `refused`"), std::string::npos)
        << unknown.error().message();
}

TEST(LanMessages, RefusalIsOneFrameOfTheRefusedGreeting) {
    test::ByteStreamBuffer s;
    ASSERT_FALSE(send_refusal(s, "Pairing is not open on the host."));
    const std::string body = R"({"refused":{"message":"Pairing is not open on the host."}})";
    // The prefix is made from the body's length in bytes. Comparing everything written shows that
    // one frame goes out and nothing after it.
    EXPECT_EQ(s.written, test::frame_prefix(static_cast<std::uint32_t>(body.size())) + body);
}

}  // namespace
}  // namespace qv::boundary
