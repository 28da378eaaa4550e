/*
 * tx390 — the text command language's reference, per generation, as inline data.
 */
#ifndef TX390_AXDRV_COMMANDS_H
#define TX390_AXDRV_COMMANDS_H

/** @file
 * The text command language's reference, per generation, as inline data for programs (a
 * command line's help and completion, a front end's menus). Nothing here calls the library;
 * `docs/commands_<g>.md` are printed from the same texts.
 *
 * Report forms: `<axis>` stands for the axis label that begins every entry of a report: "1",
 * "  2", "  3", "  4" (the labels of axes 2 to 4 begin with two blanks). A command for every
 * axis writes one entry per axis, one after another: `1TP:100  2TP:-5  3TP:0  4TP:77`.
 * Texts in double quotes are reports written as they stand.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** One row of a generation's command table, described for people. */
typedef struct AxdrvCommandInfo {
    /* Look a row up by this text or by its index, not by code, because two rows can share a code. */
    const char* mnemonic; /**< "SV": the row name without its colon (and blank) */
    /* Not unique within a table: GIP and TX both carry 0x0236. It can also differ between
       generations for one mnemonic: MN is 0x1443 in axdrv_c and axdrv_b but 0x0143 in axdrv_a,
       with the same low byte 0x43 (chip command 67) under another class byte. */
    uint16_t code;        /**< the row's Code: class byte high, opcode or library command low */
    /* The sentence can differ by generation under the same mnemonic, as for MN, TV and WA, so
       fetch it for the generation in use and do not cache it by name. */
    const char* meaning;  /**< what running it does, "Set the velocity" */
    /* No row leaves this NULL, so test for a command without a value with value[0] == '\0', not
       with a pointer comparison. */
    const char* value;    /**< the value and its unit; "" when the command takes none */
    /* Filled in for board commands too, where it says that the axis is ignored or refused; it is
       prose for display and not meant to be parsed. */
    const char* axis;     /**< the axis rule, "1 to the installed count; 0 or none: ..." */
    /* A description, not a string to compare with a real report: it may hold placeholders,
       quotation marks, several alternatives and notes in parentheses. The unquoted word empty, as
       for WA, means a report of no characters. */
    const char* report;   /**< the report's form, `<axis>SV:` */
} AxdrvCommandInfo;

/** @cond INTERNAL */
/* Texts that many rows share. Undefined again at the end of this header. */
#define AXDRV_CI_EACH "1 to the installed count; 0 or none given: every installed axis in turn"
/* Goes with AXDRV_CI_NOT_FOUND in the rows TE, TG, GJ, SJ and SL: since these run nothing, the
   usual promise of AXDRV_CI_EACH to visit each installed axis would be untrue for them. */
#define AXDRV_CI_ANY "1 to the installed count, or 0 or none (the command does nothing either way)"
/* Shared by WA, TZ, TC and WC. CN and CF do not use it, because in the full table they refuse an
   axis digit instead of ignoring it. */
#define AXDRV_CI_IGNORED "ignored: the command concerns the board"
/* For SRA and GRA, whose ratio belongs to the pair of axes 1 and 2. Naming axis 3 or 4 does
   nothing even when that axis is installed, which is why AXDRV_CI_EACH does not fit here. */
#define AXDRV_CI_12 \
    "1 or 2; 0 or none given: axes 1 and 2 as far as installed; 3 or 4: nothing is done"
/* The quoted report does not begin with "ERROR", so axdrv_report_is_error recognizes it only
   through the list in axdrv_failure_report, spelled exactly like this. */
#define AXDRV_CI_BRAKE "1 or 2, the motor; another axis or none gives \"Wrong Brake Command\""
/* Higher bits are dropped rather than refused: 65537 (0x10001) reaches the chip as 1, and -1 as
   65535. */
#define AXDRV_CI_WORD "a number whose low 16 bits the chip takes, in the chip's own units"
/* The wider counterpart of AXDRV_CI_WORD, used by SB: the number is not cut to 16 bits. One that
   does not fit 32 bits is refused with code 102. */
#define AXDRV_CI_LONG "a signed 32-bit number, in the chip's own units"
/* Begins with a blank because it is joined directly to the placeholder: "<axis>GT:<word>" followed
   by this gives "<axis>GT:<word> (0 to 65535)". It marks reads whose word is shown unsigned;
   signed ones such as TF in axdrv_c spell out their own range. */
#define AXDRV_CI_U16 " (0 to 65535)"
/* The # operator turns the argument into text as written, without expanding it, so pass a plain
   decimal number and not a macro name. That number must equal the low byte of the row's code: SAN
   has 0x015C, and 0x5C is 92. Nothing checks this, so change both together. */
