/*
 * axdemo: a small console program showing how an application uses the driver library (axdrv_b).
 * It finds the board, initialises it and axis 1, sends two text commands, starts a relative move
 * and watches it, runs one command table entry directly, and then runs typed commands until a
 * line beginning with Z (or the end of input).
 *
 * Decisions:
 * - A typed line longer than 23 characters keeps its first 23; the rest of that line is read and
 *   dropped, so it never becomes a command of its own and the 24-byte line buffer is never overrun.
 * - The report buffer has 256 bytes, enough for any report execute or translate can write.
 * - The end of standard input ends the command loop as if Z had been typed.
 * - Exit status: 0 when the program ran to its end, 1 when no board was found, 2 when the output
 *   could not be written (a closed standard output, a full disk), whatever else happened: nobody
 *   saw the dialogue. One line on stderr then says why; the program still runs to its end.
 * - --help and --version print and end before anything reaches the board; every other argument
 *   is ignored, as it always was.
 */
#include <stdio.h>
#include <string.h>

#define AXDRV_GENERATION 2
#include "message_box.h"
#include "output.h"
#include "tx390/axdrv.h"

#define ENTRY(code, name) \
    { code, sizeof(name) - 1, name }

/* The demo's own copy of the command vocabulary; only the "MR:" row is used. */
static const CommandEntry kDemoTable[104] = {
    ENTRY(0x011A, "UP:"),  ENTRY(0x0237, "TP:"),  ENTRY(0x0267, "GLS:"), ENTRY(0x024A, "TT:"),
    ENTRY(0x0C5B, "MUP:"), ENTRY(0x0231, "TS:"),  ENTRY(0x0236, "GIP:"), ENTRY(0x1410, "MA:"),
    ENTRY(0x0E11, "SV:"),  ENTRY(0x0249, "GMO:"), ENTRY(0x14E1, "MR:"),  ENTRY(0x14E2, "GH:"),
    ENTRY(0x0236, "TX:"),  ENTRY(0x14E3, "WS:"),  ENTRY(0x0143, "MN:"),  ENTRY(0x0142, "MF:"),
    ENTRY(0x14E4, "TV:"),  ENTRY(0x0133, "CLR:"), ENTRY(0x14E5, "ST:"),  ENTRY(0x0E12, "SA:"),
    ENTRY(0x013F, "DH:"),  ENTRY(0x044B, "TY:"),  ENTRY(0x021D, "GPP:"), ENTRY(0x051E, "GPV:"),
    ENTRY(0x0260, "TF:"),  ENTRY(0x0139, "RT:"),  ENTRY(0x0257, "GB:"),  ENTRY(0x0230, "GIR:"),
    ENTRY(0x015C, "SAN:"), ENTRY(0x015D, "SAF:"), ENTRY(0x044C, "TL:"),  ENTRY(0x0145, "ASN:"),
    ENTRY(0x0144, "ASF:"), ENTRY(0x0C62, "SMO:"), ENTRY(0x14E6, "TE:"),  ENTRY(0x0121, "SFP:"),
    ENTRY(0x0122, "SFV:"), ENTRY(0x0C25, "DP:"),  ENTRY(0x0C27, "DD:"),  ENTRY(0x0C26, "DI:"),
    ENTRY(0x0C2A, "DV:"),  ENTRY(0x0C2B, "DF:"),  ENTRY(0x0C28, "DL:"),  ENTRY(0x0250, "GP:"),
    ENTRY(0x0252, "GD:"),  ENTRY(0x0251, "GI:"),  ENTRY(0x025A, "GV:"),  ENTRY(0x0254, "GF:"),
    ENTRY(0x0253, "GL:"),  ENTRY(0x0255, "GPE:"), ENTRY(0x022E, "GSI:"), ENTRY(0x0C32, "RTI:"),
    ENTRY(0x0256, "GIM:"), ENTRY(0x14E7, "TG:"),  ENTRY(0x0C68, "SCN:"), ENTRY(0x0164, "SCI:"),
    ENTRY(0x0170, "LN: "), ENTRY(0x0171, "LF: "), ENTRY(0x010B, "SPS:"), ENTRY(0x0109, "SPT:"),
    ENTRY(0x0C15, "SMA:"), ENTRY(0x024F, "GMA:"), ENTRY(0x0146, "CLP:"), ENTRY(0x0147, "SYN:"),
    ENTRY(0x0C29, "SPE:"), ENTRY(0x0165, "SCH:"), ENTRY(0x0C66, "SLS:"), ENTRY(0x026C, "VE: "),
    ENTRY(0x023E, "GTI:"), ENTRY(0x14E8, "WA: "), ENTRY(0x0117, "SBT:"), ENTRY(0x0118, "SBP:"),
    ENTRY(0x0119, "SBN:"), ENTRY(0x011B, "SBA:"), ENTRY(0x011C, "SBC:"), ENTRY(0x016D, "SBF:"),
    ENTRY(0x0C16, "SB:"),  ENTRY(0x0C2F, "SIM:"), ENTRY(0x0258, "GJ:"),  ENTRY(0x1013, "SJ:"),
    ENTRY(0x0F14, "SRA:"), ENTRY(0x0559, "GRA:"), ENTRY(0x010A, "SPV:"), ENTRY(0x010C, "SPG:"),
    ENTRY(0x14E9, "SL: "), ENTRY(0x0141, "AN: "), ENTRY(0x0140, "AF: "), ENTRY(0x013C, "SOP:"),
    ENTRY(0x013D, "SOT:"), ENTRY(0x013B, "SOH:"), ENTRY(0x0C38, "SST:"), ENTRY(0x0261, "GT: "),
    ENTRY(0x026E, "GOM:"), ENTRY(0x14EA, "TZ: "), ENTRY(0x14EB, "TC: "), ENTRY(0x14EC, "CN: "),
    ENTRY(0x14ED, "CF: "), ENTRY(0x14EE, "IV: "), ENTRY(0x14EF, "AB: "), ENTRY(0x14F0, "WC: "),
    ENTRY(0x14F1, "WT: "), ENTRY(0x14F2, "DEP:"), ENTRY(0x14F3, "FEN:"), ENTRY(0x14F6, "FEN:"),
};

