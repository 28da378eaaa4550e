// tx390: board information, one-shot commands, an interactive shell and motion recording for
// the TX-390, on any generation of the driver library, loaded at run time.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "interrupt.h"
#include "line_reader.h"
#include "output.h"
#include "session.h"
#include "tx390/axdrv_version.h"
#include "tx390/board.hpp"
#include "tx390/generation_names.hpp"
#include "tx390/profile.hpp"
#ifdef TX390_HAVE_WEB
#include "web.h"
#endif

namespace {

using namespace tx390cli;

// Shown below the main help. It states the exit statuses, the search for the library and the use
// of the environment variables in words, so a change to any of these in the code needs a change
// here too.
const char kFooter[] =
    "Exit status: 0 done; 1 a command failed (an error report, an error status, a canceled "
    "or timed-out wait); 2 bad usage; 3 no board answers at the base address (nothing is sent "
    "then, except by info, which still shows what it read); 4 the library cannot be loaded or "
    "an output cannot be written (one line on stderr says why); 130 ended by Ctrl-C.\n\n"
    "A wait (WS, WT, WA, WC) that Ctrl-C or --timeout cancels stops the axes it waited on: "
    "nST after nWS or nWT, 0ST (every axis) after a wait on every axis and after WA and WC; "
    "stderr says so. A move (MA, MR, GH, FEP, FEN, VectorA, VectorR) to an axis whose velocity "
    "or acceleration reads 0 (TY, TL) never ends: it is sent, with a warning on stderr.\n\n"
    "The library is axdrv_<generation>, looked for in the lib directory beside the program's "
    "bin directory and then by the system's loader. --bus, --sim and --trace set TX390_BUS, "
    "TX390_SIM and TX390_TRACE for it; without them those variables are used as they are, "
    "except that --profile sets TX390_BUS to its board's bus unless --bus or TX390_BUS gives "
    "one.\n\n"
    "Nothing moves an axis unless a command you give moves it (a canceled wait's ST only "
    "stops): info only reads, and the board "
    "check of cmd, shell and record (Board_Installed) writes a test value into the selected "
    "axis's gain register and restores it.\n\n"
    "Text commands are checked before they are sent: a line that the library's loose reading "
    "would take for another command or value than typed (1MA1.5 as 15, 1MA5-00 as -500, "
    "12MA100 as axis 1 at 2100) is refused with the reason, as a failed command; --raw sends "
    "every line as typed.";

// What the options beside Options choose: the library, the board behind it and its profile.
struct BoardChoice {
    // An empty bus, sim, trace or profile_file means that the option was not given. The generation
    // is never empty, because it starts as the newest one's letter.
    std::string generation{tx390::letter_text(tx390::kNewestGeneration)}, bus, sim, trace,
        profile_file;
    // -1 stands for "not given": the option accepts 0 to 65535, so 0 is a real choice and cannot
    // serve as the mark.
    long base = -1;
    // Kept for its count(), which tells whether -g was typed; the generation string cannot tell,
    // as it holds a default.
    CLI::Option* generation_option = nullptr;
};

// The subcommands, to tell which one the command line named.
struct Subcommands {
    // The pointers are set by add_subcommands and belong to the CLI::App. After the parse,
    // dereferencing one and testing it as a bool tells whether that subcommand was named.
    CLI::App* info = nullptr;
    CLI::App* cmd = nullptr;
    CLI::App* shell = nullptr;
    CLI::App* record = nullptr;
    CLI::App* save = nullptr;
    CLI::App* load = nullptr;
    CLI::App* web = nullptr;
    // Stays empty unless --port is given, which is how the web console learns that it should pick
    // a free port.
    std::optional<int> web_port;
};

// "c (axdrv_c, newest), b (axdrv_b) or a (axdrv_a)": every generation the -g option takes.
std::string generations_help() {
    std::vector<std::string> named;
    // The loop variable must stay a reference: the newest generation is recognized by its address,
    // and a copy's address would never match.
    for (const tx390::GenerationFacts& facts : tx390::kEveryGeneration) {
        const std::string letter(tx390::letter_text(facts));
        named.push_back(letter + " (axdrv_" + letter +
                        (&facts == &tx390::kNewestGeneration ? ", newest)" : ")"));
    }
    return tx390::listed(named);
}

void add_board_options(CLI::App& app, BoardChoice& choice, Options& options) {
    const std::vector<std::string_view> letters = tx390::generation_letters();
    // The check lets through only letters from the library's own list. run_on_board relies on it
    // when it takes the first character and dereferences the answer of generation_of without a
    // test. The default_str only sets what the help shows; the real default is the initial value
    // in BoardChoice.
    choice.generation_option =
        app.add_option("-g,--generation", choice.generation,
                       "Library generation: " + generations_help())
            ->check(CLI::IsMember(std::vector<std::string>(letters.begin(), letters.end())))
            ->type_name("G")
            ->default_str(std::string(tx390::letter_text(tx390::kNewestGeneration)));
    // The names accepted here are handed to bus_named in board_options, so a name added to this
    // list must be one that bus_named knows.
    app.add_option("--bus", choice.bus,
                   "Board behind the ports: hw (the hardware, the library's default), sim (the "
                   "simulated board) or none (a board that is absent)")
        ->check(CLI::IsMember({"hw", "sim", "none"}))
        ->type_name("BUS");
    app.add_option("--sim", choice.sim,
                   "The simulated board's scenario, \"key=value;...\" (mode=fast|realtime, "
                   "axes=N, ref<n>=POS, fault=F, ...; see the README)")
        ->type_name("SCENARIO");
    app.add_option("--trace", choice.trace, "Append every port access to FILE (the bus trace)")
        ->type_name("FILE");
    // Stored in the shared Options because cmd, shell, record and the web console can all run text
    // commands. It is given before the subcommand's name, as an option of the program itself.
    app.add_flag("--raw", options.raw,
                 "Send each text command to the library as typed. Without it tx390 refuses, "
                 "sending nothing, a line that the library's loose reading would take for "
                 "another command or value than typed: a '.' or ',' in it, a sign after a "
                 "digit or before the mnemonic, a blank inside the mnemonic or the number, "
                 "letters after the number, a byte outside printable ASCII, more than the 16 "
                 "characters the library reads");
    // The range is 1 ms to 24 hours (24 x 3600 x 1000 = 86400000). 0 is refused as bad usage, so
    // it cannot be used to ask for no limit; leaving the option out does that.
    app.add_option("--timeout", options.timeout_ms,
                   "Cancel a wait (WS, WT, WA, WC) or an edge search (FEP, FEN) that has run for "
                   "MS milliseconds since its command began, as Ctrl-C does: the axes a wait "
                   "waited on are stopped (ST) and the command fails (status 1), saying that it "
                   "timed out. Without it the waits have no limit")
        ->check(CLI::Range(1L, 86400000L))
        ->type_name("MS");
    // Nothing is applied here: the value reaches the board through board_options, and only when it
    // is not negative.
    app.add_option("--base", choice.base,
                   "Base port of the board (decimal or 0x-hex), set with Set_BaseAddress before "
                   "anything else; the library counted the axes at 528 when it loaded")
        ->check(CLI::Range(0L, 65535L))
        ->type_name("PORT");

    // Only the file's name is stored during the parse. read_profile opens it afterwards, when it
    // is known whether -g was typed and whether settings load supplies the name instead.
    app.add_option("--profile", choice.profile_file,
                   "Stage profile (TOML, schema 1; see examples/stage.toml): the board comes from "
                   "its [board] (generation, bus, base), except what -g, --bus and --base give, "
                   "which win, and a bus that TX390_BUS gives; info shows its axes (name, unit, "
                   "position in the unit and in "
                   "counts, soft limits); cmd and shell take moves in units (move, moveby, "
                   "velocity, acceleration: see shell's help) and refuse, sending nothing, a "
                   "text-language move (MA, MR, GH, VectorA, VectorR) to a target outside the "
                   "soft limits and an SV above max_velocity")
        ->type_name("FILE");
}

CLI::App* add_info(CLI::App& app) {
    // info has no options of its own, so the new subcommand is returned as it is.
    return app.add_subcommand(
        "info",
        "Show whether a board answers, the base address, the board status byte, the "
        "error status, the installed axes and per axis the position, position error and "
        "status word. Reads only; moves nothing.");
}

CLI::App* add_cmd(CLI::App& app, Options& options) {
    CLI::App* cmd = app.add_subcommand(
        "cmd",
        "Run each TEXT through translate (e.g. 1SV80000 1SA800000 1MA20000 1WS 1TP) and "
        "print each report on a line. A failed command (an error report, an error "
        "status) is told on stderr and stops the rest unless --keep-going. Also takes "
        "tx390's VectorA and VectorR (see shell's help). Ctrl-C cancels a running wait "
        "(and stops the axes it waited on) or edge search.");
    // Being required, it makes a bare "tx390 cmd" a usage error that ends in parse, before any
    // library is loaded.
    cmd->add_option("TEXT", options.texts, "Text commands, [axis]MNEMONIC[value]")->required();
    cmd->add_flag("-k,--keep-going", options.keep_going,
                  "Run the remaining commands after a failed one");
    return cmd;
}

CLI::App* add_shell(CLI::App& app, Options& options) {
    // Built at run time because two parts vary: whether this build has the line editor, and the
    // value of kMaxLineLength.
    std::string shell_help =
        "Interactive prompt: one text command a line, 'help' lists the generation's commands "
        "with their meaning and value unit ('help SV': one in full), 'quit' ends. ";
    shell_help += line_editing_available()
                      ? "Line editing, history (up arrow) and Tab completion of the mnemonics. "
                      : "This build reads plain lines (no line editing, history or completion). ";
    shell_help +=
        "Ctrl-C cancels a running wait (and stops the axes it waited on) or edge search "
        "and brings the prompt back; at the "
        "prompt it clears the line. With standard input not a terminal it runs a script: one "
        "command a line, '#' starts a comment, the first failed command ends it (status 1) "
        "unless --keep-going. A line longer than " +
        std::to_string(kMaxLineLength) + " characters is not run and counts as a failed command.";
    CLI::App* shell = app.add_subcommand("shell", shell_help);
    // Binds the same field as cmd's --keep-going. The two cannot clash, since exactly one
    // subcommand is accepted on a command line.
    shell->add_flag("-k,--keep-going", options.keep_going,
                    "In a script, run the remaining lines after a failed one");
    return shell;
}

CLI::App* add_record(CLI::App& app, Options& options) {
    CLI::App* record = app.add_subcommand(
        "record",
        "Sample AXES every --interval ms (position, position error, status word) and "
        "write CSV: time_ms,pos<N>,poserr<N>,status<N> for each axis in the order "
        "given, time in ms since the first sample, as read when each sample is taken (a "
        "sample is never due within the millisecond of the one before, so the times always "
        "increase). The --run commands run right after "
        "the first sample (their reports are not shown, a failure is told on stderr "
        "and ends the recording with status 1; a command that waits, such as 1WS, is "
        "recorded from its return on). The recording "
        "ends when the axes have settled (two samples in a row at rest, moved at most "
        "one count) after the --run commands returned, or when --duration ends; with "
        "--duration and no --run it lasts the whole duration. A progress line goes "
        "to stderr when that is a terminal. Ctrl-C ends it early (the samples so far "
        "are kept, status 130).");
    record->add_option("AXES", options.axes, "Axes to record, 1 to 4")
        ->required()
        ->check(CLI::Range(1, 4));
    // default_str only changes the help text. The interval used when -i is absent is the initial
    // value of options.interval_ms, and the two must be kept equal.
    record->add_option("-i,--interval", options.interval_ms, "Sampling interval in ms")
        ->check(CLI::Range(1, 60000))
        ->type_name("MS")
        ->default_str("10");
    // expected(1) makes each --run take one argument; a vector option would otherwise go on to
    // take the arguments after it. In "record -r 1MA20000 1 2" the 1 and 2 therefore remain axes.
    // TakeAll then gathers the repeated --run options in the order they were typed, so a command
    // with blanks in it has to be quoted.
    record
        ->add_option("-r,--run", options.run,
                     "Command to run while recording (repeatable, run in order), e.g. "
                     "1MA20000 or \"VectorR 1 2 30000 40000 50000 200\"")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("TEXT");
    // 0 is accepted here, unlike for --timeout, and the upper end is the same 24 hours.
    record->add_option("-d,--duration", options.duration_ms, "Record for at most MS milliseconds")
        ->check(CLI::Range(0L, 86400000L))
        ->type_name("MS");
    // Shares options.output with settings save; as only one of the two can be named, each sees
    // just its own -o.
    record->add_option("-o,--output", options.output, "CSV file (default: standard output)")
        ->type_name("FILE");
    return record;
}

void add_settings(CLI::App& app, Options& options, Subcommands& chosen) {
    CLI::App* settings = app.add_subcommand(
        "settings", "The chip settings of the axes as a stage profile: save and load.");
    // A bare "tx390 settings" is a usage error. The parent's pointer is not kept, as
    // run_subcommand needs to test only save and load.
    settings->require_subcommand(1);
    CLI::App* save = settings->add_subcommand(
        "save",
        "Read every chip setting the chip can read back (velocity TY, acceleration TL, gains GP "
        "GI GD, registers GF GL GPE GIM GMA GOM GB) into a stage profile. With --profile its "
        "axes, names, units, limits and the settings the chip cannot read back are kept; "
        "without, every driven axis in counts (axis1, ...). A setting the profile cannot hold "
        "(a velocity of 0) is left out, said on stderr. Reads only.");
    save->add_option("-o,--output", options.output, "Profile file (default: standard output)")
        ->type_name("FILE");
    CLI::App* load = settings->add_subcommand(
        "load",
        "Load FILE's chip settings: first one line per setting that would change (axis, "
        "setting, old -> new, the command), and each the chip cannot read back (amplifier, "
        "limit_switches, registers.RTI: sent whenever the file gives them, never shown as "
        "unchanged nor verified); then send them. FILE is the profile the board comes from "
        "unless --profile is given. The InitStage preset is not loaded.");
    // A path from the root ("/home/...") is a file here, not a Windows-style option.
    load->allow_windows_style_options(false);
    // Goes to a field of its own, not to the profile's name, because --profile may name a
    // different file; main copies it over when --profile is absent.
    load->add_option("FILE", options.settings_file, "Stage profile with the settings")
        ->required()
        ->type_name("FILE");
    load->add_flag("-n,--dry-run", options.dry_run, "Show what would change; send nothing");
    chosen.save = save;
    chosen.load = load;
}

CLI::App* add_web(CLI::App& app, std::optional<int>& port) {
    // Added in every build, also one without the console, so that the help is the same everywhere
    // and prepare_web can tell why the console is missing instead of the parse rejecting an
    // unknown word.
    CLI::App* web = app.add_subcommand(
        "web",
        "The bench console in the browser (Linux): serves one page on 127.0.0.1 only and prints "
        "its address, http://127.0.0.1:PORT/?t=TOKEN (TOKEN: 128 random bits of this run, "
        "which every request must carry). The page shows the axes live, jogs them (step "
        "buttons; a held jog that stops when the button is let go, the page is hidden or "
        "closed, or the server has not heard from the page for 250 ms), moves them in units "
        "(checked against the profile's soft limits), runs text commands as cmd does, and has a "
        "STOP for every axis (also the Escape key). One page at a time holds motion control; "
        "the others watch. Runs until Ctrl-C or SIGTERM, which end every wait, stop every axis "
        "the console moved and end the program (status 130, 143).");
    // Port 0 lies outside the range, so a free port is asked for only by leaving the option out.
    web->add_option("--port", port, "Port on 127.0.0.1 (default: a free one)")
        ->check(CLI::Range(1, 65535))
        ->type_name("N");
    return web;
}

// In the order the help lists them.
void add_subcommands(CLI::App& app, Options& options, Subcommands& chosen) {
    chosen.info = add_info(app);
    chosen.cmd = add_cmd(app, options);
    chosen.shell = add_shell(app, options);
    chosen.record = add_record(app, options);
    add_settings(app, options, chosen);
    // The port is bound by reference into chosen itself, so chosen must stay alive and in place
    // until the parse is done.
    chosen.web = add_web(app, chosen.web_port);
}

// The exit status when the command line ends the program: the help, the version, a usage error.
std::optional<int> parse(CLI::App& app, int argc, char** argv) {
    // CLI11 reports the help and the version as exceptions too, so this one handler serves them
    // and real usage errors alike.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The help and the version through our own output, which tells a failed write.
        std::ostringstream out, err;
        // Fills out or err with the text and returns 0 for the help and the version. The nonzero
        // codes, which differ by kind of error, are all mapped to the one usage status that the
        // footer promises.
        int code = app.exit(e, out, err);
        standard_output().write(out.str());
        std::fputs(err.str().c_str(), stderr);
        return unless_output_failed(code == 0 ? kExitOk : kExitUsage);
    }
    // An empty result tells main to go on; a status in it ends the program. prepare_web and
    // read_profile answer in the same way.
    return std::nullopt;
}

