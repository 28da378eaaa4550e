// The application's calls in the bus trace: one comment line when an export is called, with its
// arguments, and one when it returns, with its result,
//   # call MoveA(1, 20000)
//   ...the accesses the call made...
//   # return MoveA
//   # call get_pos(1)
//   ...
//   # return get_pos = 19999
// Written only for the outermost export of a thread (the calls the application made; the exports
// the library calls itself are part of that call's story) and only while a trace is open. Nothing
// here runs untraced: ExportScope reaches it behind one branch on platform::g_trace_open.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/generation.h"
#define AXDRV_GENERATION AXDRV_GEN  // as exports.h has it: the types of this generation
#include "tx390/axdrv.h"

namespace tx390 {

// A text argument, shown quoted as far as translate reads it.
struct TextArgument {
    const char* text;
};

// A buffer the export writes into, shown by its name (an address would differ from run to run);
// a null pointer is shown as NULL.
struct OutputArgument {
    const char* name;
    const void* pointer;
};

// One argument as the call line shows it.
struct CallArgument {
    enum class Kind : uint8_t { number, text, entry, output };
    Kind kind;
    int32_t number = 0;
    const char* text = nullptr;
    const void* pointer = nullptr;
    CommandEntry entry{};

    CallArgument(int32_t n) : kind(Kind::number), number(n) {}
    CallArgument(TextArgument t) : kind(Kind::text), text(t.text) {}
    CallArgument(const CommandEntry& e) : kind(Kind::entry), entry(e) {}
    CallArgument(OutputArgument o) : kind(Kind::output), text(o.name), pointer(o.pointer) {}
};

// What the return line shows, in 16 bytes (passed in registers). Only the fields of its kind
// are set, the kind itself only when traced.
struct CallResult {
    enum class Kind : uint8_t { none, number, report, positions };
    const void* pointer;  // the report, or the positions
    int32_t number;       // the result
    Kind kind;
    uint8_t count;  // of the positions
};

void trace_call(const char* name, std::initializer_list<CallArgument> arguments);
void trace_return(const char* name, CallResult result);
// The library's load step, which is no call of the application: "# load axdrv_<g>".
void trace_load();

}  // namespace tx390
