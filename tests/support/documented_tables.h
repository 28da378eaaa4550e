// The command tables and the chip's opcode vocabularies as the documentation gives them, written
// down here as plain data, row by row and opcode by opcode. Nothing here is taken from the
// library: tests hold the library's own tables against these, so that a misread row or shape
// shows as a difference instead of being copied into the expectation.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace tx390::documented {

struct Row {
    int position;
    std::string_view name;  // as stored, with its colon (and the blank of "RT: " and "GB: ")
    uint16_t code;          // class byte high, opcode or library command number low
};

// axdrv_c and axdrv_b.
inline constexpr std::array<Row, 102> kFullTable = {{
    {0, "TP:", 0x0237},    {1, "GLS:", 0x0267},   {2, "TT:", 0x024A},   {3, "TS:", 0x0231},
    {4, "GIP:", 0x0236},   {5, "MA:", 0x1410},    {6, "SV:", 0x0E11},   {7, "GMO:", 0x0249},
    {8, "MR:", 0x14E1},    {9, "GH:", 0x14E2},    {10, "TX:", 0x0236},  {11, "WS:", 0x14E3},
    {12, "MN:", 0x1443},   {13, "MF:", 0x0142},   {14, "TV:", 0x14E4},  {15, "CLR:", 0x0133},
    {16, "ST:", 0x14E5},   {17, "SA:", 0x0E12},   {18, "DH:", 0x013F},  {19, "TY:", 0x044B},
    {20, "GPP:", 0x021D},  {21, "GPV:", 0x051E},  {22, "TF:", 0x0260},  {23, "RT: ", 0x0139},
    {24, "GB: ", 0x0257},  {25, "GIR:", 0x0230},  {26, "SAN:", 0x015C}, {27, "SAF:", 0x015D},
    {28, "TL:", 0x044C},   {29, "ASN:", 0x0145},  {30, "ASF:", 0x0144}, {31, "SMO:", 0x0C62},
    {32, "TE:", 0x14E6},   {33, "SFP:", 0x0121},  {34, "SFV:", 0x0122}, {35, "DP:", 0x0C25},
    {36, "DD:", 0x0C27},   {37, "DI:", 0x0C26},   {38, "DF:", 0x0C2B},  {39, "DL:", 0x0C28},
    {40, "GP:", 0x0250},   {41, "GD:", 0x0252},   {42, "GI:", 0x0251},  {43, "GF:", 0x0254},
    {44, "GL:", 0x0253},   {45, "GPE:", 0x0255},  {46, "GSI:", 0x022E}, {47, "RTI:", 0x0C32},
    {48, "GIM:", 0x0256},  {49, "TG:", 0x14E7},   {50, "SCI:", 0x0164}, {51, "LE:", 0x0170},
    {52, "LD:", 0x0171},   {53, "SPS:", 0x010B},  {54, "SPT:", 0x0109}, {55, "SMA:", 0x0C15},
    {56, "GMA:", 0x024F},  {57, "STP:", 0x1446},  {58, "SYN:", 0x0147}, {59, "SPE:", 0x0C29},
    {60, "SCH:", 0x0165},  {61, "SLS:", 0x0C66},  {62, "VE:", 0x026C},  {63, "GTI:", 0x023E},
    {64, "WA:", 0x14E8},   {65, "SBT:", 0x0117},  {66, "SBP:", 0x0118}, {67, "SBN:", 0x0119},
    {68, "SBA:", 0x011B},  {69, "SBC:", 0x011C},  {70, "SBF:", 0x016D}, {71, "SB:", 0x0C16},
    {72, "SIM:", 0x0C2F},  {73, "GJ:", 0x0658},   {74, "SJ:", 0x1013},  {75, "SRA:", 0x0F14},
    {76, "GRA:", 0x0559},  {77, "SPV:", 0x010A},  {78, "SPG:", 0x010C}, {79, "SL:", 0x14E9},
    {80, "AN:", 0x0141},   {81, "AF:", 0x0140},   {82, "SOP:", 0x013C}, {83, "SOH:", 0x013B},
    {84, "SST:", 0x0C38},  {85, "GT:", 0x0261},   {86, "GOM:", 0x026E}, {87, "TZ:", 0x14EA},
    {88, "TC:", 0x14EB},   {89, "CN:", 0x14EC},   {90, "CF:", 0x14ED},  {91, "IV:", 0x14EE},
    {92, "AB:", 0x14EF},   {93, "WC:", 0x14F0},   {94, "WT:", 0x14F1},  {95, "FEP:", 0x14F2},
    {96, "FEN:", 0x14F3},  {97, "SAP:", 0x0C4D},  {98, "BN:", 0x14F4},  {99, "BF:", 0x14F5},
    {100, "RET:", 0x14F6}, {101, "SIL:", 0x14F7},
}};

