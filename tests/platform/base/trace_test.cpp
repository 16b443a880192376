// ORVEL_TRACE's channel list: which channels it turns on, and what it does not know.
#include "base/trace.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned bit(base::Channel channel) { return 1u << static_cast<int>(channel); }
constexpr unsigned All = (1u << static_cast<int>(base::Channel::Count)) - 1;

TEST(TraceChannels, ListsNameTheirChannels)
{
    using base::Channel;
    struct Case {
        char const* list;
        unsigned channels;
        char const* unknown;
    } const cases[] = {
        { "", 0, "" },
        { "all", All, "" },
        { "warn", bit(Channel::Warn), "" },
        { "warn,other", bit(Channel::Warn), "other" },
        { "bogus", 0, "bogus" },
        { " Paint , KERNEL,,", bit(Channel::Paint) | bit(Channel::Kernel), "" },
        { "all,warns,x", All, "warns,x" },
        { ",", 0, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.list);
        base::TraceChoice const choice = base::parse_trace_channels(c.list);
        EXPECT_EQ(choice.channels, c.channels);
        EXPECT_EQ(choice.unknown, c.unknown);
    }
}

// Unset turns nothing on; a list turns on its channels and leaves the others as they were.
TEST(TraceChannels, EnablingTurnsOnOnlyWhatIsNamed)
{
    using base::Channel;
    for (int c = 0; c < static_cast<int>(Channel::Count); ++c)
        base::enable_trace(static_cast<Channel>(c), false);
    base::enable_traces(nullptr);
    for (int c = 0; c < static_cast<int>(Channel::Count); ++c)
        EXPECT_FALSE(base::trace_enabled(static_cast<Channel>(c))) << c;
    testing::internal::CaptureStderr();
    base::enable_traces("kernel,nope");
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(base::trace_enabled(Channel::Kernel));
    EXPECT_FALSE(base::trace_enabled(Channel::Warn));
    EXPECT_NE(said.find("no channel named nope"), std::string::npos) << said;
    base::enable_trace(Channel::Kernel, false);
}

}
