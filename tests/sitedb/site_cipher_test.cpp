/*
 * Checks the site cipher: hex helpers, DecipherSiteBytes and DecipherSiteText on hand-made bytes,
 * round trips through the tool's EncipherSiteBytes, and SplitSiteLines. The first stored byte is a
 * seed. Each later stored byte is XORed with a key byte to give x. The output byte is x minus the
 * previous stored byte p, plus 255 when x is not above p.
 */
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "sitedb/site_cipher.h"
#include "tools/lib/site_db_builder.h"

namespace sitedb {
namespace {

constexpr const char* kDefault = "big sun";

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(SiteCipher, HexHelpers) {
    // HexEncode gives two capital digits per byte; IntToHexText gives a sign and unpadded digits;
    // CharCodeSum adds bytes as unsigned, so 255 + 255 + 1 = 511.
    EXPECT_EQ(HexEncode(Bytes({0, 10, 255})), "000AFF");
    EXPECT_EQ(HexEncode(""), "");
    EXPECT_EQ(IntToHexText(16), "10");
    EXPECT_EQ(IntToHexText(0), "0");
    EXPECT_EQ(IntToHexText(-1), "-1");
    EXPECT_EQ(IntToHexText(-255), "-FF");
    EXPECT_EQ(IntToHexText(0x7FFFFFFFFFFFFFFFLL), "7FFFFFFFFFFFFFFF");
    EXPECT_EQ(CharCodeSum(Bytes({200})), 200);
    EXPECT_EQ(CharCodeSum(Bytes({255, 255, 1})), 511);
}

TEST(SiteCipher, DecipherRules) {
    struct Case {
        std::string name;
        std::string stored;
        std::string key;
        std::string plain;
    };
    // Worked: x 30 after p 10 gives 20; x 40 below p 100 gives 40 + 255 - 100 = 195; x equal to p
    // gives 0 + 255 = 255.
    const std::vector<Case> cases = {
        {"one pair gives nothing", Bytes({0x41}), "K", ""},
        {"two pairs give one byte", Bytes({10, 30 ^ 'K'}), "K", Bytes({20})},
        {"x equal to p gives 255", Bytes({50, 50 ^ 'K'}), "K", Bytes({255})},
        {"x 0 after p 255 gives 0", Bytes({255, 0 ^ 'K'}), "K", Bytes({0})},
        {"x below p wraps by 255", Bytes({100, 40 ^ 'K'}), "K", Bytes({40 + 255 - 100})},
        // p is the stored byte (110 ^ 'K' = 37), not x (110): the next x 250 gives 213.
        {"p is the stored byte", Bytes({90, 110 ^ 'K', 250 ^ 'K'}), "KK", Bytes({20, 213})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecipherSiteBytes(c.stored, c.key, kDefault), c.plain) << c.name;
        EXPECT_EQ(DecipherSiteText(HexEncode(c.stored), c.key, kDefault), c.plain) << c.name;
    }
}

TEST(SiteCipher, KeyPositionsCycleThroughAKeyOfThree) {
    // With every stored byte 0 after the seed 0, x is the key byte itself and p stays 0, so
    // each output byte shows the key position used.
    const std::string plain = DecipherSiteBytes(std::string(8, '\0'), "\x01\x02\x03", kDefault);
    EXPECT_EQ(plain, Bytes({1, 2, 3, 1, 2, 3, 1}));
    // A key passed empty uses the default key's first character for every byte.
    EXPECT_EQ(DecipherSiteBytes(std::string(4, '\0'), "", "\x07\x08"), Bytes({7, 7, 7}));
}

TEST(SiteCipher, EncoderRoundTripsRandomBytes) {
    std::mt19937 random(42);
    // Plain bytes run from 1 to 255, since the encoder refuses a zero byte.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (const std::string key : {"", "K", "abc", "TarvolenSiteKey1", "\xFF\x80 x"}) {
        for (int round = 0; round < 20; ++round) {
            std::string plain;
            const int n = length(random);
            for (int i = 0; i < n; ++i)
                plain.push_back(static_cast<char>(byte(random)));
            // The seed becomes the extra first stored byte, so stored text is one byte longer.
            const auto seed = static_cast<unsigned char>(byte(random) - 1);
            const std::string stored = tools::EncipherSiteBytes(plain, key, kDefault, seed);
            ASSERT_EQ(stored.size(), plain.size() + 1);
            ASSERT_EQ(DecipherSiteBytes(stored, key, kDefault), plain) << "key " << key;
            ASSERT_EQ(DecipherSiteText(HexEncode(stored), key, kDefault), plain);
        }
    }
    EXPECT_THROW(tools::EncipherSiteBytes(Bytes({65, 0, 66}), "k", kDefault),
                 std::invalid_argument);
}

TEST(SiteCipher, SplitSiteLines) {
    const std::string text = "one\r\ntwo\r\ncaf\xE9";
    const platform::Lines expected = {"one", "two", "caf\xC3\xA9"};
    // Plain text is split at CR LF without using the key; the line that is not UTF-8 comes back as
    // UTF-8, and the enciphered copy splits the same.
    EXPECT_EQ(SplitSiteLines(text, false, "ignored", kDefault), expected);
    EXPECT_EQ(
        SplitSiteLines(tools::EncipherSiteBytes(text, "key", kDefault), true, "key", kDefault),
        expected);
}

}  // namespace
}  // namespace sitedb
