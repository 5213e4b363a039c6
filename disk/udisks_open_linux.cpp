// The udisks2 client: two method calls on the system bus through sd-bus
// (libsystemd), Manager.ResolveDevice to find the device's object and
// Block.OpenDevice to have it opened.

#include "disk/udisks_open.h"

#include "disk/udisks_bus_linux.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// udisks2's manager object, on which ResolveDevice is called.
constexpr const char* kManagerPath = "/org/freedesktop/UDisks2/Manager";
// A resolved object must lie under this prefix to be taken for a block device.
constexpr const char* kBlockPrefix = "/org/freedesktop/UDisks2/block_devices/";
// How long AwaitAnswer waits for bus traffic before asking the caller again whether the answer is
// still wanted.
constexpr std::uint64_t kPollMicroseconds = 100000;
// A person typing a password takes their time; the caller can always stop
// waiting sooner.
constexpr std::uint64_t kInteractiveTimeoutMicroseconds = 30ull * 60 * 1000000;
// 60 s bounds the wait when no person is asked.
constexpr std::uint64_t kQuietTimeoutMicroseconds = 60ull * 1000000;

// Owns the pending OpenDevice call; dropping it cancels the call, so TakeOpenAnswer can no longer
// run.
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

// fd stays -1 and the reason passes through SafeBusText, so each result built here carries a
// reason that can be shown.
UdisksOpening Ending(UdisksOpening::Outcome outcome, std::string_view reason)
{
    UdisksOpening opening;
    opening.outcome = outcome;
    opening.reason = SafeBusText(reason);
    return opening;
}

// Maps a D-Bus error name to an outcome; any name not listed, the empty one included, gives
// Failed.
UdisksOpening::Outcome OutcomeOfError(std::string_view name)
{
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        name == "org.freedesktop.DBus.Error.UnknownMethod" ||
        name == "org.freedesktop.DBus.Error.UnknownObject")
        return UdisksOpening::Outcome::Unavailable;
    if (name == "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed")
        return UdisksOpening::Outcome::Dismissed;
    if (name == "org.freedesktop.UDisks2.Error.NotAuthorized" ||
        name == "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain")
        return UdisksOpening::Outcome::Refused;
    return UdisksOpening::Outcome::Failed;
}

UdisksOpening EndingOfError(const sd_bus_error* error)
{
    const char* name = error != nullptr && error->name != nullptr ? error->name : "";
    // The message falls back to the error's name, so an error without text still gives a reason.
    const char* message = error != nullptr && error->message != nullptr ? error->message : name;
    return Ending(OutcomeOfError(name), message);
}

// The object udisks2 keeps for the device node, or an empty string with
// `failure` set.
std::string BlockObjectOf(sd_bus* bus, const std::string& devicePath, UdisksOpening& failure)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* rawReply = nullptr;
    // ResolveDevice gets a device spec holding only "path" and an empty options dictionary, and
    // answers with an array of object paths.
    const int called = sd_bus_call_method(bus, kUdisksService, kManagerPath, "org.freedesktop.UDisks2.Manager",
                                          "ResolveDevice", &error, &rawReply, "a{sv}a{sv}", 1, "path",
                                          "s", devicePath.c_str(), 0);
    Message reply(rawReply);
    if (called < 0) {
        failure = EndingOfError(&error);
        sd_bus_error_free(&error);
        return {};
    }
    const char* object = nullptr;
    // Only the first path is read; an empty array makes the read return 0, so a node udisks2 does
    // not know ends as Unavailable.
    if (sd_bus_message_enter_container(reply.get(), 'a', "o") < 0 ||
        sd_bus_message_read(reply.get(), "o", &object) <= 0 || object == nullptr ||
        std::strncmp(object, kBlockPrefix, std::strlen(kBlockPrefix)) != 0) {
        failure = Ending(UdisksOpening::Outcome::Unavailable, "udisks2 does not know " + devicePath);
        return {};
    }
    return object;
}

// Owned on OpenThroughUdisks's stack and filled by TakeOpenAnswer through userdata; `answered`
// ends AwaitAnswer's loop.
struct PendingOpen {
    bool answered = false;
    UdisksOpening result;
};

int TakeOpenAnswer(sd_bus_message* answer, void* userdata, sd_bus_error*)
{
    auto& pending = *static_cast<PendingOpen*>(userdata);
    pending.answered = true;
    // Error replies go through OutcomeOfError, so a dismissed password prompt becomes Dismissed
    // and a denial becomes Refused.
    if (sd_bus_message_is_method_error(answer, nullptr)) {
        pending.result = EndingOfError(sd_bus_message_get_error(answer));
        return 0;
    }
    int handed = -1;
    if (sd_bus_message_read(answer, "h", &handed) <= 0 || handed < 0) {
        pending.result = Ending(UdisksOpening::Outcome::Failed, "udisks2 answered without a descriptor");
        return 0;
    }
    // The message owns the descriptor it carries: keep a copy of our own.
    pending.result.fd = fcntl(handed, F_DUPFD_CLOEXEC, 3);
    pending.result.outcome = pending.result.fd >= 0 ? UdisksOpening::Outcome::Opened
                                                    : UdisksOpening::Outcome::Failed;
    if (pending.result.fd < 0)
        pending.result.reason = SafeBusText(std::strerror(errno));
    return 0;
}