// Readies the web console before the board, whose library may start threads: they must not
// take the signals that end the server. The exit status when this build has no console.
std::optional<int> prepare_web(const CLI::App& web) {
    if (!web) return std::nullopt;
#ifdef TX390_HAVE_WEB
    // A new thread inherits the signal mask of the thread that starts it, so this has to come
    // before run_on_board constructs the Board.
    tx390web::block_shutdown_signals();
    return std::nullopt;
#else
    std::fprintf(stderr, "tx390: this build of tx390 has no web console (%s)\n",
#ifdef _WIN32
                 "it runs on Linux only"
#else
                 "built without cpp-httplib or with TX390_WEB off"
#endif
    );
    return kExitUsage;
#endif
}

// The stage profile, when there is one: -g wins over its generation. The exit status when it
// cannot be read.
std::optional<int> read_profile(const BoardChoice& choice, std::optional<tx390::Profile>& profile) {
    // Without a file the profile stays empty, and run_on_board then takes the generation from the
    // choice.
    if (choice.profile_file.empty()) return std::nullopt;
    try {
        profile = tx390::load_profile(choice.profile_file);
    } catch (const tx390::ProfileError& e) {
        std::fprintf(stderr, "tx390: %s\n", e.what());
        // A profile that cannot be used counts as bad usage, unlike a library that fails to load,
        // which run_on_board reports as kExitSystem.
        return kExitUsage;
    }
    // Asks for the option's count and not its value: a profile for b, run without -g, must stay b
    // although choice.generation holds the newest letter. With "-g a" the count is 1 and the
    // profile's generation becomes a.
    if (choice.generation_option->count() > 0) profile->board.generation = choice.generation[0];
    return std::nullopt;
}

