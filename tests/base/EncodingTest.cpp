#include "base/Base64.h"
#include "base/Date.h"
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferno;

TEST(UuidTest, TextFormAndParsing)
{
    const auto id = Uuid::parse("123e4567-e89b-12d3-a456-426614174000");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->toString(), "123E4567-E89B-12D3-A456-426614174000");
    EXPECT_EQ(Uuid::parse(id->toString()), id);

    for (const char* bad : {"", "123e4567e89b12d3a456426614174000", "123e4567-e89b-12d3-a456-42661417400",
                            "123e4567-e89b-12d3-a456-4266141740000", "123e4567_e89b-12d3-a456-426614174000",
                            "g23e4567-e89b-12d3-a456-426614174000"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

TEST(UuidTest, RandomIdsAreVersion4AndDistinct)
{
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::random();
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_TRUE(Uuid().isNil());
}

TEST(Base64Test, KnownVectorsRoundTrip)
{
    // RFC 4648 section 10 test vectors.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, coded] : vectors) {
        std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(base64::encode(bytes), coded);
        EXPECT_EQ(base64::decode(coded), bytes);
        EXPECT_EQ(base64::decodedSize(coded), bytes.size());
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(base64::decode(base64::encode(all)), all);
}

TEST(Base64Test, RejectsMalformedText)
{
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-", "=Zm9", "Zg=a",
             // Bad characters in a quad before the last one, including bytes above 127.
             "Zm*vYmFy", "Zm9vY\xc3\xa9y", "Zm9v=mFy"}) {
        EXPECT_FALSE(base64::decode(bad)) << bad;
    }
}

TEST(DateTest, ReferenceDateIs2001)
{
    EXPECT_EQ(Date::fromUnix(978307200.0).secondsSinceReferenceDate, 0.0);
    EXPECT_EQ(Date{86400}.unixSeconds(), 978307200.0 + 86400);
    EXPECT_GT(Date::now().secondsSinceReferenceDate, 7e8); // after 2023
}