#define AXDRV_CI_BARE(n) "Send chip command " #n " (no data; what it does is the chip's)"
/* The rows that use this must keep their places although they run nothing, because the other
   generations address rows by position. Were TE (row 32) dropped, GSI would move from 46 to 45;
   axdrv_a would then list GSI at both 47 and 48, and RTI would be lost behind the entry at 48. */
#define AXDRV_CI_NOT_FOUND "No function: reports that the command was not found, sends nothing"
/* The argument must be a string literal, since it is joined to its neighbours, and it includes the
   colon: "TE:" gives a report that ends in "not found: TE:". The text starts with a quotation
   mark, so axdrv_report_is_error answers 1 for the real report but 0 for this description of it. */
#define AXDRV_CI_REPORT_NOT_FOUND(name) "\"ERROR[execute]: Command not found: " name "\""
/* Starts with a semicolon so that it can follow a sentence that has no full stop, as in WS, WA and
   WC. The code is given conditionally because axdrv_a takes its WS and WC rows from the same table
   and keeps no error status. 233 is AXDRV_ERR_WAIT_CANCELED. */
#define AXDRV_CI_CANCEL \
    "; axdrv_cancel ends it with the report \"Wait canceled\" (code 233 where ErrorStatus exists)"
/* Left without an ending on purpose: each RET row adds its own words about the velocity setting,
   which is the point where axdrv_c and axdrv_b differ. Anything put here must hold for both. */
#define AXDRV_CI_RESTART                                                                      \
    "Restart: the actual position becomes the target, the motor is switched on, register 40 " \
    "(DL) is set to 2000"
/* 232 is AXDRV_ERR_EDGE_SEARCH_WITHOUT_AXIS. Unlike most axis commands, the search does not take 0
   or none as every axis. The axdrv_a rows do not use this text, because there a missing axis gives
   an empty report and no code. */
#define AXDRV_CI_EDGE_AXIS "1 to the installed count, required: 0 or none gives code 232"
/* The first report is spelled with a capital S in Signal, while axdrv_a writes "Reference signal
   detected", so a program that compares the text must choose by generation. The three failures are
   spelled as in axdrv_failure_report, which is compared letter for letter. */
#define AXDRV_CI_EDGE_REPORT                                                                    \
    "\"Reference Signal detected\"; \"No Ref found but Limit hit\" (code 231), \"Find Edge "    \
    "canceled\" (code 230, Escape or axdrv_cancel; the chip's code when the move could not be " \
    "sent), \"Missing Axis, command canceled\" (code 232)"
/* Both arguments must be string literals, and their signs must agree: "negative" goes with
   "-90000000". The result reads "in the negative direction: move toward -90000000 until the axis
   sees its reference signal", and so on. The limit switch outcome told here is the one that
   AXDRV_CI_EDGE_REPORT lists with code 231. */
#define AXDRV_CI_EDGE_SEARCH(dir, far)                                                         \
    "Search the reference edge in the " dir " direction: move toward " far                     \
    " until the axis "                                                                         \
    "sees its reference signal (then move back to where it was seen) or a limit switch (then " \
    "stop); polled every 6 ms with no time limit, Escape or axdrv_cancel stops it"
/* Kept apart from AXDRV_CI_EDGE_SEARCH because this search does not end at a limit switch; that is
   why the axdrv_a rows list no limit report. The target is also nearer, 10000000 instead of
   90000000 counts. */
#define AXDRV_CI_EDGE_SEARCH_A(dir, far)                                                      \
    "Search the reference edge in the " dir " direction: move toward " far                    \
    " until the axis "                                                                        \
    "sees its reference signal, then move back to where it was seen; polled every 4 ms with " \
    "no time limit and no limit test, Escape or axdrv_cancel stops it"
/* The rows add what bits 6 and 7 are, since that differs: brakes in the full table, where channels
   end at 6, but ordinary channels 7 and 8 in axdrv_a. */
#define AXDRV_CI_OUTPUT_BITS "\"OUTPUT:\" and the output byte as eight bits, bit 7 first"

