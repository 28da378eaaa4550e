/* The public headers as a C program sees them: compiled as C, with the project's warnings. */
#include "tx390/axdrv.h"
#include "tx390/axdrv_commands.h"
/* Before axdrv_ext.h, which includes it: it compiles as C by itself. */
#include "tx390/axdrv_errors.h"
#include "tx390/axdrv_ext.h"

size_t tx390_c_view_row_count(int generation);
const char* tx390_c_view_error_text(int code);
int tx390_c_view_wait_canceled(void);

/* How many rows the C view of the command reference gives for a generation. */
size_t tx390_c_view_row_count(int generation) {
    size_t n = 0;
    while (axdrv_command_info(generation, n) != NULL) ++n;
    return n;
}

/* The C view of an error text. */
const char* tx390_c_view_error_text(int code) {
    return axdrv_error_text(code);
}

/* A code by its name, as a C program writes it. */
int tx390_c_view_wait_canceled(void) {
    const axdrv_error_code code = AXDRV_ERR_WAIT_CANCELED;
    return (int)code;
}
