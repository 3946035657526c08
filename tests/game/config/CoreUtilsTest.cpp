#include <gtest/gtest.h>

#include "game/config/CoreUtils.h"
#include "wire/Ciphers.h"

using CoreUtils::Utils;

TEST(CoreUtils, EmptyTextEnciphersAndDeciphersToNothing)
{
    EXPECT_FALSE(Utils::AESEncrypt("").has_value());
    EXPECT_FALSE(Utils::AESDecrypt("").has_value());
}

TEST(CoreUtils, SixteenByteTextGivesAWholePaddingBlockMore)
{
    auto c = Utils::AESEncrypt("LevelInfoLevelIn");
    ASSERT_TRUE(c);
    auto bytes = ciphers::Base64Decode(*c);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 32u);
    EXPECT_EQ(c->back(), '=');  // standard Base64 with padding
}

TEST(CoreUtils, RoundTripsUtf8Text)
{
    const std::string text = "{\"Key\":\"次数不足!\",\"Russian\":\"Попытки\"}";
    auto c = Utils::AESEncrypt(text);
    ASSERT_TRUE(c);
    EXPECT_EQ(Utils::AESDecrypt(*c).value_or(""), text);
}

TEST(CoreUtils, BadCipherTextIsAnErrorForTheCaller)
{
    const std::string good = *Utils::AESEncrypt("some table text");
    const std::string otherKey = *Utils::AESEncrypt("some table text", "0123456789abcdef");
    for (const std::string& bad : {std::string("not base64 at all!"), good.substr(0, good.size() - 4),
                                  ciphers::Base64Encode(std::string(15, 'x')), otherKey}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Utils::AESDecrypt(bad), CoreUtils::CipherError);
    }
}
