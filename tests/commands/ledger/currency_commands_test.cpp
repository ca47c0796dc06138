/*
 * Runs the currency and exchange rate commands by name with JSON arguments and compares reply
 * text, refusal text and the audit rows left behind. Each test builds its own LedgerCommands and
 * takes one record through create, read, update and delete, so the order of steps matters: later
 * ones rely on the id, code or rate that earlier ones left. The last check in each test reads
 * audit_log, which shows what the accepted writes logged and that the refused ones in between
 * logged nothing.
 */
#include <gtest/gtest.h>

#include "commands/ledger/ledger_commands_support.hpp"

using qv::test::LedgerCommands;

TEST(CurrencyCommands, CurrenciesThroughTheDispatchWithAuditRows) {
    LedgerCommands co;
    const auto created =
        co.ok("create_currency", R"({"currency":{"code":"xau","name":"Gold","symbol":"oz","decimal_places":4,"is_active":true}})");
    EXPECT_NE(created.find(R"("code":"XAU","name":"Gold")"), std::string::npos);
    // The id is read back instead of assumed, because these books already hold other currencies:
    // the search for "dol" below finds USD, which the test never creates.
    const auto id = std::to_string(co.scalar_int("SELECT id FROM currencies WHERE code = 'XAU'"));
    EXPECT_NE(co.ok("get_currency", "{\"id\":" + id + "}").find(R"("symbol":"oz")"), std::string::npos);
    EXPECT_NE(co.ok("get_currency_by_code", R"({"code":"XAU"})").find(R"("decimal_places":4)"), std::string::npos);
    // Creating folds the code to upper case (xau became XAU), but the lookup does not fold its
    // argument, so the lower-case spelling finds nothing and is echoed as sent.
    EXPECT_EQ(co.refused("get_currency_by_code", R"({"code":"xau"})"), "Not found: Currency xau not found");
    EXPECT_EQ(co.refused("get_currency", R"({"id":999})"), "Not found: Currency 999 not found");
    EXPECT_NE(co.ok("get_currencies", R"({"filter":{"search":"dol"}})").find(R"("code":"USD")"), std::string::npos);
    EXPECT_EQ(co.refused("update_currency", R"({"currency":{"code":"X","name":"X","symbol":"X","decimal_places":2,"is_active":true}})"),
              "Currency ID required");
    EXPECT_NE(co.ok("update_currency", "{\"currency\":{\"id\":" + id +
                                           ",\"code\":\"xag\",\"name\":\"Silver\",\"symbol\":\"oz\",\"decimal_places\":4,"
                                           "\"is_active\":false}}")
                  .find(R"("code":"XAG","name":"Silver")"),
              std::string::npos);
    // The customer refers to the currency by code, not by id, so this row has to come after the
    // rename to XAG; with XAU it would not put the currency in use.
    co.exec("INSERT INTO customers (company_name, default_currency_code) VALUES ('Mint', 'XAG')");
    EXPECT_EQ(co.refused("delete_currency", "{\"id\":" + id + "}"),
              "Validation error: Cannot delete currency that is in use. Deactivate it instead.");
    co.exec("DELETE FROM customers");
    EXPECT_EQ(co.ok("delete_currency", "{\"id\":" + id + "}"), "null");
    // An INSERT has no old values and a DELETE no new ones. Joining NULL with || gives NULL, which
    // group_concat skips, so without COALESCE those two rows would vanish from the text instead of
    // showing a dash.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(action || ' ' || COALESCE(old_values, '-') || ' ' || "
                             "COALESCE(new_values, '-'), ' | ') FROM audit_log WHERE table_name = 'currencies'"),
              R"(INSERT - {"code":"XAU","name":"Gold"} | UPDATE {"code":"XAU","name":"Gold"} {"code":"XAG","name":"Silver"} | )"
              R"(DELETE {"code":"XAG","name":"Silver"} -)");
}

