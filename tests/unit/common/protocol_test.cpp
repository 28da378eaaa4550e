// The chip protocol at byte level: command and reply shapes, the checksum, the error codes and
// the select cache.
#include "library_fixture.h"

namespace tx390::test {
namespace {

class Protocol : public LibraryTest {};

TEST_F(Protocol, TwoWordCommandSendsFourBytesHighFirstThenReadsChecksum) {
    Script s;
    s.ready().out(Port::Command, 17);
    for (uint8_t b : {0, 1, 212, 192}) s.ready().out(Port::Data, b);
    s.ready().in(Port::Data, 54482 >> 8).in(Port::Data, 54482 & 0xFF);
    bus.expect(s);
    setQMC(17, 120000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

}  // namespace
}  // namespace tx390::test
