/* Calls set_DOUT count times (its first argument). With a second argument, a file, it stores the
 * number of the last call that returned in the file's first 8 bytes, mapped: a store there
 * survives the process being killed the next instant, and costs no system call. */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "tx390/axdrv.h"

int main(int argc, char** argv) {
    const long count = argc > 1 ? strtol(argv[1], NULL, 10) : 0;
    int64_t* returned = NULL;
    if (argc > 2) {
        const int fd = open(argv[2], O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ftruncate(fd, sizeof *returned) != 0) return 2;
        returned = mmap(NULL, sizeof *returned, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (returned == MAP_FAILED) return 2;
    }
    for (long i = 1; i <= count; ++i) {
        set_DOUT((int)(i & 255));
        if (returned != NULL) __atomic_store_n(returned, i, __ATOMIC_RELEASE);
    }
    return 0;
}
