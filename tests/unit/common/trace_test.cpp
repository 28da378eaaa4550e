// The bus trace: every access appended as "<in|out> <port> <value>", runs written once with *N.
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "library_fixture.h"
#include "platform/platform.h"

namespace tx390::test {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Trace : public LibraryTest {
protected:
    // A file of this process's own: the three generations' test programs run in parallel.
    Trace()
        : path_(::testing::TempDir() + "tx390-trace-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        std::remove(path_.c_str());
    }
    ~Trace() override { std::remove(path_.c_str()); }
    std::string path_;
};

TEST_F(Trace, RecordsEveryAccessByPortNameAndCompressesRuns) {
    bus.expect(Script()
                   .not_ready(3)
                   .ready()
                   .out(Port::Command, 17)
                   .out(Port::Data, 0)
                   .out(Port::Data, 0)
                   .in(Port::Digital, 5)
                   .out(Port::Config, 9));
    const platform::Backend scripted = platform::backend();
    platform::install_backend(platform::traced_backend(scripted, path_.c_str()));

    const uint16_t base = 528;
    for (int i = 0; i < 4; ++i) platform::backend().port_in(base + 1);
    platform::backend().port_out(base + 1, 17);
    platform::backend().port_out(base, 0);
    platform::backend().port_out(base, 0);
    EXPECT_EQ(platform::backend().port_in(base + 3), 5);
    platform::backend().port_out(base + 2, 9);
    platform::flush_trace();
    platform::install_backend(scripted);
    EXPECT_TRUE(bus.finished());

    EXPECT_EQ(read_file(path_),
              "# tx390 bus trace\n"
              "in command 0*3\n"
              "in command 128\n"
              "out command 17\n"
              "out data 0*2\n"
              "in digital 5\n"
              "out config 9\n");
}

}  // namespace
}  // namespace tx390::test
