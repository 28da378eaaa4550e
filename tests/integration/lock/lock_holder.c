/* A program on the board's real ports, for the tests of one owner per board: linked with the
 * driver, so the library loads (and takes the board's lock) before main. Prints its process id and
 * what Board_Installed answers; with --base it moves to another base first (letting go of the one
 * the load step took); with --again it then starts itself once more, without arguments, while it
 * still holds the lock, and ends with that second process's exit status. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tx390/axdrv.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#define process_id() ((long)GetCurrentProcessId())
#else
#include <sys/wait.h>
#include <unistd.h>
#define process_id() ((long)getpid())
#endif

static int run_again(void) {
#ifdef _WIN32
    char self[MAX_PATH];
    if (GetModuleFileNameA(NULL, self, sizeof self) == 0) return 2;
    const char* const argv[] = {self, NULL};
    return (int)_spawnv(_P_WAIT, self, argv);
#else
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execl("/proc/self/exe", "lock_holder", (char*)NULL);
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
    return WEXITSTATUS(status);
#endif
}

int main(int argc, char** argv) {
    int again = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--again") == 0) {
            again = 1;
        } else if (strcmp(argv[i], "--base") == 0 && i + 1 < argc) {
            Set_BaseAddress((int32_t)strtol(argv[++i], NULL, 0));
        } else {
            fprintf(stderr, "usage: lock_holder [--base PORT] [--again]\n");
            return 2;
        }
    }
    printf("process %ld: Board_Installed %d\n", process_id(), (int)Board_Installed());
    fflush(stdout);
    return again ? run_again() : 0;
}
