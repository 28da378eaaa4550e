#include "devices.h"

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stop_token>
#include <thread>

#include "options.h"
#include "tx390/axdrv_version.h"
#include "tx390/errors.hpp"
#include "tx390/profile.hpp"

namespace tx390tango {
namespace {

Station* g_station = nullptr;

Tango::DevState tango_state(AxisState state) {
    switch (state) {
        case AxisState::moving:
            return Tango::MOVING;
        case AxisState::alarm:
            return Tango::ALARM;
        case AxisState::fault:
            return Tango::FAULT;
        case AxisState::on:
            break;
    }
    return Tango::ON;
}

// A device property from the database; unset without one or when it is not set.
template <typename T>
std::optional<T> database_property(const std::string& device, const char* name) {
    if (!Tango::Util::_UseDb || Tango::Util::_FileDb) return std::nullopt;
    Tango::DbData data{Tango::DbDatum(name)};
    Tango::Util::instance()->get_database()->get_device_property(device, data);
    if (data[0].is_empty()) return std::nullopt;
    T value{};
    data[0] >> value;
    return value;
}

// ---- axis devices -----------------------------------------------------------------------

class AxisDevice;
const std::vector<AttributeRow<AxisDevice>>& axis_attributes();

// The attributes in the profile's unit, with what follows it.
constexpr std::pair<const char*, const char*> kUnitAttributes[] = {
    {"Position", ""},      {"Target", ""},     {"PositionError", ""},    {"SoftLimitLow", ""},
    {"SoftLimitHigh", ""}, {"Velocity", "/s"}, {"Acceleration", "/s^2"},
};

// Reads the axes on a thread of its own and pushes change events of Position, State and
// Moving, which a client can then subscribe to without a database.
class EventThread {
  public:
    void add(AxisDevice* device) {
        std::lock_guard lock(mutex_);
        devices_.push_back(device);
    }
    // After the loop through the devices, so that none is read once it is gone.
    void remove(AxisDevice* device) {
        std::lock_guard lock(mutex_);
        std::erase(devices_, device);
    }
    // Once the server is set up: a push needs Tango's event publisher.
    void start(std::chrono::milliseconds period) {
        period_ = period;
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token s) { run(s); });
    }
    void stop() {
        thread_.request_stop();
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::vector<AxisDevice*> devices_;
    std::chrono::milliseconds period_{0};
    std::jthread thread_;
};

EventThread g_events;

class AxisDevice : public Tango::Device_5Impl {
  public:
    AxisDevice(Tango::DeviceClass* cls, const std::string& name, Motor& motor, size_t attributes)
        : Tango::Device_5Impl(cls, name.c_str(), "a TX-390 axis"),
          motor_(motor),
          slots_(attributes) {
        init_device();
        g_events.add(this);
    }
    ~AxisDevice() override {
        g_events.remove(this);
        delete_device();
    }

    void init_device() override {
        set_change_event("Position", true, false);
        set_change_event("State", true, false);
        set_change_event("Moving", true, false);
        set_units();
        start_set_points(*this, *dev_attr, axis_attributes());
        current();
    }

    Tango::DevState dev_state() override {
        current();
        return get_state();
    }

    Tango::ConstDevString dev_status() override {
        status_ = current().status;
        return status_.c_str();
    }

    Slot& slot(size_t index) { return slots_[index]; }
    Motor& motor() { return motor_; }

    // The axis read now, in a client's call (Tango holds the device's lock).
    const AxisReading& current() {
        take(motor_.read());
        return reading_;
    }

    // From the event thread: the axis read now, under the device's lock, which Tango holds
    // while a client's call reads or writes the attributes, so that no older reading follows
    // a newer one.
#pragma GCC diagnostic push
    // The monitor's constructor leaves a member unset for a serialisation model it never has.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    void poll() {
        Tango::AutoTangoMonitor guard(this);
        if (listened_to()) take(motor_.read());
    }
#pragma GCC diagnostic pop

  private:
    // The profile's unit in the attributes' configuration, where GUIs show it. Kept in the
    // database (Tango writes a device's own there, and fails without one, where the class's
    // defaults tell it: common_unit()).
    void set_units() {
        if (!Tango::Util::_UseDb || Tango::Util::_FileDb) return;
        const std::string& unit = motor_.profile().unit;
        for (const auto& [name, suffix] : kUnitAttributes) {
            Tango::Attribute& attribute = dev_attr->get_attr_by_name(name);
            Tango::MultiAttrProp<Tango::DevDouble> properties;
            attribute.get_properties(properties);
            properties.unit = unit + suffix;
            attribute.set_properties(properties);
        }
    }