enum { kMrRow = 10, kLineSize = 24, kReportSize = 256, kWatchRounds = 1500 };
enum { kExitRanToEnd = 0, kExitNoBoard = 1, kExitOutputFailed = 2 };

/* Reads one line into line (at most size - 1 characters, the line break not stored); the rest of
 * a longer line is dropped. Returns 0 at the end of input when nothing was read. */
static int read_line(char* line, size_t size) {
    size_t n = 0;
    int c = getchar();
    if (c == EOF) return 0;
    while (c != EOF && c != '\n') {
        if (n + 1 < size) line[n++] = (char)c;
        c = getchar();
    }
    line[n] = '\0';
    return 1;
}

/* The status to exit with: the program's own, unless its output could not be written. */
static int exit_status(int status) {
    const int error = output_error();
    if (error == 0) return status;
    fprintf(stderr, "axdemo: cannot write the output: %s\n", strerror(error));
    return kExitOutputFailed;
}

static const char kHelp[] =
    "usage: axdemo [--help] [--version]\n"
    "Console demo of the TX-390 driver library (axdrv_b): finds the board, initialises it and\n"
    "axis 1, MOVES AXIS 1 by 150000 counts and watches it for 1500 rounds, then runs typed text\n"
    "commands (1TP, 2DH, 1MA5000, ...) until a line beginning with Z or the end of input.\n"
    "Messages are message boxes (on Linux: printed, waiting for Return only at a terminal).\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Environment: TX390_BUS (hw, sim, none), TX390_SIM (the simulated board's scenario) and\n"
    "TX390_TRACE (a bus trace file), read by the library.\n"
    "\n"
    "Exit status: 0 when the program ran to its end, 1 when no board was found, 2 when the\n"
    "output could not be written.\n";

int main(int argc, char** argv) {
    static char line[kLineSize];
    static char report[kReportSize];
    int done = 0;
    int i;

    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            fputs(kHelp, stdout);
            return fflush(stdout) == 0 ? kExitRanToEnd : kExitOutputFailed;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("axdemo %s\n", AXDRV_VERSION_STRING);
            return fflush(stdout) == 0 ? kExitRanToEnd : kExitOutputFailed;
        }
    }

    if (Board_Installed() == 0) {
        show_message_box(" No TX-390 board found", "Info");
        return exit_status(kExitNoBoard);
    }
    show_message_box(" TX-390 board found", "Info");

    InitBoard(9);
    printf("Autodetect done\nValue: %d\n", autodetect());
    flush_output();
    show_message_box(" Autodetect found\n Now stage performs some moves\n Press return to continue",
                     "Info");

    InitAxis(1);
    translate("1DH", report);
    printf("Report: %s\n", report);
    translate("1SV80000", report);
    printf("Report: %s\n", report);
    printf("\tpress return to continue\n\n");
    flush_output();
    (void)getchar();

    MoveR(1, 150000);
    for (i = 0; i < kWatchRounds; ++i) {
        printf("%i Position: %d\n", i, get_pos(1));
        if (moving(1) != 0) {
            printf("is not moving\n");
        } else {
            printf(">>>>>>>>>>>>>>>>>>>>>>>  is moving\n");
        }
    }

    execute(1, kDemoTable[kMrRow], -50000, report);
    printf("\tpress return to continue\n\n");
    flush_output();

    while (!done) {
        if (!read_line(line, sizeof line) || line[0] == 'Z' || line[0] == 'z') {
            done = 1;
        } else {
            translate(line, report);
            fputs(report, stdout);
            printf("\n\n");
            flush_output();
        }
    }

    show_message_box(" Program terminated", "Info");
    return exit_status(kExitRanToEnd);
}