// axdrv_a: MN a plain action, DV, GV and SOT added, CLP where STP stands, no SAP, BN, BF, RET
// or SIL.
inline constexpr std::array<Row, 100> kTableA = {{
    {0, "TP:", 0x0237},   {1, "GLS:", 0x0267},  {2, "TT:", 0x024A},   {3, "TS:", 0x0231},
    {4, "GIP:", 0x0236},  {5, "MA:", 0x1410},   {6, "SV:", 0x0E11},   {7, "GMO:", 0x0249},
    {8, "MR:", 0x14E1},   {9, "GH:", 0x14E2},   {10, "TX:", 0x0236},  {11, "WS:", 0x14E3},
    {12, "MN:", 0x0143},  {13, "MF:", 0x0142},  {14, "TV:", 0x14E4},  {15, "CLR:", 0x0133},
    {16, "ST:", 0x14E5},  {17, "SA:", 0x0E12},  {18, "DH:", 0x013F},  {19, "TY:", 0x044B},
    {20, "GPP:", 0x021D}, {21, "GPV:", 0x051E}, {22, "TF:", 0x0260},  {23, "RT: ", 0x0139},
    {24, "GB: ", 0x0257}, {25, "GIR:", 0x0230}, {26, "SAN:", 0x015C}, {27, "SAF:", 0x015D},
    {28, "TL:", 0x044C},  {29, "ASN:", 0x0145}, {30, "ASF:", 0x0144}, {31, "SMO:", 0x0C62},
    {32, "TE:", 0x14E6},  {33, "SFP:", 0x0121}, {34, "SFV:", 0x0122}, {35, "DP:", 0x0C25},
    {36, "DD:", 0x0C27},  {37, "DI:", 0x0C26},  {38, "DV:", 0x0C2A},  {39, "DF:", 0x0C2B},
    {40, "DL:", 0x0C28},  {41, "GP:", 0x0250},  {42, "GD:", 0x0252},  {43, "GI:", 0x0251},
    {44, "GV:", 0x025A},  {45, "GF:", 0x0254},  {46, "GL:", 0x0253},  {47, "GPE:", 0x0255},
    {48, "GSI:", 0x022E}, {49, "RTI:", 0x0C32}, {50, "GIM:", 0x0256}, {51, "TG:", 0x14E7},
    {52, "SCI:", 0x0164}, {53, "LE:", 0x0170},  {54, "LD:", 0x0171},  {55, "SPS:", 0x010B},
    {56, "SPT:", 0x0109}, {57, "SMA:", 0x0C15}, {58, "GMA:", 0x024F}, {59, "CLP:", 0x0146},
    {60, "SYN:", 0x0147}, {61, "SPE:", 0x0C29}, {62, "SCH:", 0x0165}, {63, "SLS:", 0x0C66},
    {64, "VE:", 0x026C},  {65, "GTI:", 0x023E}, {66, "WA:", 0x14E8},  {67, "SBT:", 0x0117},
    {68, "SBP:", 0x0118}, {69, "SBN:", 0x0119}, {70, "SBA:", 0x011B}, {71, "SBC:", 0x011C},
    {72, "SBF:", 0x016D}, {73, "SB:", 0x0C16},  {74, "SIM:", 0x0C2F}, {75, "GJ:", 0x0658},
    {76, "SJ:", 0x1013},  {77, "SRA:", 0x0F14}, {78, "GRA:", 0x0559}, {79, "SPV:", 0x010A},
    {80, "SPG:", 0x010C}, {81, "SL:", 0x14E9},  {82, "AN:", 0x0141},  {83, "AF:", 0x0140},
    {84, "SOP:", 0x013C}, {85, "SOT:", 0x013D}, {86, "SOH:", 0x013B}, {87, "SST:", 0x0C38},
    {88, "GT:", 0x0261},  {89, "GOM:", 0x026E}, {90, "TZ:", 0x14EA},  {91, "TC:", 0x14EB},
    {92, "CN:", 0x14EC},  {93, "CF:", 0x14ED},  {94, "IV:", 0x14EE},  {95, "AB:", 0x14EF},
    {96, "WC:", 0x14F0},  {97, "WT:", 0x14F1},  {98, "FEP:", 0x14F2}, {99, "FEN:", 0x14F3},
}};