    // A reading becomes the device's state, and what changed since the last events is pushed.
    // Every reading goes through here, a client's too: a subscriber's first value is read, and
    // a change that came and went between two polls (a short move's rest) must still be
    // followed by its events.
    void take(const AxisReading& reading) {
        reading_ = reading;
        // Tango takes the State event's value from the device's state, not from the push.
        const Tango::DevState state = tango_state(reading.state);
        set_state(state);
        set_status(reading.status);
        if (!pushed_ || state != event_state_) {
            event_state_ = state;
            push_change_event("State", &event_state_);
        }
        if (reading.position && (!pushed_ || *reading.position != event_position_)) {
            event_position_ = *reading.position;
            push_change_event("Position", &event_position_);
        }
        if (!pushed_ || reading.moving != static_cast<bool>(event_moving_)) {
            event_moving_ = reading.moving;
            push_change_event("Moving", &event_moving_);
        }
        pushed_ = true;
    }

    // Whether a client has subscribed to a change event of the axis: with none, the event
    // thread leaves the board alone (a read's bus traffic is then the read's only).
    bool listened_to() {
        Tango::MultiAttribute* attributes = get_device_attr();
        for (const char* name : {"Position", "State", "Moving"})
            if (attributes->get_attr_by_name(name).change_event_subscribed()) return true;
        return false;
    }

    Motor& motor_;
    std::vector<Slot> slots_;
    AxisReading reading_;
    std::string status_;
    bool pushed_ = false;
    Tango::DevState event_state_ = Tango::UNKNOWN;
    Tango::DevDouble event_position_ = 0;
    Tango::DevBoolean event_moving_ = false;
};

void EventThread::run(std::stop_token stop) {
    auto next = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(mutex_);
            for (AxisDevice* device : devices_) {
                if (stop.stop_requested()) return;
                try {
                    device->poll();
                } catch (const Tango::DevFailed&) {
                    // A device busy past the monitor's timeout: its events come next time.
                } catch (const std::exception&) {
                    // Nor does anything else end the events of every axis.
                }
            }
        }
        next += period_;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        std::mutex sleep;
        std::unique_lock lock(sleep);
        std::condition_variable_any().wait_until(lock, stop, next, [] { return false; });
    }
}

using AxisAttribute = AttributeRow<AxisDevice>;

// A double attribute of the motor, read-only or written through `write`.
AxisAttribute number(const char* name, double (Motor::*read)() const,
                     void (Motor::*write)(double) const = nullptr) {
    AxisAttribute a{
        name, Tango::DEV_DOUBLE, [read](AxisDevice& d) { return Value((d.motor().*read)()); }, {}};
    if (write)
        a.write = [write](AxisDevice& d, const Value& v) {
            (d.motor().*write)(std::get<Tango::DevDouble>(v));
        };
    return a;
}

AxisAttribute flag(const char* name, bool (Motor::*read)() const) {
    return {name,
            Tango::DEV_BOOLEAN,
            [read](AxisDevice& d) {
                return Value(static_cast<Tango::DevBoolean>((d.motor().*read)()));
            },
            {}};
}

AxisAttribute gain(const char* name, Gain which) {
    return {name, Tango::DEV_LONG,
            [which](AxisDevice& d) {
                return Value(static_cast<Tango::DevLong>(d.motor().gain(which)));
            },
            [which](AxisDevice& d, const Value& v) {
                d.motor().set_gain(which, std::get<Tango::DevLong>(v));
            }};
}

template <typename F>
AxisAttribute from_profile(const char* name, long type, F field) {
    return {name, type, [field](AxisDevice& d) { return Value(field(d.motor().profile())); }, {}};
}

const std::vector<AxisAttribute>& axis_attributes() {
    using P = const tx390::AxisProfile&;
    static const std::vector<AxisAttribute> attributes = {
        {"Position", Tango::DEV_DOUBLE, [](AxisDevice& d) { return Value(d.motor().position()); },
         [](AxisDevice& d, const Value& v) { d.motor().move_to(std::get<Tango::DevDouble>(v)); }},
        number("Velocity", &Motor::velocity, &Motor::set_velocity),
        number("Acceleration", &Motor::acceleration, &Motor::set_acceleration),
        number("PositionError", &Motor::position_error),
        number("Target", &Motor::target),
        // Through the device's reading, so that a subscriber's first value and the events agree.
        {"Moving",
         Tango::DEV_BOOLEAN,
         [](AxisDevice& d) { return Value(Tango::DevBoolean(d.current().moving)); },
         {}},
        flag("PositiveLimit", &Motor::positive_limit),
        flag("NegativeLimit", &Motor::negative_limit),
        flag("ReferenceSwitch", &Motor::reference),
        from_profile("SoftLimitLow", Tango::DEV_DOUBLE, [](P p) { return p.limits.min; }),
        from_profile("SoftLimitHigh", Tango::DEV_DOUBLE, [](P p) { return p.limits.max; }),
        from_profile("Unit", Tango::DEV_STRING, [](P p) { return p.unit; }),
        from_profile("CountsPerUnit", Tango::DEV_DOUBLE, [](P p) { return p.counts_per_unit; }),
        from_profile("AxisName", Tango::DEV_STRING, [](P p) { return p.name; }),
        from_profile("AxisNumber", Tango::DEV_LONG, [](P p) { return Tango::DevLong(p.number); }),
        gain("ProportionalGain", Gain::proportional),
        gain("IntegralGain", Gain::integral),
        gain("DerivativeGain", Gain::derivative),
    };
    return attributes;
}

