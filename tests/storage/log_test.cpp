/*
 * Checks how text from outside is made fit to show, first by the escaping function alone and then
 * through a logged warning. Control characters and broken UTF-8 become visible \x escapes, valid
 * UTF-8 passes unchanged, and long text is cut.
 */
#include "platform/system/printable.hpp"
#include "storage/test_support.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(Printable, EscapesControlsAndBadBytesAndCutsAtACharacter) {
    // The dots come on top of `max`: "abcdef" at 4 gives seven characters.
    struct Case {
        std::string text;
        std::size_t max;
        std::string shown;
    } cases[] = {
        {"plain text", 80, "plain text"},
        {"two\nlines\r\t", 80, "two\\x0alines\\x0d\\x09"},
        {"\x1b[31mred\x7f", 80, "\\x1b[31mred\\x7f"},
        {"caf\xc3\xa9 \xe2\x9c\x82", 80, "caf\xc3\xa9 \xe2\x9c\x82"},  // UTF-8 stays
        {"csi \xc2\x9b" "2J", 80, "csi \\xc2\\x9b2J"},               // a C1 control
        {"bad \xff\xc3 \xed\xa0\x80", 80, "bad \\xff\\xc3 \\xed\\xa0\\x80"},
        {"abcdef", 4, "abcd..."},
        {"ab\xc3\xa9", 3, "ab..."},  // not half a character
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.text, c.max), c.shown) << c.text;
}

TEST(Log, EveryLineIsPrintableAndBounded) {
    test::LogCapture capture;
    // Holds a line break followed by a false level tag, a terminal escape sequence and more text
    // than a line may have.
    const std::string hostile = "name\n[error] forged line\x1b]0;title\x07" + std::string(10000, 'x');
    log::warn("cannot open {}", hostile);
    const std::string text = capture.text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;  // one line, its own end
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("name\\x0a[error] forged line\\x1b]0;title\\x07xxx"), std::string::npos) << text;
    // The 40 bytes leave room for what the log adds around the message.
    EXPECT_LE(text.size(), log::kMaxLineBytes + 40);
}

}  // namespace
}  // namespace vel
