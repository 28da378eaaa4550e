// The page's console: one line of the text language (or one of tx390's own commands) as
// `tx390 cmd` runs it, with the same strictness, the profile's limits and the warnings.
#include <nlohmann/json.hpp>

#include "../bounded_line.h"
#include "../command.h"
#include "tx390/text_line.hpp"
#include "web_console.h"

namespace tx390web {
namespace {

// tx390's own commands that move axes of their own choosing: the shutdown stops every axis.
bool moves_any_axis(const std::string& line) {
    std::string first = line.substr(0, line.find_first_of(" \t,"));
    for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return first == "vectora" || first == "vectorr" || first == "move" || first == "moveby";
}

void add_console(WebConsole& console) {
    console.post_motion("/api/console", [&console](const Call& call) {
        const std::string given = call.body.at("line").get<std::string>();
        // The shell's bound on a line.
        if (given.size() > tx390cli::kMaxLineLength)
            throw RouteError(400, "the line is longer than " +
                                      std::to_string(tx390cli::kMaxLineLength) + " characters");
        const std::string line = tx390cli::strip_comment(given);
        if (line.empty()) throw RouteError(400, "no command");
        if (moves_any_axis(line)) {
            for (const AxisView& view : console.axes()) console.moved(view.number);
        } else {
            for (int axis : tx390::axes_moved_by(line)) console.moved(axis);
        }
        std::vector<std::string> warnings;
        tx390cli::RunOptions run;
        run.raw = console.options().raw;
        run.timeout_ms = console.options().timeout_ms;
        run.warn = [&warnings](const std::string& warning) { warnings.push_back(warning); };
        const tx390cli::Outcome outcome = tx390cli::run_command(console.board(), line, run);
        return json{{"line", line},
                    {"report", outcome.report},
                    {"failed", outcome.failed},
                    {"error", outcome.why},
                    {"warnings", warnings}};
    });
}

}  // namespace

TX390_WEB_FEATURE(console, add_console);

}  // namespace tx390web