/* axdrv_c's 102 rows, in table order; axdrv_b and axdrv_a are told as changes of these. */
static inline const AxdrvCommandInfo* axdrv_command_info_full_(size_t index) {
    /* Position is the key here: axdrv_b replaces rows 12 and 100, and axdrv_a computes positions
       in this array, so inserting, removing or moving a row means adjusting both. Values follow
       the field order, and four neighbouring fields are strings, so swapped texts still compile. A
       comma lost between two literals joins them and leaves report NULL. Being static, the rows
       stay valid after the return, and the caller frees nothing. */
    static const AxdrvCommandInfo rows[102] = {
        {"TP", 0x0237, "Read the actual position", "", AXDRV_CI_EACH, "<axis>TP:<counts>"},
        {"GLS", 0x0267,
         "Read the limit word: axis n's positive limit input in bit 2(n-1), its negative one in "
         "bit 2(n-1)+1",
         "", AXDRV_CI_EACH, "<axis>GLS:<word>" AXDRV_CI_U16},
        {"TT", 0x024A, "Read the target position", "", AXDRV_CI_EACH, "<axis>TT:<counts>"},
        {"TS", 0x0231,
         "Read the axis status word (bit 3: the reference edge was captured; bits 5 and 6: a "
         "limit was hit; bit 10: in motion)",
         "", AXDRV_CI_EACH, "<axis>TS:<word>" AXDRV_CI_U16},
        {"GIP", 0x0236,
         "Read the position captured at the reference edge (chip register 54, as TX); the read "
         "arms the capture again",
         "", AXDRV_CI_EACH, "<axis>GIP:<counts>"},
        {"MA", 0x1410, "Move to an absolute position", "the target position, in counts",
         AXDRV_CI_EACH, "<axis>MA:"},
        {"SV", 0x0E11, "Set the velocity", "counts/s; the sign is dropped", AXDRV_CI_EACH,
         "<axis>SV:"},
        {"GMO", 0x0249, "Read the profile mode (chip register 73; set with SPT, SPV, SPS, SPG)", "",
         AXDRV_CI_EACH, "<axis>GMO:<word>" AXDRV_CI_U16},
        {"MR", 0x14E1, "Move by a distance from the axis's present target",
         "the distance, in counts", AXDRV_CI_EACH, "<axis>MR:"},
        {"GH", 0x14E2, "Move to position 0", "", AXDRV_CI_EACH, "<axis>GH:"},
        {"TX", 0x0236,
         "Read the position captured at the reference edge (chip register 54, as GIP); the read "
         "arms the capture again",
         "", AXDRV_CI_EACH, "<axis>TX:<counts>"},
        {"WS", 0x14E3,
         "Wait until the axis has reached its target, polling every 45 ms with no time "
         "limit" AXDRV_CI_CANCEL,
         "", AXDRV_CI_EACH, "<axis>WS: (with a blank after the colon)"},
        {"MN", 0x1443,
         "Switch the motor on, releasing the brake of motor 1 or 2 first when it is engaged, and "
         "keep the velocity setting",
         "", AXDRV_CI_EACH, "<axis>MN:"},
        {"MF", 0x0142, "Switch the motor off (chip command 66)", "", AXDRV_CI_EACH, "<axis>MF:"},
        {"TV", 0x14E4, "Measure the velocity over a pause of 5 ms", "", AXDRV_CI_EACH,
         "<axis>TV:<counts/s>"},
        {"CLR", 0x0133, "Clear the status word's event bits 3, 5 and 6 (chip command 51)", "",
         AXDRV_CI_EACH, "<axis>CLR:"},
        {"ST", 0x14E5,
         "Stop: each axis's actual position becomes its target (every installed axis's position "
         "is read first)",
         "", AXDRV_CI_EACH, "<axis>ST:"},
        {"SA", 0x0E12, "Set the acceleration",
         "units of 2500 counts/s^2 (the chip gets value/2500 counts per tick^2, 2500 ticks a "
         "second); the chip uses the magnitude",
         AXDRV_CI_EACH, "<axis>SA:"},
        {"DH", 0x013F,
         "Define home: the present position becomes 0 (chip command 63), then the target is set "
         "to 0",
         "", AXDRV_CI_EACH, "<axis>DH:"},
        {"TY", 0x044B, "Read the velocity setting", "", AXDRV_CI_EACH, "<axis>TY:<counts/s>"},
        {"GPP", 0x021D,
         "Read the commanded position (chip register 29), which the waits compare with the "
         "target",
         "", AXDRV_CI_EACH, "<axis>GPP:<counts>"},
        {"GPV", 0x051E, "Read the commanded velocity (chip register 30)", "", AXDRV_CI_EACH,
         "<axis>GPV:<counts/s> (a negative velocity shows as a large positive number)"},
        {"TF", 0x0260, "Read the position error, commanded minus actual position", "",
         AXDRV_CI_EACH, "<axis>TF:<counts> (-32768 to 32767)"},
        {"RT", 0x0139, "Reset the chip's host interface (chip command 57; no checksum is compared)",
         "", AXDRV_CI_EACH, "<axis>RT: (with a blank after the colon)"},
        {"GB", 0x0257, "Read the breakpoint (chip register 87; set with SB)", "", AXDRV_CI_EACH,
         "<axis>GB: <value> (with a blank after the colon)"},
        {"GIR", 0x0230, "Read the status word's event bits (chip register 48)", "", AXDRV_CI_EACH,
         "<axis>GIR:<word>" AXDRV_CI_U16},
        {"SAN", 0x015C, AXDRV_CI_BARE(92), "", AXDRV_CI_EACH, "<axis>SAN:"},
        {"SAF", 0x015D, AXDRV_CI_BARE(93), "", AXDRV_CI_EACH, "<axis>SAF:"},
        {"TL", 0x044C, "Read the acceleration setting", "", AXDRV_CI_EACH,
         "<axis>TL:<value> (in the units of SA)"},
        {"ASN", 0x0145, AXDRV_CI_BARE(69), "", AXDRV_CI_EACH, "<axis>ASN:"},
        {"ASF", 0x0144, AXDRV_CI_BARE(68), "", AXDRV_CI_EACH, "<axis>ASF:"},
        {"SMO", 0x0C62, "Set chip register 98 (read back with GOM)", AXDRV_CI_WORD, AXDRV_CI_EACH,
         "<axis>SMO:"},
        {"TE", 0x14E6, AXDRV_CI_NOT_FOUND, "", AXDRV_CI_ANY, AXDRV_CI_REPORT_NOT_FOUND("TE:")},
        {"SFP", 0x0121, AXDRV_CI_BARE(33), "", AXDRV_CI_EACH, "<axis>SFP:"},
        {"SFV", 0x0122, AXDRV_CI_BARE(34), "", AXDRV_CI_EACH, "<axis>SFV:"},
        {"DP", 0x0C25, "Set the proportional gain (chip register 37; read back with GP)",
         AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>DP:"},
        {"DD", 0x0C27, "Set the derivative gain (chip register 39; read back with GD)",
         AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>DD:"},
        {"DI", 0x0C26, "Set the integral gain (chip register 38; read back with GI)", AXDRV_CI_WORD,
         AXDRV_CI_EACH, "<axis>DI:"},
        {"DF", 0x0C2B, "Set chip filter register 43 (read back with GF)", AXDRV_CI_WORD,
         AXDRV_CI_EACH, "<axis>DF:"},
        {"DL", 0x0C28, "Set chip filter register 40 (set_pid writes 2000; read back with GL)",
         AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>DL:"},
        {"GP", 0x0250, "Read the proportional gain (the value set with DP)", "", AXDRV_CI_EACH,
         "<axis>GP:<word>" AXDRV_CI_U16},
        {"GD", 0x0252, "Read the derivative gain (the value set with DD)", "", AXDRV_CI_EACH,
         "<axis>GD:<word>" AXDRV_CI_U16},
        {"GI", 0x0251, "Read the integral gain (the value set with DI)", "", AXDRV_CI_EACH,
         "<axis>GI:<word>" AXDRV_CI_U16},
        {"GF", 0x0254, "Read chip register 84 (the value set with DF)", "", AXDRV_CI_EACH,
         "<axis>GF:<word>" AXDRV_CI_U16},
        {"GL", 0x0253, "Read chip register 83 (the value set with DL)", "", AXDRV_CI_EACH,
         "<axis>GL:<word>" AXDRV_CI_U16},
        {"GPE", 0x0255, "Read chip register 85 (the value set with SPE)", "", AXDRV_CI_EACH,
         "<axis>GPE:<word>" AXDRV_CI_U16},
        {"GSI", 0x022E, "Read the motor output (chip register 46)", "", AXDRV_CI_EACH,
         "<axis>GSI:<value> (-32768 to 32767)"},
        {"RTI", 0x0C32, "Set chip register 50", AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>RTI:"},
        {"GIM", 0x0256, "Read chip register 86 (the value set with SIM)", "", AXDRV_CI_EACH,
         "<axis>GIM:<word>" AXDRV_CI_U16},
        {"TG", 0x14E7, AXDRV_CI_NOT_FOUND, "", AXDRV_CI_ANY, AXDRV_CI_REPORT_NOT_FOUND("TG:")},
        {"SCI", 0x0164, AXDRV_CI_BARE(100), "", AXDRV_CI_EACH, "<axis>SCI:"},
        {"LE", 0x0170, "Let the axis look at its limit switches (chip command 112)", "",
         AXDRV_CI_EACH, "<axis>LE:"},
        {"LD", 0x0171, "Make the axis ignore its limit switches (chip command 113)", "",
         AXDRV_CI_EACH, "<axis>LD:"},
        {"SPS", 0x010B, "Select the profile mode of chip command 11 (GMO reads it back)", "",
         AXDRV_CI_EACH, "<axis>SPS:"},
        {"SPT", 0x0109, "Select the profile mode of chip command 9 (GMO reads it back)", "",
         AXDRV_CI_EACH, "<axis>SPT:"},
        {"SMA", 0x0C15, "Set the maximum acceleration (chip register 21; read back with GMA)",
         AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>SMA:"},
        {"GMA", 0x024F, "Read the maximum acceleration (the value set with SMA)", "", AXDRV_CI_EACH,
         "<axis>GMA:<word>" AXDRV_CI_U16},
        {"STP", 0x1446,
         "Stop with the acceleration (chip command 70), make the actual position the target and "
         "restore the velocity setting",
         "", AXDRV_CI_EACH, "<axis>STP:"},
        {"SYN", 0x0147, AXDRV_CI_BARE(71), "", AXDRV_CI_EACH, "<axis>SYN:"},
        {"SPE", 0x0C29, "Set chip register 41 (read back with GPE)", AXDRV_CI_WORD, AXDRV_CI_EACH,
         "<axis>SPE:"},
        {"SCH", 0x0165, "Send chip command 101 (no data; InitBoard sends it to every axis)", "",
         AXDRV_CI_EACH, "<axis>SCH:"},
        {"SLS", 0x0C66,
         "Set the limit configuration: for each input (laid out as in GLS) the level it shows "
         "while its switch is not hit",
         AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>SLS:"},
        {"VE", 0x026C, "Read the chip's version word (bits 11 to 13: the axis count minus one)", "",
         AXDRV_CI_EACH, "<axis>VE:<word>" AXDRV_CI_U16},
        {"GTI", 0x023E, "Read the chip's time counter (2500 ticks a second)", "", AXDRV_CI_EACH,
         "<axis>GTI:<ticks>"},
        {"WA", 0x14E8, "Wait a time, keeping the caller's window messages flowing" AXDRV_CI_CANCEL,
         "the time, in milliseconds", AXDRV_CI_IGNORED, "empty"},
        {"SBT", 0x0117, AXDRV_CI_BARE(23), "", AXDRV_CI_EACH, "<axis>SBT:"},
        {"SBP", 0x0118, AXDRV_CI_BARE(24), "", AXDRV_CI_EACH, "<axis>SBP:"},
        {"SBN", 0x0119, AXDRV_CI_BARE(25), "", AXDRV_CI_EACH, "<axis>SBN:"},
        {"SBA", 0x011B, AXDRV_CI_BARE(27), "", AXDRV_CI_EACH, "<axis>SBA:"},
        {"SBC", 0x011C, AXDRV_CI_BARE(28), "", AXDRV_CI_EACH, "<axis>SBC:"},
        {"SBF", 0x016D, AXDRV_CI_BARE(109), "", AXDRV_CI_EACH, "<axis>SBF:"},
        {"SB", 0x0C16, "Set the breakpoint (chip register 22; read back with GB)", AXDRV_CI_LONG,
         AXDRV_CI_EACH, "<axis>SB:"},
        {"SIM", 0x0C2F, "Set chip register 47 (read back with GIM)", AXDRV_CI_WORD, AXDRV_CI_EACH,
         "<axis>SIM:"},
        {"GJ", 0x0658, AXDRV_CI_NOT_FOUND, "", AXDRV_CI_ANY, AXDRV_CI_REPORT_NOT_FOUND("GJ:")},
        {"SJ", 0x1013, AXDRV_CI_NOT_FOUND, "", AXDRV_CI_ANY, AXDRV_CI_REPORT_NOT_FOUND("SJ:")},
        {"SRA", 0x0F14, "Set the ratio of axes 1 and 2 (chip register 20)",
         "the ratio times 1000 (1500 for 1.5)", AXDRV_CI_12, "<axis>SRA:"},
        {"GRA", 0x0559, "Read the ratio of axes 1 and 2 (chip register 89)", "", AXDRV_CI_12,
         "<axis>GRA:<ratio times 1000>"},
        {"SPV", 0x010A, "Select the profile mode of chip command 10 (GMO reads it back)", "",
         AXDRV_CI_EACH, "<axis>SPV:"},
        {"SPG", 0x010C, "Select the profile mode of chip command 12 (GMO reads it back)", "",
         AXDRV_CI_EACH, "<axis>SPG:"},
        {"SL", 0x14E9, AXDRV_CI_NOT_FOUND, "", AXDRV_CI_ANY, AXDRV_CI_REPORT_NOT_FOUND("SL:")},
        {"AN", 0x0141, AXDRV_CI_BARE(65), "", AXDRV_CI_EACH, "<axis>AN:"},
        {"AF", 0x0140, AXDRV_CI_BARE(64), "", AXDRV_CI_EACH, "<axis>AF:"},
        {"SOP", 0x013C, "Amplifier output mode of chip command 60 (set_Amplifier(2))", "",
         AXDRV_CI_EACH, "<axis>SOP:"},
        {"SOH", 0x013B, "Amplifier output mode of chip command 59 (set_Amplifier(1))", "",
         AXDRV_CI_EACH, "<axis>SOH:"},
        {"SST", 0x0C38,
         "Set chip register 56, where InitBoard writes the axis count (read back "
         "with GT)",
         AXDRV_CI_WORD, AXDRV_CI_EACH, "<axis>SST:"},
        {"GT", 0x0261, "Read chip register 97 (the value set with SST)", "", AXDRV_CI_EACH,
         "<axis>GT:<word>" AXDRV_CI_U16},
        {"GOM", 0x026E, "Read chip register 110 (the value set with SMO)", "", AXDRV_CI_EACH,
         "<axis>GOM:<word>" AXDRV_CI_U16},
        {"TZ", 0x14EA, "Read the digital input byte as a number", "", AXDRV_CI_IGNORED,
         "\"INPUT :\" and the byte, 0 to 255"},
        {"TC", 0x14EB, "Read the digital input byte as bits", "", AXDRV_CI_IGNORED,
         "\"INPUT :\" and the byte as eight bits, bit 7 first, each a blank and 0 or 1"},
        {"CN", 0x14EC, "Switch an output channel on", "the channel, 1 to 6, or 0 for all six",
         "none may be given: an axis digit, 0 included, gives \"ERROR: Axis specifier not "
         "allowed\"",
         AXDRV_CI_OUTPUT_BITS " (bits 6 and 7: the brakes); \"ERROR: Wrong channel number\""},
        {"CF", 0x14ED, "Switch an output channel off", "the channel, 1 to 6, or 0 for all six",
         "none may be given: an axis digit, 0 included, gives \"ERROR: Axis specifier not "
         "allowed\"",
         AXDRV_CI_OUTPUT_BITS " (bits 6 and 7: the brakes); \"ERROR: Wrong channel number\""},
        {"IV", 0x14EE, "Raise the velocity setting by the value", "counts/s; the sign is dropped",
         AXDRV_CI_EACH, "<axis>IV:"},
        {"AB", 0x14EF, "Stop: each axis's actual position becomes its target, as ST", "",
         AXDRV_CI_EACH, "<axis>AB:"},
        {"WC", 0x14F0,
         "Wait until every input bit of the mask is set, polling every 2 ms with no time "
         "limit" AXDRV_CI_CANCEL,
         "the input bit mask, 1 to 8 (1: bit 0; 3: bits 0 and 1)", AXDRV_CI_IGNORED,
         "\"Channel triggerd\"; \"ERROR: channel number \" for a mask outside 1 to 8"},
        {"WT", 0x14F1,
         "Wait as WS, then pulse an output channel for 50 ms (no pulse after a canceled wait)",
         "the channel to pulse, 1 to 6; another value: no pulse", AXDRV_CI_EACH,
         "<axis>WT: (with a blank after the colon)"},
        {"FEP", 0x14F2, AXDRV_CI_EDGE_SEARCH("positive", "90000000"), "", AXDRV_CI_EDGE_AXIS,
         AXDRV_CI_EDGE_REPORT},
        {"FEN", 0x14F3, AXDRV_CI_EDGE_SEARCH("negative", "-90000000"), "", AXDRV_CI_EDGE_AXIS,
         AXDRV_CI_EDGE_REPORT},
        {"SAP", 0x0C4D,
         "Set the actual position (chip command 77): the axis's frame shifts, nothing moves",
         "the new position, in counts", AXDRV_CI_EACH, "<axis>SAP:"},
        {"BN", 0x14F4, "Engage the brake of the motor and switch the motor off", "", AXDRV_CI_BRAKE,
         "\"Brake Motor #1 ON\" or \"Brake Motor #2 ON\""},
        {"BF", 0x14F5, "Release the brake of the motor", "", AXDRV_CI_BRAKE,
         "\"Brake Motor #1 OFF\" or \"Brake Motor #2 OFF\""},
        {"RET", 0x14F6, AXDRV_CI_RESTART ", keeping the velocity setting", "", AXDRV_CI_EACH,
         "<axis>RET:"},
        {"SIL", 0x14F7,
         "Switch the motor off, wait 500 ms keeping window messages flowing, then restart as RET",
         "", AXDRV_CI_EACH, "<axis>SIL:"},
    };
    /* The bound repeats the array size and must change with it. Index 101 gives SIL, the last row,
       and 102 gives NULL. As size_t is unsigned, a caller's -1 becomes a huge index and also ends
       in NULL. */
    return index < 102 ? &rows[index] : NULL;
}

/* axdrv_b: the same 102 rows; its motor-on step does not save and restore the velocity. */
static inline const AxdrvCommandInfo* axdrv_command_info_b_(size_t index) {
    /* Differs from the full table's MN in its meaning alone; mnemonic, code, axis and report are
       the same and should be kept equal when that row is edited. */
    static const AxdrvCommandInfo mn = {
        "MN",
        0x1443,
        "Switch the motor on, releasing the brake of motor 1 or 2 first when it is engaged (the "
        "velocity setting is left as the chip leaves it)",
        "",
        AXDRV_CI_EACH,
        "<axis>MN:"};
    /* SIL, the row after this one, needs no entry of its own: its text says that it restarts as
       RET, so it follows whichever RET description the generation has. */
    static const AxdrvCommandInfo ret = {
        "RET",
        0x14F6,
        AXDRV_CI_RESTART " (the velocity setting is left as the chip leaves it)",
        "",
        AXDRV_CI_EACH,
        "<axis>RET:"};
    /* MN is row 12 when TP is counted as 0. The comparison is by number, so a row added before it
       in the full table would put this text in place of another command. */
    if (index == 12) return &mn;
    /* RET is the last row but one, so an insertion almost anywhere in the full table moves it. */
    if (index == 100) return &ret;
    /* No bound check is needed before this: both replaced rows lie inside the table, and an index
       from 102 up gets its NULL here. */
    return axdrv_command_info_full_(index);
}

/* axdrv_a: 100 rows. The rows up to FEN of the full table, with DV, GV and SOT inserted, CLP in
 * the place of STP, and the rows that behave differently there told anew. */
static inline const AxdrvCommandInfo* axdrv_command_info_a_(size_t index) {
    /* Pairs a row with its place, so that the few differing rows can be listed without repeating
       the whole table. */
    typedef struct {
        /* Counted in axdrv_a's own order, after the insertions, and not in the full table's: GSI
           is row 46 there but 48 here, because DV and GV come before it. */
        size_t index;
        /* A complete description, not a set of changes: nothing is merged from the full table's
           row, so each of the six fields must be given. */
        AxdrvCommandInfo info;
    } Own;
    /* Rows inserted into the full table's order (DV, GV, SOT), ascending. */
    static const size_t inserted[3] = {38, 44, 85};
    /* Holds two kinds of entries. Those at 38, 44 and 85 are additional rows and must match the
       inserted array; the others hide the full table's row that would otherwise appear at that
       place, as CLP at 59 hides STP (row 57 there). */
    static const Own own[] = {
        {12,
         {"MN", 0x0143, "Switch the motor on (chip command 67 alone)", "", AXDRV_CI_EACH,
          "<axis>MN:"}},
        {14,
         {"TV", 0x14E4, "Measure the velocity over a pause of 2 ms", "", AXDRV_CI_EACH,
          "<axis>TV:<counts/s>"}},
        {22,
         {"TF", 0x0260, "Read the position error, commanded minus actual position", "",
          AXDRV_CI_EACH, "<axis>TF:<word> (0 to 65535: -1 shows as 65535)"}},
        {38,
         {"DV", 0x0C2A, "Set chip register 42 (it has no read)", AXDRV_CI_WORD, AXDRV_CI_EACH,
          "<axis>DV:"}},
        {44,
         {"GV", 0x025A, "Read chip register 90", "", AXDRV_CI_EACH,
          "<axis>GV:<word>" AXDRV_CI_U16}},
        {48,
         {"GSI", 0x022E, "Read the motor output (chip register 46)", "", AXDRV_CI_EACH,
          "<axis>GSI:<word> (0 to 65535: -1 shows as 65535)"}},
        {59,
         {"CLP", 0x0146, "Stop with the acceleration (chip command 70 alone)", "", AXDRV_CI_EACH,
          "<axis>CLP:"}},
        {66,
         {"WA", 0x14E8, "Accepted and returns at once: this generation does not wait", "",
          AXDRV_CI_IGNORED, "empty"}},
        {85, {"SOT", 0x013D, AXDRV_CI_BARE(61), "", AXDRV_CI_EACH, "<axis>SOT:"}},
        {92,
         {"CN", 0x14EC, "Switch an output channel on", "the channel, 1 to 8, or 0 for all eight",
          "ignored", AXDRV_CI_OUTPUT_BITS "; \"ERROR: Wrong channel specified\""}},
        {93,
         {"CF", 0x14ED, "Switch an output channel off", "the channel, 1 to 8, or 0 for all eight",
          "ignored", AXDRV_CI_OUTPUT_BITS "; \"ERROR: Wrong channel specified\""}},
        {97,
         {"WT", 0x14F1,
          "Wait as WS, then pulse an output channel for 50 ms (no pulse after a canceled wait)",
          "the channel to pulse, 1 to 8; another value: no pulse", AXDRV_CI_EACH,
          "<axis>WT: (with a blank after the colon)"}},
        {98,
         {"FEP", 0x14F2, AXDRV_CI_EDGE_SEARCH_A("positive", "10000000"), "",
          "1 to the installed count; 0 or none: nothing is done, the report is empty",
          "\"Reference signal detected\"; \"Find Edge canceled\""}},
        {99,
         {"FEN", 0x14F3, AXDRV_CI_EDGE_SEARCH_A("negative", "-10000000"), "",
          "1 to the installed count; 0 or none: nothing is done, the report is empty",
          "\"Reference signal detected\"; \"Find Edge canceled\""}},
    };
    size_t i, shift = 0;
    /* Needed although the full table checks its own bound: index 100 would otherwise shift to 97
       and return SAP, and 101 to 104 would return BN, BF, RET and SIL, which are not in this
       generation's table. */
    if (index >= 100) return NULL;
    /* The count comes from the array itself, so entries can be added without touching the loop.
       Their order does not matter, but an index listed twice would always give the first. */
    for (i = 0; i < sizeof own / sizeof own[0]; ++i) {
        /* Must come before the shift is computed, because an inserted row has no counterpart in
           the full table. Without its entry here, index 38 would give DF, and 39 would give DF
           again. */
        if (own[i].index == index) return &own[i].info;
    }
    /* Counts the additional rows that lie before the wanted one. The bound 3 is the length of the
       inserted array and must grow with it. */
    for (i = 0; i < 3; ++i) {
        /* Strictly less, since only rows after an insertion are displaced by it. Equality does not
           occur here, as those indexes have already been answered from the own array. */
        if (inserted[i] < index) ++shift;
    }
    /* Examples: 37 has shift 0 and gives DI (37); 45 has shift 2 and gives GF (43); 86 has shift 3
       and gives SOH (83). The subtraction cannot wrap below zero, because shift becomes 1 only
       from index 39 on. */
    return axdrv_command_info_full_(index - shift);
}

/** @endcond */

/** Describes one row of a generation's command table, in the table's order.
 * @param generation 3 axdrv_c (102 rows), 2 axdrv_b (102 rows) or 1 axdrv_a (100 rows).
 * @param index      the row, 0 to the row count - 1.
 * @return the row's description, a constant; NULL past the end of that table or for another
 *         generation. Counting the rows until NULL gives the table's size.
 * @par Blocking
 * none; it calls nothing of the library and may be used from any thread. */
static inline const AxdrvCommandInfo* axdrv_command_info(int generation, size_t index) {
    /* The numbers are those of AXDRV_GENERATION, so a program can pass that macro directly. The
       index is not checked here; each table function answers NULL past its own end, which keeps
       the row counts in one place per table. */
    switch (generation) {
        case 3:
            return axdrv_command_info_full_(index);
        case 2:
            return axdrv_command_info_b_(index);
        case 1:
            return axdrv_command_info_a_(index);
        default:
            /* The same answer as past the end of a table, so a loop that runs until NULL simply
               finds no rows for an unknown generation such as 0 or 4. */
            return NULL;
    }
}

/** @cond INTERNAL */
#undef AXDRV_CI_EACH
#undef AXDRV_CI_ANY
#undef AXDRV_CI_IGNORED
#undef AXDRV_CI_12
#undef AXDRV_CI_BRAKE
#undef AXDRV_CI_WORD
#undef AXDRV_CI_LONG
#undef AXDRV_CI_U16
#undef AXDRV_CI_BARE
#undef AXDRV_CI_NOT_FOUND
#undef AXDRV_CI_REPORT_NOT_FOUND
#undef AXDRV_CI_CANCEL
#undef AXDRV_CI_RESTART
#undef AXDRV_CI_EDGE_AXIS
#undef AXDRV_CI_EDGE_REPORT
#undef AXDRV_CI_EDGE_SEARCH
#undef AXDRV_CI_EDGE_SEARCH_A
#undef AXDRV_CI_OUTPUT_BITS
/** @endcond */

#ifdef __cplusplus
}
#endif

#endif /* TX390_AXDRV_COMMANDS_H */