Message OpenDeviceCall(sd_bus* bus, const std::string& object, UdisksAccess access, int extraFlags,
                       bool interactive)
{
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus, &raw, kUdisksService, object.c_str(),
                                       "org.freedesktop.UDisks2.Block", "OpenDevice") < 0)
        return nullptr;
    Message call(raw);
    const char* mode = access == UdisksAccess::ReadWrite ? "rw" : "r";
    // Both the no-user-interaction option and the message's interactive flag follow `interactive`;
    // "flags" passes extraFlags on to udisks2's open.
    if (sd_bus_message_append(call.get(), "sa{sv}", mode, 2, "flags", "i", extraFlags,
                              "auth.no_user_interaction", "b", interactive ? 0 : 1) < 0 ||
        sd_bus_message_set_allow_interactive_authorization(call.get(), interactive ? 1 : 0) < 0)
        return nullptr;
    return call;
}

// Waits for the answer, dropping the request when the caller stops wanting it.
void AwaitAnswer(sd_bus* bus, PendingOpen& pending, const std::function<bool()>& stillWanted)
{
    while (!pending.answered) {
        // A positive return means a message was handled and more may be queued, so the loop runs
        // again before waiting.
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) {
            pending.result = Ending(UdisksOpening::Outcome::Failed, std::strerror(-processed));
            return;
        }
        if (processed > 0)
            continue;
        // Checked only when the bus is idle; returning here leaves `answered` false, and
        // OpenThroughUdisks then drops the slot, which cancels the call.
        if (stillWanted && !stillWanted()) {
            pending.result = Ending(UdisksOpening::Outcome::Cancelled, "cancelled");
            return;
        }
        sd_bus_wait(bus, kPollMicroseconds);
    }
}

// udisks2's descriptor must be the device itself, open as asked.
bool IsTheDevice(int fd, const std::string& devicePath, UdisksAccess access)
{
    struct stat handed {};
    struct stat named {};
    if (fstat(fd, &handed) != 0 || stat(devicePath.c_str(), &named) != 0)
        return false;
    const int mode = fcntl(fd, F_GETFL);
    const int wanted = access == UdisksAccess::ReadWrite ? O_RDWR : O_RDONLY;
    // Only the access bits are compared, so extra flags such as O_DIRECT do not fail the check,
    // while a read-only descriptor for a ReadWrite request does.
    return S_ISBLK(handed.st_mode) && S_ISBLK(named.st_mode) && handed.st_rdev == named.st_rdev &&
           mode >= 0 && (mode & O_ACCMODE) == wanted;
}
}  // namespace

UdisksOpening OpenThroughUdisks(const std::string& devicePath, UdisksAccess access, int extraFlags,
                                const UdisksWait& wait)
{
    sd_bus* rawBus = nullptr;
    const int opened = sd_bus_open_system(&rawBus);
    Bus bus(rawBus);
    if (opened < 0)
        return Ending(UdisksOpening::Outcome::Unavailable, std::strerror(-opened));
    UdisksOpening failure;
    const std::string object = BlockObjectOf(bus.get(), devicePath, failure);
    if (object.empty())
        return failure;
    const bool interactive = wait.interactive;
    Message call = OpenDeviceCall(bus.get(), object, access, extraFlags, interactive);
    if (!call)
        return Ending(UdisksOpening::Outcome::Failed, "the request to udisks2 could not be made");
    PendingOpen pending;
    sd_bus_slot* rawSlot = nullptr;
    // The answer is awaited for up to 30 minutes when a person may be asked, and for 60 s
    // otherwise.
    const int sent = sd_bus_call_async(bus.get(), &rawSlot, call.get(), TakeOpenAnswer, &pending,
                                       interactive ? kInteractiveTimeoutMicroseconds
                                                   : kQuietTimeoutMicroseconds);
    // Declared after `pending`, so it is destroyed first and the call is cancelled before
    // `pending` goes away.
    Slot slot(rawSlot);
    if (sent < 0)
        return Ending(UdisksOpening::Outcome::Failed, std::strerror(-sent));
    // Called only once the request is sent, so the caller can show that a password may be asked
    // while polkit's agent asks it.
    if (wait.asking)
        wait.asking();
    AwaitAnswer(bus.get(), pending, wait.stillWanted);
    if (pending.result.outcome != UdisksOpening::Outcome::Opened)
        return pending.result;
    // On a mismatch the handed-over descriptor is closed, since the result returned carries fd -1.
    if (!IsTheDevice(pending.result.fd, devicePath, access)) {
        close(pending.result.fd);
        return Ending(UdisksOpening::Outcome::Failed,
                      "udisks2 handed over something that is not " + devicePath);
    }
    return pending.result;
}
