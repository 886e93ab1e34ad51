#include "platform/text/Graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno {
namespace {

// The first n characters are always the first n of the whole split, however
// the cut is found: for plain ASCII, for CR LF, and for a combining mark or
// a wide character just at or past the cut.
TEST(Graphemes, LeadingCharactersAgreeWithTheWholeSplit)
{
    const std::vector<std::string> texts {"", "a", "Slice 12", "ab\r\ncd", "\r\n\r\n", "abc\r", "abc\u0301d",
        "ab\u0301\u0302", "e\u0301tude", "\U0001F44D\U0001F3FD ok", "x\tx\ny", "abcd\u200De"};
    for (const std::string& text : texts) {
        const std::vector<std::string> all = splitGraphemes(text);
        std::string expected;
        for (std::size_t n = 0; n <= all.size() + 1; ++n) {
            EXPECT_EQ(leadingGraphemes(text, n), expected) << "first " << n << " of \"" << text << "\"";
            if (n < all.size()) expected += all[n];
        }
    }
    // A long plain name is cut at the count.
    const std::string name(100000, 'n');
    EXPECT_EQ(leadingGraphemes(name, 64), std::string(64, 'n'));
    EXPECT_EQ(leadingGraphemes(name + "\u0301", 100000), name + "\u0301");
}

} // namespace
} // namespace ferno
