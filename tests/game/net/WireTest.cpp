/*
 * Checks the text and byte formats around a request: the JSON object written from ordered fields,
 * the sealed Base64 body made from it, the hex request key, and the client configuration that
 * supplies that key. Parsers here report bad input through an empty result or false, the
 * configuration ones with a message in err, so the tests look at the returned value and not for
 * exceptions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/net/HttpUtils.h"
#include "wire/Wire.h"

using wire::Fields;

TEST(WireBody, FieldsKeepTheirOrderAndKinds)
{
    EXPECT_EQ(wire::WriteJsonObject({}), "");
    Fields f{{"Token", std::string("a.b")}, {"Ts", int64_t{1700000000123}}, {"N1", int32_t{-1}}, {"Cc", nullptr}};
    EXPECT_EQ(wire::WriteJsonObject(f), R"({"Token":"a.b","Ts":1700000000123,"N1":-1,"Cc":null})");
    // Names that are out of alphabetical order show that the writer does not sort them.
    Fields reversed{{"b", int32_t{1}}, {"a", int32_t{2}}};
    EXPECT_EQ(wire::WriteJsonObject(reversed), R"({"b":1,"a":2})");
}

TEST(WireBody, TextsAreEscapedExactly)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain ~ text", R"("plain ~ text")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001F\u007F")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"é€", R"("\u00E9\u20AC")"},
        {"中文", R"("\u4E2D\u6587")"},
        {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},  // outside the BMP: a surrogate pair
        {"\xC3", R"("\uFFFD")"},                      // cut short
        {"\xC0\xAF", R"("\uFFFD\uFFFD")"},            // overlong
        {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},  // an encoded surrogate
    };
    for (const auto& c : cases) {
        std::string out;
        wire::AppendJsonString(out, c.in);
        EXPECT_EQ(out, c.out) << c.out;
    }
}

TEST(WireBody, SealedBodiesAreFreshAndOpenOnlyUnderTheirKey)
{
    const auto key = *wire::ParseRequestKey(std::string(64, 'a'));
    const std::string json = R"({"Token":"t","Ts":0})";
    const std::string a = wire::SealBody(json, key), b = wire::SealBody(json, key);
    EXPECT_NE(a, b);
    for (const auto& s : {a, b}) {
        auto raw = ciphers::Base64Decode(s);
        ASSERT_TRUE(raw);
        // The JSON is 20 bytes, so the sealed form is 48 bytes before Base64.
        EXPECT_EQ(raw->size(), json.size() + 28);
        EXPECT_EQ(wire::OpenBody(s, key), json);
    }
    auto other = key;
    other[0] ^= 1;
    EXPECT_FALSE(wire::OpenBody(a, other));
    std::string tampered = a;
    // Swapping in another Base64 letter keeps the text decodable, so the refusal has to come from
    // opening the body and not from decoding it. The choice between A and B guarantees a real
    // change.
    tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(wire::OpenBody(tampered, key));
    // In turn: nothing at all, text that is not Base64, three decoded bytes where sealing alone
    // adds 28, and a body that was not sealed.
    for (const char* junk : {"", "not base64!", "AAAA", "{\"Token\":1}"})
        EXPECT_FALSE(wire::OpenBody(junk, key)) << junk;
}

TEST(WireBody, HexToBytesAndTheRequestKey)
{
    // Spaces are skipped and a last digit without a partner becomes a byte of its own, so "1"
    // gives 0x01.
    EXPECT_EQ(wire::HexToBytes("0a FF 1"), (ciphers::Bytes{0x0a, 0xff, 0x01}));
    EXPECT_EQ(wire::HexToBytes(""), ciphers::Bytes{});
    EXPECT_FALSE(wire::HexToBytes("zz"));
    EXPECT_EQ(HttpUtils::HexToBytes("A b"), (ciphers::Bytes{0xab}));
    EXPECT_TRUE(wire::ParseRequestKey(std::string(64, 'F')));
    EXPECT_FALSE(wire::ParseRequestKey(std::string(63, 'F')));
    // The length is 64, but two characters are spaces. HexToBytes would skip them and give 31
    // bytes, so the key needs the stricter check.
    EXPECT_FALSE(wire::ParseRequestKey(std::string(62, 'F') + "  "));
    EXPECT_FALSE(wire::ParseRequestKey(std::string(62, 'F') + "g0"));
}

TEST(WireConfig, ParsesLinesAndRefusesMistakes)
{
    std::string err;
    // Comments and blank lines are skipped, spaces and the carriage return are trimmed, and the
    // split is at the first equals sign, so x=y survives as a value.
    auto kv = wire::ParseConfig("# comment\n\n a = 1 \nb=x=y\r\n", err);
    ASSERT_TRUE(kv) << err;
    EXPECT_EQ(kv->at("a"), "1");
    EXPECT_EQ(kv->at("b"), "x=y");
    EXPECT_FALSE(wire::ParseConfig("a = 1\na = 2\n", err));
    EXPECT_EQ(err, "line 2: a given twice");
    EXPECT_FALSE(wire::ParseConfig("just words\n", err));
    EXPECT_FALSE(wire::ParseConfig(" = v\n", err));
}

TEST(WireConfig, ClientConfigChecksEveryValueAndFileMode)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vossik-clientconf-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ca.pem") << "x";
    const std::string good = "request_key = " + std::string(64, '0') +
                             "\napi_host = https://127.0.0.1:8443/\ntime_host = https://127.0.0.1:9443\n"
                             "ca_file = ca.pem\n";
    // Rewrites the same file for each case. The mode is set again after writing, because
    // truncating an existing file keeps its old mode.
    auto write = [&](const std::string& text, mode_t mode = 0600) {
        const auto p = (dir / "client.conf").string();
        std::ofstream(p, std::ios::trunc) << text;
        ::chmod(p.c_str(), mode);
        return p;
    };
    ClientConfig c;
    std::string err;
    ASSERT_TRUE(ClientConfig::Load(write(good), c, err)) << err;
    // The trailing slash of api_host is dropped.
    EXPECT_EQ(c.apiHost, "https://127.0.0.1:8443");
    EXPECT_EQ(c.timeHost, "https://127.0.0.1:9443");
    // A relative ca_file is resolved against the directory of the configuration file.
    EXPECT_EQ(c.caFile, (dir / "ca.pem").string());
    EXPECT_EQ(c.connectTimeoutMs, 10000);
    // Each text breaks one rule, and the second string must occur in the error, so a refusal for
    // another reason does not pass.
    const std::pair<std::string, std::string> bad[] = {
        {"request_key = 00\napi_host = https://a\ntime_host = https://a\nca_file = ca.pem\n", "request_key"},
        {"request_key = " + std::string(64, '0') + "\napi_host = http://a\ntime_host = https://a\nca_file = ca.pem\n",
         "https"},
        {good + "connect_timeout_ms = soon\n", "connect_timeout_ms"},
        {"request_key = " + std::string(64, '0') + "\napi_host = https://a\ntime_host = https://a\nca_file = no.pem\n",
         "does not exist"},
    };
    for (const auto& [text, why] : bad) {
        EXPECT_FALSE(ClientConfig::Load(write(text), c, err));
        EXPECT_NE(err.find(why), std::string::npos) << err;
    }
    // The text is the accepted one; the mode alone causes this refusal.
    EXPECT_FALSE(ClientConfig::Load(write(good, 0644), c, err));
    EXPECT_NE(err.find("chmod 600"), std::string::npos) << err;
    fs::remove_all(dir);
}
