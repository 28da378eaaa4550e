// What every export does first and last.
#pragma once

#include "base/state.h"
#include "exports/call_trace.h"
#include "platform/export_lock.h"
#include "platform/platform.h"

namespace tx390 {

// Takes the library-wide lock for the export's whole run, finishes an attach that had to wait,
// and starts the outermost export with the chip reachable (a failed select of an earlier call
// does not silence this one). When the outermost export returns, the bus trace keeps what it
// did even if the process is killed next: still under the lock, which guards the trace too.
//
// Traced, the outermost export also writes its call line (its name and arguments) when it
// begins and its return line when it ends: an export with a result hands it back through
// returns(), one that fills a buffer names it with shows_report() or shows_positions().
// Untraced, the two cost one branch and two stores.
class ExportScope {
  public:
    template <typename... Arguments>
    explicit ExportScope(const char* name, const Arguments&... arguments)
        : outermost_(platform::lock_exports() == 1) {
        platform::enter_export();
        if (outermost_) {
            reset_chip_gate();
            // The trace is open from here to the return or never: it opens only in the attach,
            // which enter_export has finished.
            if (platform::g_trace_open) [[unlikely]] {
                trace(name);
                trace_call(name, {CallArgument(arguments)...});
            }
        }
    }

    // The load step: its exports are nested in it, so that they show under its line and not as
    // calls of the application.
    struct LoadStep {};
    explicit ExportScope(LoadStep) : outermost_(platform::lock_exports() == 1) {
        platform::enter_export();
        if (outermost_) reset_chip_gate();
        if (platform::g_trace_open) [[unlikely]] {
            if (outermost_) trace(nullptr);
            trace_load();
        }
    }

    ~ExportScope() {
        if (traced_) [[unlikely]] {
            if (name_ != nullptr) trace_return(name_, result_);
            platform::sync_trace();
        }
        platform::unlock_exports();
    }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

    // return scope.returns(value): the export's result, for its return line.
    int32_t returns(int32_t value) {
        result_.kind = CallResult::Kind::number;
        result_.number = value;
        return value;
    }
    // The report the export writes (nothing is shown for a null pointer).
    void shows_report(const char* report) {
        if (report == nullptr) return;
        result_.kind = CallResult::Kind::report;
        result_.pointer = report;
    }
    // The first count places of the array the export filled.
    void shows_positions(const int32_t* positions, uint8_t count) {
        result_.kind = CallResult::Kind::positions;
        result_.pointer = positions;
        result_.count = count;
    }

  private:
    // Traced from here on: the return line (unless name is null) and the sync at the return.
    // Untraced, nothing else of the object is touched but what returns() and shows_*() set.
    void trace(const char* name) {
        traced_ = true;
        name_ = name;
        result_.kind = CallResult::Kind::none;
    }

    bool outermost_;
    bool traced_ = false;
    const char* name_ = nullptr;
    CallResult result_;
};

}  // namespace tx390
