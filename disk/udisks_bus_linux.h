// What the udisks2 clients share (disk/udisks_open.h, disk/udisks_drives.h):
// the system bus and its messages held by sd-bus (libsystemd), and the rule
// by which what a bus peer says is shown to a person.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>
#include <string_view>

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

inline constexpr const char* kUdisksService = "org.freedesktop.UDisks2";

// What a bus peer says, made safe to show: printable ASCII only (anything
// else becomes '?'), at most `longest` characters.
std::string SafeBusText(std::string_view text, std::size_t longest = 300);
