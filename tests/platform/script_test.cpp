#include "platform/script.h"

#include <gtest/gtest.h>

namespace {

TEST(Script, ParsesEveryActionInTimeOrder)
{
    platform::ScriptPlayer player;
    std::string error;
    ASSERT_TRUE(player.load("# menu, then play\n"
                            "500 down 1 480 320\n"
                            "520 move 1 481.5 321\n"
                            "540 up 1 481.5 321\n"
                            "100 key escape\n"
                            "\n"
                            "600 suspend\n700 resume\n800 alert 2\n900 screenshot /tmp/a b.png\n950 dump out.json\n1000 quit\n",
                            &error))
        << error;
    const auto& a = player.actions();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].verb, "key");
    EXPECT_EQ(a[1].verb, "down");
    EXPECT_DOUBLE_EQ(a[2].x, 481.5);
    EXPECT_EQ(a[6].number, 2);
    EXPECT_EQ(a[7].text, "/tmp/a b.png");
}

TEST(Script, BadLinesAreReportedWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"100 down 1 2\n", "script:1:"},
        {"100 up 1 2 3\nabc down 1 2 3\n", "script:2:"},
        {"100 jump\n", "unknown action"},
        {"100 key f13\n", "unknown key"},
        {"100 alert 0\n", "script:1:"},
        {"100 quit now\n", "unexpected"},
        {"-5 quit\n", "script:1:"},
    };
    for (const auto& c : cases) {
        platform::ScriptPlayer player;
        std::string error;
        EXPECT_FALSE(player.load(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

} // namespace
