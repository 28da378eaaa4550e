// tx390 settings save and load: the chip settings as a stage profile.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "output.h"
#include "session.h"
#include "tx390/errors.hpp"
#include "tx390/profile.hpp"
#include "tx390/settings.hpp"

namespace tx390cli {
namespace {

// Writes the whole text to the file ("" or "-": stdout); false, said on stderr, when it fails.
bool write_file(const std::string& path, const std::string& text) {
    // Errors on standard output are not seen here; the callers pick them up through
    // unless_output_failed.
    if (path.empty() || path == "-") {
        standard_output().write(text);
        return true;
    }
    // Binary mode keeps line breaks as they are on Windows. An existing file is emptied at this
    // point.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "tx390: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    Output out(file);
    out.write(text);
    // Closed before error() is asked, because buffered bytes may fail only when they are written
    // out.
    out.close();
    if (out.error() == 0) return true;
    std::fprintf(stderr, "tx390: cannot write %s: %s\n", path.c_str(), std::strerror(out.error()));
    return false;
}

// "amplifier, limit_switches, registers.RTI"
std::string unreadable_settings() {
    std::string names;
    // A setting with an empty read command is one the chip cannot report.
    for (const tx390::ChipSetting& setting : tx390::chip_settings())
        if (setting.read.empty()) names += (names.empty() ? "" : ", ") + std::string(setting.key);
    return names;
}

}  // namespace

int run_settings_save(const Board& board, const Options& options) {
    // Settings that could not be saved are named on stderr, so the profile on stdout stays free of
    // them; they do not change the exit code.
    const tx390::SavedSettings saved = tx390::read_settings(board);
    for (const std::string& note : saved.not_saved)
        std::fprintf(stderr, "tx390: %s\n", note.c_str());
    if (!write_file(options.output, tx390::write_profile(saved.profile))) return kExitSystem;
    return unless_output_failed(kExitOk);
}

// Works out the differences between file and chip, prints them, and only then sends them.
// Exceptions from loading the file or comparing it are not caught here and reach the caller.
int run_settings_load(const Board& board, const Options& options) {
    const tx390::Profile profile = tx390::load_profile(options.settings_file);
    const std::vector<tx390::SettingChange> changes = tx390::settings_changes(board, profile);
    Output& out = standard_output();
    for (const tx390::SettingChange& change : changes)
        out.write("axis " + change.axis + ": " + change.key + ": " +
                  change.old_value.value_or("(cannot be read back)") + " -> " + change.new_value +
                  " (" + change.line + ")\n");
    // An empty list does not end the run: without a dry run it goes on and reports "0 settings
    // written".
    if (changes.empty()) out.write("nothing to change\n");
    out.write("the chip cannot read back " + unreadable_settings() +
              ": the file's values of them are sent unchecked and cannot be verified\n");
    // Has to stay ahead of load_settings, since the listing above is all that a dry run may do.
    if (options.dry_run) {
        out.write("dry run: nothing sent\n");
        return unless_output_failed(kExitOk);
    }
    try {
        tx390::load_settings(board, changes);
    } catch (const std::runtime_error& failed) {  // a failure report or a code
        // After a failure the count of written settings is not printed, as the load did not run to
        // its end.
        std::fprintf(stderr, "tx390: %s\n", failed.what());
        return kExitCommandFailed;
    }
    out.write(std::to_string(changes.size()) + " settings written\n");
    return unless_output_failed(kExitOk);
}

}  // namespace tx390cli