using AxisCommand = CommandRow<AxisDevice>;

AxisCommand plain(const char* name, void (Motor::*run)()) {
    return {name, Tango::DEV_VOID, Tango::DEV_VOID, [run](AxisDevice& d, const Value&) {
                (d.motor().*run)();
                return std::string();
            }};
}

AxisCommand with_number(const char* name, void (Motor::*run)(double)) {
    return {name, Tango::DEV_DOUBLE, Tango::DEV_VOID, [run](AxisDevice& d, const Value& v) {
                (d.motor().*run)(std::get<Tango::DevDouble>(v));
                return std::string();
            }};
}

const std::vector<AxisCommand>& axis_commands() {
    static const std::vector<AxisCommand> commands = {
        plain("Stop", &Motor::stop),
        plain("Abort", &Motor::abort),
        plain("Home", &Motor::home),
        with_number("MoveRelative", &Motor::move_by),
        with_number("SetPosition", &Motor::set_position),
    };
    return commands;
}

// The axis a device drives: its property Axis in a database, else its name's last member.
int axis_of(const std::string& device) {
    if (std::optional<Tango::DevLong> axis = database_property<Tango::DevLong>(device, "Axis"))
        return static_cast<int>(*axis);
    const size_t slash = device.rfind('/');
    const std::string member = device.substr(slash + 1);
    char* end = nullptr;
    const long axis = std::strtol(member.c_str(), &end, 10);
    return member.empty() || *end != '\0' ? 0 : static_cast<int>(axis);
}

// The unit every served axis has, which the class's attributes then carry by default; unset
// when they differ.
std::optional<std::string> common_unit() {
    std::optional<std::string> unit;
    for (const auto& motor : g_station->motors()) {
        if (unit && *unit != motor->profile().unit) return std::nullopt;
        unit = motor->profile().unit;
    }
    return unit;
}

class AxisClass : public ServerClass {
  public:
    explicit AxisClass(std::string& name) : ServerClass(name) {
        // Shutdown stops every axis and cancels every wait before Tango ends the server,
        // which waits for a running call.
        register_signal(SIGTERM);
        register_signal(SIGINT);
    }
    void attribute_factory(std::vector<Tango::Attr*>& list) override {
        const size_t first = list.size();
        add_attributes(axis_attributes(), list);
        if (const std::optional<std::string> unit = common_unit()) {
            for (size_t i = first; i < list.size(); ++i)
                for (const auto& [name, suffix] : kUnitAttributes)
                    if (list[i]->get_name() == name) {
                        Tango::UserDefaultAttrProp properties;
                        properties.set_unit((*unit + suffix).c_str());
                        list[i]->set_default_properties(properties);
                    }
        }
    }
    void command_factory() override { add_commands(axis_commands(), command_list); }
    void device_factory(const Tango::DevVarStringArray* names) override {
        for (CORBA::ULong i = 0; i < names->length(); ++i) {
            const std::string name = (*names)[i].in();
            const int axis = axis_of(name);
            Motor* motor = g_station->motor(axis);
            if (motor == nullptr)
                Tango::Except::throw_exception(
                    "TX390_NoSuchAxis",
                    "device " + name + ": axis " + std::to_string(axis) +
                        " is not served (the profile's axes, or the board's driven axes)",
                    "AxisClass::device_factory");
            publish(new AxisDevice(this, name, *motor, axis_attributes().size()));
        }
    }
    void signal_handler(long) override {
        g_station->shut_down();
        g_events.stop();
    }
};

// ---- the board device ----------------------------------------------------------------------

