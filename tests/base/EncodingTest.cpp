/*
 * Checks the conversions between identifiers, Base64 text and dates and their stored forms. Known
 * examples and malformed inputs come first. The Base64 decoder is then swept over many lengths and
 * byte values, with a deliberately simple decoder in this code as the judge of what is valid.
 */
#include "base/Base64.h"
#include "base/Date.h"
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace ferno;

// Parsing takes lower-case digits while printing gives upper case, so the round trip compares ids
// and not texts. The refused forms are empty, without hyphens, one digit short, one digit long,
// with a wrong separator and with a letter outside hexadecimal.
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
        // The top two bits of byte 8 hold the variant, binary 10, so that byte lies between 0x80
        // and 0xBF.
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
        // The size has to allow for padding: "Zg==" is one quad, three bytes less two for the
        // padding, which leaves 1.
        EXPECT_EQ(base64::decodedSize(coded), bytes.size());
    }
    // Covers every byte value once. 256 is 85 groups of three and one byte over, so the text also
    // ends in two padding characters.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(base64::decode(base64::encode(all)), all);
}

TEST(Base64Test, RejectsMalformedText)
{
    // These cover incomplete quads, too much padding, data after padding, white space, the URL
    // alphabet's '-' and padding ahead of data.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-", "=Zm9", "Zg=a",
             // Bad characters in a quad before the last one, including bytes above 127.
             "Zm*vYmFy", "Zm9vY\xc3\xa9y", "Zm9v=mFy"}) {
        EXPECT_FALSE(base64::decode(bad)) << bad;
    }
}

namespace {

const std::string base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The plainest decoding of unpadded text, to check the fast one against.
std::optional<std::vector<std::uint8_t>> referenceDecode(const std::string& text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto v = base64Alphabet.find(c);
        if (v == std::string::npos) return std::nullopt;
        // Each character adds six low bits. For "Zm9v" the values 25, 38, 61 and 47 build
        // 0x666F6F, which is split from the top into the bytes of "foo".
        bits = bits << 6 | std::uint32_t(v);
        if (++count == 4) {
            out.push_back(std::uint8_t(bits >> 16));
            out.push_back(std::uint8_t(bits >> 8));
            out.push_back(std::uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    // Characters short of a full quad are dropped without an error, so callers must pass lengths
    // divisible by four.
    return out;
}

} // namespace

TEST(Base64Test, LongTextsRoundTripAtEveryLength)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The sizes sit on both sides of 24, 48, 96 and 16384, and leave remainders of 0, 1 and 2
    // after division by three, so each padding form occurs.
    for (const std::size_t size : {0, 1, 2, 3, 23, 24, 25, 26, 47, 48, 49, 50, 95, 96, 97, 200, 1000, 16384, 16385}) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& b : bytes) b = std::uint8_t(random());
        const std::string text = base64::encode(bytes);
        EXPECT_EQ(base64::decode(text), bytes) << size;
        // Decoding writes exactly the decoded size, nothing past it.
        std::vector<std::uint8_t> out(size + 40, 0xA5);
        ASSERT_TRUE(base64::decodeInto(text, out.data())) << size;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin())) << size;
        EXPECT_TRUE(std::all_of(out.begin() + std::ptrdiff_t(size), out.end(), [](std::uint8_t b) { return b == 0xA5; }))
            << size;
    }
}

TEST(Base64Test, EveryByteValueAtEveryPositionIsJudgedAsTheAlphabetSays)
{
    // Long enough for the wide steps; every position but the last quad (padding rules of its own).
    std::string text;
    // 7 shares no factor with 64, so the steps 0, 7, 14 and on visit the whole alphabet before
    // repeating. 200 characters make 50 full quads without padding.
    for (int i = 0; i < 200; ++i) text += base64Alphabet[std::size_t(i * 7 % 64)];
    for (std::size_t at = 0; at + 4 < text.size(); ++at)
        for (int value = 0; value < 256; ++value) {
            std::string changed = text;
            changed[at] = char(value);
            const auto expected = referenceDecode(changed);
            const auto got = base64::decode(changed);
            // ASSERT stops at the first mismatch; otherwise one fault could print up to 50176
            // failures, 196 positions by 256 values.
            ASSERT_EQ(got.has_value(), expected.has_value()) << "position " << at << " byte " << value;
            if (got) {
                ASSERT_EQ(*got, *expected) << "position " << at << " byte " << value;
            }
        }
}

TEST(Base64Test, AlphabetRunStopsAtTheFirstOtherCharacter)
{
    // The padding character counts as part of a run, so all 85 characters do: 64, then '=', then
    // 20.
    const std::string run = base64Alphabet + "=" + base64Alphabet.substr(0, 20);
    EXPECT_EQ(base64::alphabetRun(run), run.size());
    EXPECT_EQ(base64::alphabetRun(""), 0u);
    for (std::size_t at = 0; at < run.size(); at += 5)
        for (int value = 0; value < 256; ++value) {
            std::string changed = run;
            changed[at] = char(value);
            const bool member = value == '=' || base64Alphabet.find(char(value)) != std::string::npos;
            // A changed character that still belongs leaves the run at 85. Any other ends it
            // there, so a change at position 10 gives 10.
            ASSERT_EQ(base64::alphabetRun(changed), member ? run.size() : at) << "position " << at << " byte " << value;
        }
}

TEST(DateTest, ReferenceDateIs2001)
{
    // Whole seconds of this size are exact in a double, so plain equality holds.
    EXPECT_EQ(Date::fromUnix(978307200.0).secondsSinceReferenceDate, 0.0);
    EXPECT_EQ(Date{86400}.unixSeconds(), 978307200.0 + 86400);
    EXPECT_GT(Date::now().secondsSinceReferenceDate, 7e8); // after 2023
}
