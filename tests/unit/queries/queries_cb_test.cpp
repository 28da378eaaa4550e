// The measured velocity and the reference signals, exported as get_v and get_RefSignal by the
// generations that have them.
#include "queries_fixture.h"

namespace tx390::test {
namespace {

struct Velocity {
    int32_t p1, t1, p2, t2, expected;
};

TEST_F(Queries, MeasuredVelocitySamplesPositionAndTimeAroundAPause) {
    const Velocity cases[] = {
        {1000, 100, 1100, 110, 25000},
        {1000, 100, 900, 110, -25000},
        // Both counters wrap: the differences are still 100 and 10.
        {INT32_MAX - 49, -5, INT32_MIN + 50, 5, 25000},
        // A time counter that did not move measures nothing.
        {1000, 100, 2000, 100, 0},
    };
    for (const Velocity& c : cases) {
        SCOPED_TRACE(c.expected);
        lib().CurrentAxis = kNoAxis;
        bus.expect(Script().select(2).read(55, c.p1).read(62, c.t1).read(55, c.p2).read(62, c.t2));
        const uint32_t before = bus.now();
        EXPECT_EQ(get_v(2), c.expected);
        EXPECT_TRUE(bus.finished());
        // The clock advances once per tick read: a last reading more than 5 ms after the first
        // leaves it at least 7 past where it was.
        EXPECT_GE(bus.now() - before, 7u) << "the samples were not more than 5 ms apart";
    }
    // The cache spares the select on the next call.
    bus.expect(Script().read(55, 0).read(62, 0).read(55, 8).read(62, 4));
    EXPECT_EQ(get_v(2), 5000);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Queries, ReferenceSignalIsOneBitOfTheStatusByte) {
    bus.expect(Script().status(0x81).status(0x81).status(0x81).status(0x01).status(0xFF));
    EXPECT_EQ(get_RefSignal(1), 1);
    EXPECT_EQ(get_RefSignal(2), 0);
    EXPECT_EQ(get_RefSignal(0), 0);
    EXPECT_EQ(get_RefSignal(1 + 256), 1);  // only the low byte names the axis
    // Above axis 8 there is no bit: 0, even with every bit set.
    EXPECT_EQ(get_RefSignal(9), 0);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);  // nothing is selected

    for (int n = 1; n <= 8; ++n) {
        const auto bit = static_cast<uint8_t>(1u << (n - 1));
        bus.expect(Script().status(bit).status(static_cast<uint8_t>(~bit)));
        EXPECT_EQ(get_RefSignal(n), 1) << n;
        EXPECT_EQ(get_RefSignal(n), 0) << n;
        EXPECT_TRUE(bus.finished());
    }
    bus.expect(Script().status(0xFF).status(0xFF).status(0xFF).status(0xFF));
    EXPECT_EQ(get_RefSignal(33), 0);
    EXPECT_EQ(get_RefSignal(200), 0);
    EXPECT_EQ(get_RefSignal(255), 0);
    EXPECT_EQ(get_RefSignal(-1), 0);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
