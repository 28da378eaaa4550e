// tx390-tracedecode: turn a TX-390 bus trace into chip transactions and flag protocol violations.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "decoder.h"

namespace {

#ifndef TRACEDECODE_VERSION
#define TRACEDECODE_VERSION "(standalone build)"
#endif

// --help's text on stdout; the short form, after a bad argument, on stderr.
void help(std::FILE* stream, bool full) {
    std::fprintf(stream,
                 "usage: tx390-tracedecode [--axes N] [--chip newer|older|either] [file|-]\n"
                 "Decodes a bus trace (default: standard input) in the opcode vocabulary of the\n"
                 "newer chip (axdrv_c, axdrv_b), the older one (axdrv_a) or either (default).\n"
                 "Exit status: 0 clean, 1 when a protocol violation was flagged, 2 when the\n"
                 "trace could not be read or the report not written.\n");
    if (!full) return;
    std::fprintf(
        stream,
        "\n"
        "A trace is what the driver library writes with TX390_TRACE=FILE: one port access\n"
        "a line (\"in command 128\", \"out data 0*5\"), '#' comment lines. The report has\n"
        "one line per chip transaction (an axis select, a command with its value and\n"
        "checksum verdict, a read with its reply, raw writes) and flags protocol\n"
        "violations (a byte written while not ready, a command cut short, a checksum\n"
        "not read); a summary ends it. A line longer than %zu characters that is not\n"
        "a comment is an error (exit status 2), named by its line number.\n"
        "\n"
        "Options:\n"
        "  --axes N     the board's axis count, 1 to 8 (default 4): higher selects are\n"
        "               not axes\n"
        "  --chip C     the opcode vocabulary: newer (axdrv_c, axdrv_b), older\n"
        "               (axdrv_a) or either (default; no opcode's length differs)\n"
        "  -h, --help   print this help and exit\n"
        "  --version    print the version and exit\n",
        tracedecode::kMaxLineLength);
}

int usage() {
    help(stderr, false);
    return 2;
}

bool chip_option(const char* name, tracedecode::Chip& chip) {
    if (std::strcmp(name, "newer") == 0) {
        chip = tracedecode::Chip::newer;
    } else if (std::strcmp(name, "older") == 0) {
        chip = tracedecode::Chip::older;
    } else if (std::strcmp(name, "either") == 0) {
        chip = tracedecode::Chip::either;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard input through the C++ library's own file buffer, which takes a failed read for a
    // failure (badbit), not for the end of the input as the stdio-synchronised one does.
    std::ios::sync_with_stdio(false);
    tracedecode::Options options;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--axes") == 0 && i + 1 < argc) {
            const std::string n = argv[++i];
            if (n.size() != 1 || n[0] < '1' || n[0] > '8') {
                std::fprintf(stderr, "tx390-tracedecode: --axes takes 1..8\n");
                return 2;
            }
            options.axes = n[0] - '0';
        } else if (std::strcmp(argv[i], "--chip") == 0 && i + 1 < argc) {
            if (!chip_option(argv[++i], options.chip)) {
                std::fprintf(stderr, "tx390-tracedecode: --chip takes newer, older or either\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            help(stdout, true);
            return std::fflush(stdout) == 0 ? 0 : 2;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tx390-tracedecode %s\n", TRACEDECODE_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 2;
        } else if (path == nullptr && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
            path = argv[i];
        } else {
            return usage();
        }
    }

    std::ifstream file;
    std::istream* in = &std::cin;
    const char* name = "standard input";
    if (path != nullptr && std::strcmp(path, "-") != 0) {
        file.open(path);
        if (!file) {
            std::fprintf(stderr, "tx390-tracedecode: cannot open %s: %s\n", path,
                         std::strerror(errno));
            return 2;
        }
        in = &file;
        name = path;
    }
    errno = 0;
    const tracedecode::Outcome o = tracedecode::decode(*in, std::cout, options);
    std::cout.flush();
    const int error = errno;  // of the read or the write that failed, if one did
    if (in->bad()) {
        // A directory, say: on Linux it opens, and fails at the first read.
        std::fprintf(stderr, "tx390-tracedecode: cannot read %s: %s\n", name,
                     error != 0 ? std::strerror(error) : "read error");
        return 2;
    }
    if (!o.input_ok) {
        std::fprintf(stderr, "tx390-tracedecode: %s\n", o.input_error.c_str());
        return 2;
    }
    if (!std::cout) {
        // A full disk, a closed standard output: the report is lost, so it cannot pass.
        std::fprintf(stderr, "tx390-tracedecode: cannot write the report: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        return 2;
    }
    return o.violations > 0 ? 1 : 0;
}
