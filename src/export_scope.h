// What every export does first and last.
#pragma once

#include "platform/export_lock.h"
#include "platform/platform.h"
#include "port/protocol.h"

namespace tx390 {

// Takes the library-wide lock for the export's whole run, finishes an attach that had to wait,
// and starts the outermost export with the chip reachable (a failed select of an earlier call
// does not silence this one).
class ExportScope {
public:
    ExportScope() {
        const bool outermost = platform::lock_exports() == 1;
        platform::enter_export();
        if (outermost) reset_selection_gate();
    }
    ~ExportScope() { platform::unlock_exports(); }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;
};

}  // namespace tx390
