/*
 * On Windows the demo's boxes are MessageBoxA (no owner, plain OK, the given caption). Elsewhere
 * the caption and text go to the console, and the box "closes" with Return only when a person is
 * at a terminal: piped or absent input never blocks the program.
 */
#include "message_box.h"

#include <stdio.h>

#include "output.h"

#ifdef _WIN32
#include <windows.h>

void show_message_box(const char* text, const char* caption) {
    MessageBoxA(NULL, text, caption, MB_OK);
}
#else
#include <unistd.h>

void show_message_box(const char* text, const char* caption) {
    printf("[%s]\n%s\n", caption, text);
    flush_output();
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        int c;
        printf("[OK: press Return]\n");
        flush_output();
        do {
            c = getchar();
        } while (c != '\n' && c != EOF);
    }
}
#endif
