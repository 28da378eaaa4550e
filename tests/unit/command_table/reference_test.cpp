// The public headers' reference texts: the command reference row for row against this
// generation's own table, and an error text for every ErrorStatus code the library sets.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "base/generation.h"
#include "chip/entry.h"
#include "chip/table.h"
#include "tx390/axdrv_commands.h"
#include "tx390/axdrv_ext.h"

extern "C" size_t tx390_c_view_row_count(int generation);
extern "C" const char* tx390_c_view_error_text(int code);
extern "C" int tx390_c_view_wait_canceled();

namespace tx390::test {
namespace {

constexpr int kGen = AXDRV_GEN;

TEST(CommandReference, EveryRowHasTheNameAndCodeOfTheLibrarysOwnRow) {
    for (std::size_t i = 0; i < CommandTable.size(); ++i) {
        const AxdrvCommandInfo* info = axdrv_command_info(kGen, i);
        ASSERT_NE(info, nullptr) << "row " << i;
        EXPECT_EQ(std::string_view(info->mnemonic), entry_mnemonic(CommandTable[i])) << "row " << i;
        EXPECT_EQ(info->code, CommandTable[i].Code) << "row " << i << " " << info->mnemonic;
    }
    EXPECT_EQ(axdrv_command_info(kGen, CommandTable.size()), nullptr);
}

TEST(CommandReference, EveryRowIsDescribed) {
    for (std::size_t i = 0; i < CommandTable.size(); ++i) {
        const AxdrvCommandInfo* info = axdrv_command_info(kGen, i);
        ASSERT_NE(info, nullptr);
        for (const char* text : {info->meaning, info->value, info->axis, info->report}) {
            ASSERT_NE(text, nullptr) << info->mnemonic;
            EXPECT_EQ(std::strchr(text, '\n'), nullptr) << info->mnemonic;
        }
        EXPECT_GT(std::strlen(info->meaning), 0u) << info->mnemonic;
        EXPECT_GT(std::strlen(info->axis), 0u) << info->mnemonic;
        EXPECT_GT(std::strlen(info->report), 0u) << info->mnemonic;
    }
}

TEST(CommandReference, OtherGenerationsAndTheCViewAnswerTheirTableSizes) {
    // 102 rows in axdrv_c and axdrv_b, 100 in axdrv_a; nothing for an unknown generation.
    struct Case {
        int generation;
        std::size_t rows;
    };
    for (const Case& c : {Case{3, 102}, Case{2, 102}, Case{1, 100}, Case{0, 0}, Case{4, 0}}) {
        std::size_t n = 0;
        while (axdrv_command_info(c.generation, n) != nullptr) ++n;
        EXPECT_EQ(n, c.rows) << "generation " << c.generation;
        EXPECT_EQ(tx390_c_view_row_count(c.generation), c.rows) << "generation " << c.generation;
    }
}

// Every code the library documents that it sets, by its name and with its documented value:
// the protocol's 1, 10, 11, 12, 13 and 50, the refused axis 51, translate's 101 and 102, the
// edge search's 230 to 232 and the canceled wait's 233.
struct DocumentedCode {
    axdrv_error_code name;
    int value;
};
constexpr DocumentedCode kDocumentedCodes[] = {
    {AXDRV_ERR_CHECKSUM_MISMATCH, 1},        {AXDRV_ERR_READY_LOST_IN_TRANSFER, 10},
    {AXDRV_ERR_UNKNOWN_COMMAND_OPCODE, 11},  {AXDRV_ERR_NOT_READY, 12},
    {AXDRV_ERR_UNKNOWN_READ_OPCODE, 13},     {AXDRV_ERR_SELECT_NOT_READY, 50},
    {AXDRV_ERR_AXIS_NOT_INSTALLED, 51},      {AXDRV_ERR_COMMAND_NOT_FOUND, 101},
    {AXDRV_ERR_VALUE_OUT_OF_RANGE, 102},     {AXDRV_ERR_EDGE_SEARCH_CANCELED, 230},
    {AXDRV_ERR_LIMIT_BEFORE_REFERENCE, 231}, {AXDRV_ERR_EDGE_SEARCH_WITHOUT_AXIS, 232},
    {AXDRV_ERR_WAIT_CANCELED, 233},
};

TEST(ErrorText, EveryNameHasItsDocumentedValue) {
    EXPECT_EQ(AXDRV_NO_ERROR, 0);
    EXPECT_EQ(tx390_c_view_wait_canceled(), 233) << "the name as a C program sees it";
    for (const DocumentedCode& code : kDocumentedCodes)
        EXPECT_EQ(static_cast<int>(code.name), code.value) << axdrv_error_text(code.value);
}

TEST(ErrorText, EveryDocumentedCodeHasItsOwnText) {
    std::set<std::string> seen;
    for (const DocumentedCode& code : kDocumentedCodes) {
        const char* text = axdrv_error_text(code.value);
        ASSERT_NE(text, nullptr);
        EXPECT_STRNE(text, "unknown error code") << code.value;
        EXPECT_STRNE(text, "no error") << code.value;
        EXPECT_EQ(std::strchr(text, '\n'), nullptr) << code.value;
        EXPECT_TRUE(seen.insert(text).second) << code.value << " repeats another code's text";
        EXPECT_STREQ(tx390_c_view_error_text(code.value), text) << code.value;
        EXPECT_STREQ(axdrv_error_text(code.name), text) << code.value;
    }
}

TEST(ErrorText, NoErrorAndUnknownCodes) {
    EXPECT_STREQ(axdrv_error_text(0), "no error");
    std::set<int> documented;
    for (const DocumentedCode& code : kDocumentedCodes) documented.insert(code.value);
    for (int code : {-1, 2, 9, 14, 49, 52, 100, 103, 229, 234, 255, 256, 1000}) {
        ASSERT_EQ(documented.count(code), 0u);
        EXPECT_STREQ(axdrv_error_text(code), "unknown error code") << code;
    }
}

TEST(ErrorText, TheCanceledWaitNamesItsReport) {
    EXPECT_NE(std::strstr(axdrv_error_text(AXDRV_ERR_WAIT_CANCELED), "\"Wait canceled\""), nullptr);
}

// Reports as the library writes them: the error texts of every generation, the whole failure
// reports, and reports of commands that did what they were told.
TEST(ErrorReport, TellsTheFailedCommands) {
    const struct {
        const char* report;
        int failed;
    } cases[] = {
        {"ERROR[translate]: Command not found: XY", 1},
        {"ERROR[EXECUTE]: wrong axis number ", 1},
        {"ERROR[execute]: Command not found: ", 1},
        {"ERROR(translate)", 1},
        {"ERROR[translate]: Value out of range: 1MA2147483648", 1},
        {"Wrong Brake Command", 1},
        {"No Ref found but Limit hit", 1},
        {"Find Edge canceled", 1},
        {"Missing Axis, command canceled", 1},
        {"Wait canceled", 1},
        {"1TP:19999", 0},
        {"1SV:", 0},
        {"Reference signal detected", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(axdrv_report_is_error(c.report), c.failed) << c.report;
}

}  // namespace
}  // namespace tx390::test
