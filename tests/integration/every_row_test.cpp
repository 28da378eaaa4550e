// Every row of the library's command table, in table order, through translate on the simulated
// board (the rows as documented, not as the library lists them). The CTest entry
// <gen>.sim.every_row_decodes_cleanly records the bus trace of this run and decodes it in the
// vocabulary of the generation's chip: every exchange must be one the chip knows.
#include <string>
#include <vector>

#include "documented_tables.h"
#include "sim_fixture.h"

namespace tx390::itest {
namespace {

namespace doc = tx390::documented;

// The value each row is run with where 0 would not do: channels and masks that exist, a move
// that ends soon, settings that let the edge search reach its reference.
int32_t value_for(std::string_view mnemonic) {
    struct Value {
        std::string_view mnemonic;
        int32_t value;
    };
    constexpr Value kValues[] = {{"MA", 3000}, {"MR", 500},  {"SV", 80000}, {"SA", 25000},
                                 {"DP", 300},  {"DV", 1234}, {"WA", 5},     {"CN", 1},
                                 {"CF", 1},    {"WC", 1},    {"WT", 1},     {"IV", 100}};
    for (const Value& v : kValues) {
        if (v.mnemonic == mnemonic) return v.value;
    }
    return 0;
}

// What runs before a row so that it can end: the waits without a time limit need the axis at
// its target (a stop makes the target the position), the edge search a motor that moves.
std::vector<const char*> preparation_for(std::string_view mnemonic) {
    if (mnemonic == "WS" || mnemonic == "WT") return {"1ST"};
    if (mnemonic == "FEP" || mnemonic == "FEN") return {"1MN", "1SV80000", "1SA25000"};
    return {};
}

std::string mnemonic(const doc::Row& r) {
    std::string m(r.name);
    while (!m.empty() && (m.back() == ':' || m.back() == ' ')) m.pop_back();
    return m;
}

class EveryRow : public SimBoard {};

TEST_F(EveryRow, OfTheTableRunsOnTheSimulatedBoard) {
    // The reference close by, the inputs that "WC:" waits for set, and a safety Escape.
    power_up("ref1=2000" + kSafetyEscape);
    tx390sim_set_inputs(0xFF);
    run("1SV80000");
    run("1SA25000");
    int rows = 0;
    for (const doc::Row& r : doc::table_of(kGeneration)) {
        const std::string m = mnemonic(r);
        for (const char* step : preparation_for(m)) run(step);
        const std::string text = "1" + m + std::to_string(value_for(m));
        const std::string report = run(text.c_str());
        SCOPED_TRACE(text + " -> " + report);
        const uint8_t cls = doc::class_of(r);
        if (cls == 0x01 || cls == 0x02 || cls == 0x0C) {
            EXPECT_EQ(report.rfind("1" + std::string(r.name), 0), 0u) << "its own report";
        }
        // What the parameter rows wrote reads back through the rows that read them.
        if (m == "GP") {
            EXPECT_EQ(report, "1GP:300");
        }
        if (m == "GV") {
            EXPECT_EQ(report, "1GV:1234") << "the older chip reads back 42 with 90";
        }
        ++rows;
    }
    EXPECT_EQ(rows, kGeneration == 1 ? 100 : 102);
    expect_before_safety_escape();
}

}  // namespace
}  // namespace tx390::itest
