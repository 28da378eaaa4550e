// The mnemonic lookup against a plain scan of the command table, for every mnemonic the parser
// can produce up to three characters and for longer ones.
#include <string>
#include <string_view>

#include "chip/entry.h"
#include "chip/table.h"
#include "command/translate.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

// The row whose Name, without its colon and blanks, equals the mnemonic; null when none does.
const CommandEntry* scanned_row(std::string_view mnemonic) {
    for (const CommandEntry& e : CommandTable) {
        std::string name(e.Name, e.NameLength <= 5 ? e.NameLength : 5);
        while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
        if (name == mnemonic) return &e;
    }
    return nullptr;
}

// What the parser keeps of a letter: "A" to "z", lower case folded; the six between stay.
std::string folded_letters() {
    std::string letters;
    for (char c = 'A'; c <= '`'; ++c) letters += c;
    return letters;
}

TEST(MnemonicLookup, FindsExactlyTheRowsThatAScanFinds) {
    const std::string letters = folded_letters();
    int found = 0;
    for (const char a : letters) {
        for (const char b : letters) {
            const std::string two{a, b};
            ASSERT_EQ(find_row(two), scanned_row(two)) << two;
            found += find_row(two) != nullptr;
            for (const char c : letters) {
                const std::string three{a, b, c};
                ASSERT_EQ(find_row(three), scanned_row(three)) << three;
                found += find_row(three) != nullptr;
            }
        }
    }
    EXPECT_EQ(found, static_cast<int>(CommandTable.size())) << "every row is reachable";
}

TEST(MnemonicLookup, OtherLengthsFindNothing) {
    for (const std::string_view m : {"", "T", "TPX", "TPTP", "SVSVSVSVSVSVSVSV", "MAX", "CLRX"}) {
        EXPECT_EQ(find_row(m), scanned_row(m)) << m;
    }
    EXPECT_EQ(find_row("TPTP"), nullptr);
    EXPECT_EQ(find_row("T"), nullptr);
    EXPECT_NE(find_row("TP"), nullptr);
    EXPECT_EQ(find_row("tp"), nullptr) << "the parser folds; the lookup does not";
}

}  // namespace
}  // namespace tx390::test
