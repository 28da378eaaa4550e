/*
 * Passes the station to serve() before Tango starts, then takes Tango through init, server_init,
 * the event reading and its blocking loop; a CORBA exception on that path is printed and becomes
 * exit status 1.
 */
#include "server.h"

#include <cstdio>

#include "devices.h"

// Tango asks the program for its device classes, in the order the -dlist lists follow.
void Tango::DServer::class_factory() {
    add_class(tx390tango::make_axis_class());
    add_class(tx390tango::make_board_class());
}

namespace tx390tango {

int run_server(const std::string& program, const std::vector<std::string>& arguments,
               Station& station, std::chrono::milliseconds event_period) {
    serve(station);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must neither change nor go away while
    // Tango may use argv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
        Tango::Util* tango = Tango::Util::init(static_cast<int>(args.size()), argv.data());
        tango->server_init(false);
        start_events(event_period);
        tango->server_run();
        stop_events();
        tango->server_cleanup();
    } catch (const CORBA::Exception& e) {
        Tango::Except::print_exception(e);
        return 1;
    }
    return 0;
}

}  // namespace tx390tango
