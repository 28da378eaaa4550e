#include "tx390/board.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "environment.h"
#include "tx390/axdrv_ext.h"
#include "tx390/generations.hpp"
#include "tx390/strict_line.hpp"
#include "tx390/text_line.hpp"
#include "watchdog.h"

namespace tx390 {
namespace {

// The facts of a driver's generation (a Driver exists only for a generation that has them).
const GenerationFacts& facts_of(const Driver& driver) {
    return *generation_facts(driver.letter());
}

// translate writes at most 129 bytes; room for any report of execute besides.
constexpr std::size_t kReportSize = 256;
// The base address the library sets when it loads.
constexpr int kLoadBase = 528;
// An axis number no board has: execute refuses it on entry and sends nothing, after clearing
// the code, which makes it the one way to clear ErrorStatus without bus traffic.
constexpr int32_t kNeverInstalled = 254;
// Reports of a wait and of an edge search that the cancel request ended.
constexpr std::string_view kWaitCanceled = "Wait canceled";
constexpr std::string_view kSearchCanceled = "Find Edge canceled";

const char* bus_name(Bus bus) {
    return bus == Bus::simulated ? "sim" : bus == Bus::absent ? "none" : "hw";
}

// Before the library loads: it reads its configuration from the environment then.
void configure(const BoardOptions& options) {
    if (options.bus) set_environment("TX390_BUS", bus_name(*options.bus));
    if (options.scenario) set_environment("TX390_SIM", *options.scenario);
    if (options.trace) set_environment("TX390_TRACE", *options.trace);
}

std::shared_ptr<Driver> load_configured(Generation generation, const BoardOptions& options) {
    configure(options);
    return Driver::load(generation, options.library_directory);
}

// axdrv_report_is_error's test on a report whose length is known: most reports have none of the
// failure reports' lengths, which one bit tells.
struct FailureReports {
    std::vector<std::string_view> reports;
    std::uint64_t lengths = 0;  // bit n: one is n long (bit 63: 63 or longer)
};

std::uint64_t length_bit(std::size_t length) {
    return std::uint64_t{1} << std::min<std::size_t>(length, 63);
}

FailureReports make_failure_reports() {
    FailureReports f;
    for (std::size_t i = 0; axdrv_failure_report(i) != nullptr; ++i) {
        f.reports.emplace_back(axdrv_failure_report(i));
        f.lengths |= length_bit(f.reports.back().size());
    }
    return f;
}

// Made as the library loads, so that the test on every report needs no guard.
const FailureReports kFailureReports = make_failure_reports();

bool is_listed_failure(std::string_view report) {
    return std::find(kFailureReports.reports.begin(), kFailureReports.reports.end(), report) !=
           kFailureReports.reports.end();
}

// Inline: it follows every text command, and most reports are told by their length alone.
inline bool is_failure_report(std::string_view report) {
    if (report.starts_with("ERROR")) return true;
    if ((kFailureReports.lengths & length_bit(report.size())) == 0) return false;
    return is_listed_failure(report);
}

void clear_code(const Driver& driver) {
    char report[kReportSize];
    driver.exports().execute(kNeverInstalled, CommandEntry{0, 0, {}}, 0, report);
}

// A line given as a pointer, which must be one.
const char* terminated(const char* line) {
    if (line == nullptr)
        throw std::invalid_argument("tx390::Board: a command line that is a null pointer");
    return line;
}

bool has_limits(const Limits& limits) {
    return limits.timeout || limits.stop.stop_possible();
}

// What translate left of a line: its report and its code.
struct Sent {
    char report[kReportSize];
    int error_status;
};

[[gnu::always_inline]] inline void send(const Driver& driver, const char* line, Sent& sent) {
    // translate always writes a terminated report; the end is kept for safety.
    sent.report[0] = '\0';
    driver.exports().translate(line, sent.report);
    sent.report[kReportSize - 1] = '\0';
    sent.error_status = driver.error_status().value_or(0);
    // The code is the reply's now; left in ErrorStatus it would be blamed on the next call.
    if (sent.error_status != 0) clear_code(driver);
}

Reply reply_of(std::string line, const Sent& sent) {
    Reply reply;
    reply.line = std::move(line);
    reply.report = sent.report;
    reply.error_status = sent.error_status;
    return reply;
}

// A wait or edge search that was canceled, told so; a canceled wait's axes stopped.
Reply settled(const Board& board, Reply reply, WaitResult ended) {
    const bool canceled = reply.report == kWaitCanceled || reply.report == kSearchCanceled;
    if (canceled) reply.ended = ended;
    // The edge search stops its axis itself; a wait would leave the axes moving.
    if (reply.report == kWaitCanceled) {
        const Reply stopped = board.translate(stop_command_after_wait(reply.line));
        reply.stop_line = stopped.line;
        reply.stop_failure = stopped.failure();
    }
    return reply;
}

}  // namespace

std::optional<Bus> bus_named(std::string_view name) noexcept {
    for (const Bus bus : {Bus::hardware, Bus::simulated, Bus::absent})
        if (name == bus_name(bus)) return bus;
    return std::nullopt;
}

bool Reply::failed() const {
    return !refused.empty() || is_failure_report(report) || error_status != 0;
}

std::string Reply::failure() const {
    const bool error_report = is_failure_report(report);
    if (error_report && error_status != 0)
        return report + "; " + describe_error_status(error_status);
    if (error_report) return report;
    if (error_status != 0) return describe_error_status(error_status);
    return "";
}

Board::Board(Generation generation, const BoardOptions& options)
    : Board(load_configured(generation, options), options.base) {}

Board::Board(std::shared_ptr<Driver> driver, std::optional<int> base)
    : driver_(std::move(driver)), base_(base.value_or(kLoadBase)) {
    if (!driver_) throw std::invalid_argument("tx390::Board: no driver");
    simulated_ = environment("TX390_BUS") == "sim";
    // Read first: it still holds what the library's load-time step met.
    load_error_ = driver_->error_status();
    if (base) driver_->exports().set_base_address(*base);
    if (load_error_.value_or(0) != 0) clear_error_status();
}

void Board::clear_error_status() const {
    clear_code(*driver_);
}

void Board::fail(int code, const std::string& call) const {
    clear_error_status();
    throw Error(code, call);
}

void Board::fail(int code, const char* call, int axis) const {
    fail(code, std::string(call) + "(" + std::to_string(axis) + ")");
}

bool Board::answers() const {
    const Exports& x = driver_->exports();
    if (facts_of(*driver_).board_test_restores_gain) return (x.board_installed() & 0xFF) != 0;
    const int saved = x.get_qmc(80);  // the "GP:" read of the gain the test overwrites
    const bool answers = (x.board_installed() & 0xFF) != 0;
    if (answers) x.set_qmc(37, saved);
    return answers;
}

int Board::status_byte() const {
    return driver_->exports().board_status() & 0xFF;
}

int Board::chip_axis_count() const {
    // The "VE:" row's word: bits 11 to 13 hold the count minus one.
    const int version = driver_->exports().get_qmc(108);
    return ((version & 0x3800) >> 11) + 1;
}

int Board::driven_axes() const {
    const int count = chip_axis_count();
    return count > 4 ? 4 : count;
}

Axis Board::axis(int number) const {
    if (number < 1 || number > 4)
        throw std::out_of_range("tx390: axis " + std::to_string(number) + " (axes are 1 to 4)");
    return Axis(*this, number);
}

Reply Board::translate(std::string_view line) const {
    std::string text(line);
    Sent sent;
    send(*driver_, text.c_str(), sent);
    return reply_of(std::move(text), sent);
}

Reply Board::run(std::string_view line, const Limits& limits, bool raw) const {
    if (!raw) {
        std::string why = why_not_as_typed(line);
        if (!why.empty()) {
            Reply refused;
            refused.line = std::string(line);
            refused.refused = std::move(why);
            return refused;
        }
    }
    // Most lines have no limits: no watchdog, whose making costs as much as the call.
    std::optional<Watchdog> watchdog;
    if (has_limits(limits)) watchdog.emplace(*driver_, limits);
    Reply reply = translate(line);
    return settled(*this, std::move(reply), watchdog ? watchdog->stop() : WaitResult::done);
}

std::string Board::checked(Reply&& reply) const {
    if (!reply.refused.empty()) throw LineRefused(reply.line, reply.refused);
    if (is_failure_report(reply.report)) {
        throw CommandFailed(reply.line, reply.report, reply.error_status,
                            reply.line + ": " + reply.failure());
    }
    if (reply.error_status != 0) throw Error(reply.error_status, reply.line);
    return std::move(reply.report);
}

// Inlined into each of its callers, with what is rare out of line: the frame and the calls around
// a text command are a part of its cost.
[[gnu::always_inline]] inline std::string Board::run_checked(const char* line, const Limits& limits,
                                                             bool raw) const {
    if (has_limits(limits) || (!raw && !why_not_as_typed(line).empty())) [[unlikely]]
        return run_and_check(line, limits, raw);
    return send_checked(line);
}

// Most lines succeed: the report is all they give, and a Reply would cost a third of what the
// line itself does. One string, built where the caller wants it.
[[gnu::always_inline]] inline std::string Board::send_checked(const char* line) const {
    Sent sent;
    send(*driver_, line, sent);
    std::string report(sent.report);
    if (sent.error_status != 0 || is_failure_report(report)) [[unlikely]]
        throw_failure(line, std::move(report), sent.error_status);
    return report;
}

[[gnu::noinline]] std::string Board::run_and_check(const char* line, const Limits& limits,
                                                   bool raw) const {
    return checked(run(line, limits, raw));
}

// A failure is settled as run() settles it.
[[gnu::noinline, gnu::cold]] void Board::throw_failure(const char* line, std::string report,
                                                       int error_status) const {
    Reply reply;
    reply.line = line;
    reply.report = std::move(report);
    reply.error_status = error_status;
    checked(settled(*this, std::move(reply), WaitResult::done));
    throw std::logic_error("tx390::Board: a failed command was taken for a success");
}

// A view need not end in a NUL, which translate needs: those lines are copied.
std::string Board::command(std::string_view line, const Limits& limits) const {
    return run_checked(std::string(line).c_str(), limits, false);
}

std::string Board::command(const char* line, const Limits& limits) const {
    return run_checked(terminated(line), limits, false);
}

std::string Board::command(const std::string& line, const Limits& limits) const {
    return run_checked(line.c_str(), limits, false);
}

std::string Board::command_raw(std::string_view line, const Limits& limits) const {
    return run_checked(std::string(line).c_str(), limits, true);
}

std::string Board::command_raw(const char* line, const Limits& limits) const {
    return run_checked(terminated(line), limits, true);
}

std::string Board::command_raw(const std::string& line, const Limits& limits) const {
    return run_checked(line.c_str(), limits, true);
}

void Board::vector(const VectorMove& m, bool absolute) const {
    const Exports& x = driver_->exports();
    const char* name = absolute ? "VectorA" : "VectorR";
    const std::string whose = std::string(name) + ": axdrv_" + driver_->letter() + "'s vector move";
    switch (facts_of(*driver_).vector_form) {
        case VectorForm::with_acceleration:
            if (!m.acceleration) throw std::invalid_argument(whose + " takes an acceleration");
            (absolute ? x.vector_c : x.vector_r_c)(m.axis1, m.axis2, m.value1, m.value2, m.velocity,
                                                   *m.acceleration);
            break;
        case VectorForm::velocity_only:
            if (m.acceleration) throw std::invalid_argument(whose + " takes no acceleration");
            (absolute ? x.vector_b : x.vector_r_b)(m.axis1, m.axis2, m.value1, m.value2,
                                                   m.velocity);
            break;
        case VectorForm::axes_12_velocity_first:
            if (m.acceleration || m.axis1 != 1 || m.axis2 != 2)
                throw std::invalid_argument(whose + " runs axes 1 and 2 and takes no acceleration");
            (absolute ? x.vector_a : x.vector_r_a)(m.velocity, m.value1, m.value2);
            break;
    }
    check(name);
}

void Board::vector_to(const VectorMove& move) const {
    vector(move, true);
}

void Board::vector_by(const VectorMove& move) const {
    vector(move, false);
}

}  // namespace tx390