tx390::BoardOptions board_options(const BoardChoice& choice) {
    // A field is set only when its option was given. The rest keep their initial state, which
    // leaves room for the profile or the environment to decide them.
    tx390::BoardOptions board_options;
    // The option takes only the names of a bus.
    if (!choice.bus.empty()) board_options.bus = tx390::bus_named(choice.bus);
    if (!choice.sim.empty()) board_options.scenario = choice.sim;
    if (!choice.trace.empty()) board_options.trace = choice.trace;
    // With --base 528 the base is set to 528, and with --base 0 to 0; the initial -1 skips the
    // line. The range check on the option keeps the value within what an int holds.
    if (choice.base >= 0) board_options.base = static_cast<int>(choice.base);
    return board_options;
}

// The named subcommand on the board.
int run_subcommand(const tx390::Board& board, const Subcommands& chosen, Options& options,
                   const std::string& profile_file) {
    // Taken from the library in use and not from the choice, since a profile may have named
    // another generation than the -g default.
    options.generation = board.driver().letter();
    const std::string base_text = std::to_string(board.base());
#ifdef TX390_HAVE_WEB
    // Handled before interrupt::install, so the console runs without the Ctrl-C handler that the
    // other subcommands use; its own signals were readied by prepare_web.
    if (*chosen.web) {
        if (!board.answers()) return no_board(board, base_text);
        return tx390web::run_web(board,
                                 {chosen.web_port, options.raw, options.timeout_ms, profile_file});
    }
#else
    (void)profile_file;
#endif
    // The handler keeps a pointer to this driver. That holds because the board lives in
    // run_on_board until the subcommand has returned. It must come before the first command, or
    // Ctrl-C would end the program instead of canceling a wait.
    interrupt::install(board.driver());
    // info comes before the test for an answer because it reports an absent board itself, along
    // with what it read.
    if (*chosen.info) return run_info(board, base_text);
    // The subcommands below this line may rely on a board that answered; for an absent one
    // no_board's message and status end the run here.
    if (!board.answers()) return no_board(board, base_text);
    if (*chosen.cmd) return run_cmd(board, options);
    if (*chosen.shell) return run_shell(board, options);
    if (*chosen.save) return run_settings_save(board, options);
    if (*chosen.load) return run_settings_load(board, options);
    // Reached only for record, as the parse demands exactly one subcommand and the others were
    // tested above. A new subcommand needs its own test before this line, or it would run as
    // record.
    return run_record(board, options);
}

