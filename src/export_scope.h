// What every export does first and last.
#pragma once

#include "platform/export_lock.h"
#include "platform/platform.h"
#include "port/protocol.h"

namespace tx390 {

// Takes the library-wide lock for the export's whole run, finishes an attach that had to wait,
// and starts the outermost export with the chip reachable (a failed select of an earlier call
// does not silence this one). When the outermost export returns, the bus trace keeps what it
// did even if the process is killed next: still under the lock, which guards the trace too.
class ExportScope {
public:
    ExportScope() : outermost_(platform::lock_exports() == 1) {
        platform::enter_export();
        if (outermost_) reset_selection_gate();
    }
    ~ExportScope() {
        if (outermost_) platform::export_returned();
        platform::unlock_exports();
    }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

private:
    bool outermost_;
};

}  // namespace tx390