class BoardDevice : public Tango::Device_5Impl {
  public:
    BoardDevice(Tango::DeviceClass* cls, const std::string& name, size_t attributes)
        : Tango::Device_5Impl(cls, name.c_str(), "a TX-390 board"), slots_(attributes) {
        if (database_property<bool>(name, "AllowCommand").value_or(false))
            g_station->allow_command();
        init_device();
    }
    void init_device() override { dev_state(); }

    Tango::DevState dev_state() override {
        reading_ = g_station->read();
        set_state(reading_.answers ? Tango::ON : Tango::FAULT);
        set_status(reading_.status_text);
        return get_state();
    }
    Tango::ConstDevString dev_status() override {
        dev_state();
        status_ = reading_.status_text;
        return status_.c_str();
    }

    Slot& slot(size_t index) { return slots_[index]; }
    Station& station() { return *g_station; }

  private:
    std::vector<Slot> slots_;
    BoardReading reading_;
    std::string status_;
};

using BoardAttribute = AttributeRow<BoardDevice>;

template <typename F>
BoardAttribute of_board(const char* name, long type, F field) {
    return {name, type, [field](BoardDevice& d) { return Value(field(d.station())); }, {}};
}

const std::vector<BoardAttribute>& board_attributes() {
    using S = Station&;
    static const std::vector<BoardAttribute> attributes = {
        of_board("BoardStatus", Tango::DEV_LONG,
                 [](S s) { return Tango::DevLong(s.read().status_byte); }),
        of_board("BoardStatusText", Tango::DEV_STRING, [](S s) { return s.read().status_text; }),
        of_board("ErrorStatus", Tango::DEV_LONG,
                 [](S s) { return Tango::DevLong(s.read().error_status.value_or(0)); }),
        of_board("ErrorStatusText", Tango::DEV_STRING, [](S s) { return s.read().error_text; }),
        of_board("Generation", Tango::DEV_STRING,
                 [](S s) { return std::string(1, s.board().driver().letter()); }),
        of_board("Version", Tango::DEV_STRING, [](S) { return std::string(AXDRV_VERSION_STRING); }),
        of_board("Axes", Tango::DEV_LONG, [](S s) { return Tango::DevLong(s.motors().size()); }),
        of_board("CommandEnabled", Tango::DEV_BOOLEAN,
                 [](S s) { return Tango::DevBoolean(s.command_allowed()); }),
        of_board("WaitBound", Tango::DEV_LONG,
                 [](S s) { return Tango::DevLong(s.wait_bound().count()); }),
    };
    return attributes;
}

const std::vector<CommandRow<BoardDevice>>& board_commands() {
    static const std::vector<CommandRow<BoardDevice>> commands = {
        {"Command", Tango::DEV_STRING, Tango::DEV_STRING,
         [](BoardDevice& d, const Value& v) {
             return d.station().command(std::get<std::string>(v));
         }},
        {"StopAll", Tango::DEV_VOID, Tango::DEV_VOID,
         [](BoardDevice& d, const Value&) {
             d.station().stop_all();
             return std::string();
         }},
    };
    return commands;
}

class BoardClass : public ServerClass {
  public:
    explicit BoardClass(std::string& name) : ServerClass(name) {}
    void attribute_factory(std::vector<Tango::Attr*>& list) override {
        add_attributes(board_attributes(), list);
    }
    void command_factory() override { add_commands(board_commands(), command_list); }
    void device_factory(const Tango::DevVarStringArray* names) override {
        for (CORBA::ULong i = 0; i < names->length(); ++i)
            publish(new BoardDevice(this, (*names)[i].in(), board_attributes().size()));
    }
};

}  // namespace

void as_tango_errors(const char* origin, const std::function<void()>& call) {
    try {
        call();
    } catch (const Tango::DevFailed&) {
        throw;
    } catch (const tx390::LimitError& e) {
        Tango::Except::throw_exception("TX390_Refused", e.what(), origin);
    } catch (const tx390::Error& e) {
        Tango::Except::throw_exception("TX390_BoardError", e.what(), origin);
    } catch (const CommandDisabled& e) {
        Tango::Except::throw_exception("TX390_CommandDisabled", e.what(), origin);
    } catch (const std::exception& e) {
        Tango::Except::throw_exception("TX390_Failed", e.what(), origin);
    }
}

void serve(Station& station) {
    g_station = &station;
}

void start_events(std::chrono::milliseconds period) {
    if (period.count() > 0) g_events.start(period);
}

void stop_events() {
    g_events.stop();
}

Tango::DeviceClass* make_axis_class() {
    std::string name = kAxisClass;
    return new AxisClass(name);
}

Tango::DeviceClass* make_board_class() {
    std::string name = kBoardClass;
    return new BoardClass(name);
}

}  // namespace tx390tango
