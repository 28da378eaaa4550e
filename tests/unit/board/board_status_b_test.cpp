// axdrv_b exports the board status read as StatusBoard; the reference signals read the same byte.
#include "library_fixture.h"

namespace tx390::test {
namespace {

class StatusBoardB : public LibraryTest {};

TEST_F(StatusBoardB, IsOneReadOfTheStatusByteThatTheReferenceSignalsShare) {
    // Ready bit and the reference inputs of axes 1 and 3.
    bus.expect(Script().status(0x85).status(0x85).status(0x85).status(0x85));
    EXPECT_EQ(StatusBoard(), 0x85);
    EXPECT_EQ(get_RefSignal(1), 1);
    EXPECT_EQ(get_RefSignal(2), 0);
    EXPECT_EQ(get_RefSignal(3), 1);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