// Transfer shapes of the library's chip protocol: what setQMC sends after an opcode and what
// getQMC reads back. Opcodes of no shape are refused (setQMC with code 11, getQMC with 13).
enum class Command : uint8_t { Refused, TwoWord, OneWord, Bare };
enum class Reply : uint8_t { Refused, Long, Word, SignedWord };

struct Vocabulary {
    std::initializer_list<int> two_word;
    std::initializer_list<int> one_word;
    std::initializer_list<int> bare;
    std::initializer_list<int> long_read;
    std::initializer_list<int> word_read;
    std::initializer_list<int> signed_word_read;
};

// axdrv_c and axdrv_b.
inline constexpr Vocabulary kNewerVocabulary{
    .two_word = {16, 17, 18, 19, 20, 22, 77},
    .one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},
    .bare = {9,  10, 11, 12, 23, 24, 25, 26, 27, 28, 33, 34,  51,  57,  59,  60,
             63, 64, 65, 66, 67, 68, 69, 70, 71, 92, 93, 100, 101, 109, 112, 113},
    .long_read = {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89},
    .word_read = {5, 48, 49, 73, 79, 80, 81, 82, 83, 84, 85, 86, 97, 103, 108, 110},
    .signed_word_read = {46, 58, 96},
};

// axdrv_a: 6 and 77 refused, 61 bare; 5 and 58 refused, 90 a word read, no signed word read (46
// and 96 are word reads).
inline constexpr Vocabulary kOlderVocabulary{
    .two_word = {16, 17, 18, 19, 20, 22},
    .one_word = {21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},
    .bare = {9,  10, 11, 12, 23, 24, 25, 26, 27, 28, 33, 34,  51,  57,  59,  60, 61,
             63, 64, 65, 66, 67, 68, 69, 70, 71, 92, 93, 100, 101, 109, 112, 113},
    .long_read = {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89},
    .word_read = {46, 48, 49, 73, 79, 80, 81, 82, 83, 84, 85, 86, 90, 96, 97, 103, 108, 110},
    .signed_word_read = {},
};

inline bool listed(std::initializer_list<int> opcodes, int opcode) {
    for (int op : opcodes) {
        if (op == opcode) return true;
    }
    return false;
}

inline Command command_shape(const Vocabulary& v, int opcode) {
    if (listed(v.two_word, opcode)) return Command::TwoWord;
    if (listed(v.one_word, opcode)) return Command::OneWord;
    if (listed(v.bare, opcode)) return Command::Bare;
    return Command::Refused;
}

inline Reply reply_shape(const Vocabulary& v, int opcode) {
    if (listed(v.long_read, opcode)) return Reply::Long;
    if (listed(v.word_read, opcode)) return Reply::Word;
    if (listed(v.signed_word_read, opcode)) return Reply::SignedWord;
    return Reply::Refused;
}

// Data words after the opcode, and words of the reply.
inline int words(Command c) {
    return c == Command::TwoWord ? 2 : c == Command::OneWord ? 1 : 0;
}
inline int words(Reply r) {
    return r == Reply::Long ? 2 : r == Reply::Refused ? 0 : 1;
}

// The table and vocabulary of a generation (3 axdrv_c, 2 axdrv_b, 1 axdrv_a).
inline std::span<const Row> table_of(int generation) {
    if (generation == 1) return kTableA;
    return kFullTable;
}
inline const Vocabulary& vocabulary_of(int generation) {
    return generation == 1 ? kOlderVocabulary : kNewerVocabulary;
}

constexpr uint8_t class_of(const Row& r) {
    return static_cast<uint8_t>(r.code >> 8);
}
constexpr uint8_t opcode_of(const Row& r) {
    return static_cast<uint8_t>(r.code & 0xFF);
}

}  // namespace tx390::documented