// Opens the board the choice names (from the profile when there is one) and runs the subcommand.
int run_on_board(const BoardChoice& choice, const std::optional<tx390::Profile>& profile,
                 const Subcommands& chosen, Options& options) {
    // The try spans the run as well as the opening: an exception that escapes a subcommand also
    // ends as one line on stderr and kExitSystem.
    try {
        const tx390::BoardOptions opened = board_options(choice);
        // Both forms receive the same options. With a profile, the -g choice is already inside it,
        // put there by read_profile, so choice.generation is used only in the second form.
        const tx390::Board board =
            profile ? tx390::Board(*profile, opened)
                    : tx390::Board(*tx390::generation_of(choice.generation[0]), opened);
        return run_subcommand(board, chosen, options, choice.profile_file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tx390: %s\n", e.what());
        return kExitSystem;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"tx390 " AXDRV_VERSION_STRING
                 ": board information, text commands, an interactive shell and motion "
                 "recording for the TX-390 motion-control board.",
                 "tx390"};
    app.footer(kFooter);
    // The flag ends the parse with an exception, so the version is printed by parse and no
    // subcommand is needed for it.
    app.set_version_flag("--version", "tx390 " AXDRV_VERSION_STRING);
    app.set_help_all_flag("--help-all", "Print this help with every subcommand's options");
    // Exactly one subcommand: none or two are usage errors. The chain of tests in run_subcommand
    // depends on this.
    app.require_subcommand(1);

    // CLI11 keeps references to the fields of these three objects and writes to them during the
    // parse, so they are declared here, where they outlast it.
    Options options;
    BoardChoice choice;
    Subcommands chosen;
    add_board_options(app, choice, options);
    add_subcommands(app, options, chosen);
    // The order matters from here on: the parse fills the choices, prepare_web must precede
    // anything that loads the library, and the profile has to be read before the board is opened.
    if (const auto status = parse(app, argc, argv)) return *status;
    if (const auto status = prepare_web(*chosen.web)) return *status;
    // settings load takes its settings from the profile it loads, unless --profile names one.
    if (*chosen.load && choice.profile_file.empty()) choice.profile_file = options.settings_file;
    std::optional<tx390::Profile> profile;
    if (const auto status = read_profile(choice, profile)) return *status;
    return run_on_board(choice, profile, chosen, options);
}
