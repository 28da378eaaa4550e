/*
 * stage_tour: an application's view of the driver. It finds the board, initialises it, loads a
 * stage preset into axes 1 and 2, searches axis 1's reference edge, runs a straight-line move of
 * both axes, waits for it, and prints the positions.
 *
 * Build against the installed library:  cc stage_tour.c -laxdrv_c
 * Run on the simulated board:           TX390_BUS=sim TX390_SIM=mode=fast ./stage_tour
 */
#include <stdio.h>

#include "tx390/axdrv.h"

static void print_positions(const char* when) {
    int32_t p[4] = {0, 0, 0, 0};
    get_pos4(p);
    printf("%-22s axis 1: %9d   axis 2: %9d\n", when, p[0], p[1]);
}

int main(void) {
    char report[256];
    int32_t result;

    if (!Board_Installed()) {
        fprintf(stderr, "no TX-390 board found\n");
        return 1;
    }
    printf("board found, status byte %d\n", InitBoard(9));
    printf("limit configuration %d\n", autodetect());

    InitStage(1, 3);
    InitStage(2, 3);
    printf("presets loaded, error status %d\n", get_ErrorStatus());
    print_positions("after the presets:");

    AutoFindEdge(1, 1);
    result = get_ErrorStatus();
    printf("reference search ended with error status %d\n", result);
    if (result != 0) return 3;
    WaitStop(1);
    print_positions("at the reference edge:");

    translate("1DH", report);
    printf("define home: %s\n", report);

    VectorR(1, 2, 30000, 40000, 50000, 2000);
    result = WaitStop(0);
    printf("vector move: WaitStop answered %d\n", result);
    print_positions("after the vector move:");

    translate("0TP", report);
    printf("report: %s\n", report);
    return result == 2 ? 0 : 2;
}
