// What the two device classes share: attributes and commands made from tables of functions,
// the storage that Tango reads a value from, and the API's exceptions as Tango's.
// tango.h is heavy: only devices.cpp and server.cpp include this.
#pragma once

#include <tango.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tx390tango {

using Value = std::variant<Tango::DevDouble, Tango::DevBoolean, Tango::DevLong, std::string>;

// Where an attribute's value lives until Tango has sent it.
struct Slot {
    Tango::DevDouble d = 0;
    Tango::DevBoolean b = false;
    Tango::DevLong l = 0;
    std::string s;
    Tango::DevString sp = nullptr;
};

// Runs a device call with the API's exceptions thrown as Tango's DevFailed: reason
// TX390_Refused for what the profile's limits refuse (nothing was sent), TX390_BoardError for
// a code the board left, TX390_CommandDisabled for Command while it is not allowed,
// TX390_Failed for the rest.
void as_tango_errors(const char* origin, const std::function<void()>& call);

// One attribute of a device class whose devices are Owner (which has `Slot& slot(size_t)`).
template <typename Owner>
struct AttributeRow {
    const char* name;
    long type;  // Tango::DEV_DOUBLE, DEV_BOOLEAN, DEV_LONG, DEV_STRING
    std::function<Value(Owner&)> read;
    std::function<void(Owner&, const Value&)> write;  // empty: read-only
};

template <typename Owner>
class TableAttribute : public Tango::Attr {
  public:
    TableAttribute(const AttributeRow<Owner>& row, size_t index)
        : Tango::Attr(row.name, row.type, row.write ? Tango::READ_WRITE : Tango::READ),
          row_(row),
          index_(index) {}

    void read(Tango::DeviceImpl* device, Tango::Attribute& attribute) override {
        Owner& owner = *static_cast<Owner*>(device);
        Slot& slot = owner.slot(index_);
        as_tango_errors(row_.name, [&] {
            const Value value = row_.read(owner);
            std::visit([&](const auto& v) { store(slot, v); }, value);
        });
        switch (row_.type) {
            case Tango::DEV_DOUBLE:
                attribute.set_value(&slot.d);
                break;
            case Tango::DEV_BOOLEAN:
                attribute.set_value(&slot.b);
                break;
            case Tango::DEV_LONG:
                attribute.set_value(&slot.l);
                break;
            default:
                attribute.set_value(&slot.sp);
                break;
        }
    }

    void write(Tango::DeviceImpl* device, Tango::WAttribute& attribute) override {
        Owner& owner = *static_cast<Owner*>(device);
        Value value;
        switch (row_.type) {
            case Tango::DEV_DOUBLE: {
                Tango::DevDouble v;
                attribute.get_write_value(v);
                value = v;
                break;
            }
            case Tango::DEV_BOOLEAN: {
                Tango::DevBoolean v;
                attribute.get_write_value(v);
                value = v;
                break;
            }
            case Tango::DEV_LONG: {
                Tango::DevLong v;
                attribute.get_write_value(v);
                value = v;
                break;
            }
            default: {
                Tango::DevString v;
                attribute.get_write_value(v);
                value = std::string(v);
                break;
            }
        }
        as_tango_errors(row_.name, [&] { row_.write(owner, value); });
    }

  private:
    static void store(Slot& s, Tango::DevDouble v) { s.d = v; }
    static void store(Slot& s, Tango::DevBoolean v) { s.b = v; }
    static void store(Slot& s, Tango::DevLong v) { s.l = v; }
    static void store(Slot& s, const std::string& v) {
        s.s = v;
        s.sp = const_cast<char*>(s.s.c_str());
    }

    AttributeRow<Owner> row_;
    size_t index_;
};

// One command of a device class: no argument or a double in, nothing or a string out.
template <typename Owner>
struct CommandRow {
    const char* name;
    Tango::CmdArgType in;   // Tango::DEV_VOID, DEV_DOUBLE, DEV_STRING
    Tango::CmdArgType out;  // Tango::DEV_VOID, DEV_STRING
    std::function<std::string(Owner&, const Value&)> run;
};

template <typename Owner>
class TableCommand : public Tango::Command {
  public:
    explicit TableCommand(const CommandRow<Owner>& row)
        : Tango::Command(row.name, row.in, row.out), row_(row) {}

    CORBA::Any* execute(Tango::DeviceImpl* device, const CORBA::Any& in) override {
        Owner& owner = *static_cast<Owner*>(device);
        Value argument;
        if (row_.in == Tango::DEV_DOUBLE) {
            Tango::DevDouble v;
            extract(in, v);
            argument = v;
        } else if (row_.in == Tango::DEV_STRING) {
            const char* v = nullptr;
            extract(in, v);
            argument = std::string(v);
        }
        std::string result;
        as_tango_errors(row_.name, [&] { result = row_.run(owner, argument); });
        if (row_.out == Tango::DEV_STRING) return insert(result.c_str());
        return insert();
    }

  private:
    CommandRow<Owner> row_;
};

// The set points of the writable attributes start at what the board holds, so that a client
// (a Taurus form) does not show 0 as the last value written. One the board does not answer
// keeps Tango's.
template <typename Owner>
void start_set_points(Owner& owner, Tango::MultiAttribute& attributes,
                      const std::vector<AttributeRow<Owner>>& rows) {
    for (const AttributeRow<Owner>& row : rows) {
        if (!row.write || row.type == Tango::DEV_STRING || row.type == Tango::DEV_BOOLEAN) continue;
        try {
            const Value value = row.read(owner);
            Tango::WAttribute& attribute = attributes.get_w_attr_by_name(row.name);
            if (const auto* d = std::get_if<Tango::DevDouble>(&value))
                attribute.set_write_value(*d);
            else if (const auto* l = std::get_if<Tango::DevLong>(&value))
                attribute.set_write_value(*l);
        } catch (const std::exception&) {
        }
    }
}

template <typename Owner>
void add_attributes(const std::vector<AttributeRow<Owner>>& rows, std::vector<Tango::Attr*>& list) {
    for (size_t i = 0; i < rows.size(); ++i) list.push_back(new TableAttribute<Owner>(rows[i], i));
}

template <typename Owner>
void add_commands(const std::vector<CommandRow<Owner>>& rows, std::vector<Tango::Command*>& list) {
    for (const CommandRow<Owner>& row : rows) list.push_back(new TableCommand<Owner>(row));
}

// A device class of this server: it exports its devices as the server runs, through the
// database or, without one, by their names.
class ServerClass : public Tango::DeviceClass {
  protected:
    explicit ServerClass(std::string& name) : Tango::DeviceClass(name) {}
    void publish(Tango::DeviceImpl* device) {
        device_list.push_back(device);
        if (Tango::Util::_UseDb && !Tango::Util::_FileDb)
            export_device(device);
        else
            export_device(device, device->get_name().c_str());
    }
};

}  // namespace tx390tango