TEST(CurrencyCommands, RatesLookupAndConversionThroughTheDispatch) {
    LedgerCommands co;
    // rfind with position 0 matches only at the start of the reply, so a result of 0 means "begins
    // with this text" and the members after the rate stay unchecked.
    EXPECT_EQ(co.ok("create_exchange_rate",
                    R"({"rate":{"from_currency_code":"eur","to_currency_code":"USD","rate":1.1,"effective_date":"2024-01-01","source":"manual"}})")
                  .rfind(R"({"id":1,"from_currency_code":"EUR","to_currency_code":"USD","rate":1.1,)", 0),
              0u);
    EXPECT_EQ(co.refused("create_exchange_rate",
                         R"({"rate":{"from_currency_code":"EUR","to_currency_code":"USD","rate":0,"effective_date":"2024-02-01","source":"manual"}})"),
              "Validation error: Enter an exchange rate greater than zero.");
    // The date 2024-2-1 names a real day but lacks the zero padding, and that alone gets it
    // refused.
    EXPECT_EQ(co.refused("create_exchange_rate",
                         R"({"rate":{"from_currency_code":"EUR","to_currency_code":"USD","rate":1.2,"effective_date":"2024-2-1","source":"manual"}})"),
              "Validation error: Effective date must be a valid date in YYYY-MM-DD format");
    EXPECT_EQ(co.refused("update_exchange_rate",
                         R"({"rate":{"from_currency_code":"EUR","to_currency_code":"USD","rate":1.2,"effective_date":"2024-02-01","source":"manual"}})"),
              "Exchange rate ID required");
    EXPECT_NE(co.ok("update_exchange_rate",
                    R"({"rate":{"id":1,"from_currency_code":"EUR","to_currency_code":"USD","rate":1.25,"effective_date":"2024-01-01","source":"bank"}})")
                  .find(R"("rate":1.25)"),
              std::string::npos);
    EXPECT_EQ(co.ok("get_exchange_rates", R"({"filter":{"from_currency_code":"EUR"}})"),
              R"([{"id":1,"from_currency_code":"EUR","to_currency_code":"USD","rate":1.25,"effective_date":"2024-01-01","source":"bank",)"
              R"("row_version":1}])");
    EXPECT_NE(co.ok("get_exchange_rate", R"({"id":1})").find(R"("source":"bank")"), std::string::npos);
    EXPECT_EQ(co.refused("get_exchange_rate", R"({"id":4})"), "Not found: Exchange rate 4 not found");
    // Only EUR to USD is stored, so the opposite direction is derived: 1 / 1.25 = 0.8. The reply
    // keeps the stored row's id and effective date and marks the source with "inverse:". The row
    // dated 2024-01-01 answers for 2024-03-31 because a rate holds from its date onward.
    EXPECT_EQ(co.ok("get_exchange_rate_for_date", R"({"fromCode":"USD","toCode":"EUR","date":"2024-03-31"})")
                  .rfind(R"({"id":1,"from_currency_code":"USD","to_currency_code":"EUR","rate":0.8,"effective_date":"2024-01-01","source":"inverse:bank")", 0),
              0u);
    EXPECT_EQ(co.ok("convert_currency", R"({"fromCode":"EUR","toCode":"USD","amount":100,"date":"2024-03-31"})"),
              R"({"from_currency":"EUR","to_currency":"USD","original_amount":100.0,"converted_amount":125.0,"rate":1.25,"effective_date":"2024-01-01"})");
    EXPECT_EQ(co.refused("convert_currency", R"({"fromCode":"EUR","toCode":"JPY","amount":1,"date":"2024-03-31"})"),
              "Not found: No exchange rate found for EUR to JPY on or before 2024-03-31");
    EXPECT_EQ(co.ok("delete_exchange_rate", R"({"id":1})"), "null");
    // One update_exchange_rate call changed both rate and source and left two UPDATE rows, one for
    // the rate with its currency pair and one for the source alone. The DELETE row names the pair
    // without the rate.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(action || ' ' || COALESCE(old_values, '-') || ' ' || "
                             "COALESCE(new_values, '-'), ' | ') FROM audit_log WHERE table_name = 'exchange_rates'"),
              R"(INSERT - {"from_currency_code":"EUR","rate":1.1,"to_currency_code":"USD"} | )"
              R"(UPDATE {"from_currency_code":"EUR","rate":1.1,"to_currency_code":"USD"} {"from_currency_code":"EUR","rate":1.25,"to_currency_code":"USD"} | )"
              R"(UPDATE {"source":"manual"} {"source":"bank"} | )"
              R"(DELETE {"from_currency_code":"EUR","to_currency_code":"USD"} -)");
}
