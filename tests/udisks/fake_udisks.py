#!/usr/bin/python3
# A stand-in for udisks2 on a private system bus that knows floppy drives,
# which a test machine has none of: its object manager answers as udisks2's
# does, with the drives and block devices a person would have, a disk's
# partition, a disk that takes no floppies, and what a hostile peer would
# send (control characters, a name of ten thousand letters, device paths
# outside /dev, a property of the wrong type).
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = '/org/freedesktop/UDisks2'
BLOCK = 'org.freedesktop.UDisks2.Block'
DRIVE = 'org.freedesktop.UDisks2.Drive'
PARTITION = 'org.freedesktop.UDisks2.Partition'


def device(path):
    return dbus.Array([dbus.Byte(b) for b in path.encode() + b'\0'], signature='y')


def drive(vendor, model, media):
    return {DRIVE: {'Vendor': vendor, 'Model': model,
                    'MediaCompatibility': dbus.Array(media, signature='s'),
                    'Removable': True}}


def block(node, drive_object, size, extra=None):
    interfaces = {BLOCK: {'Device': device(node), 'Drive': dbus.ObjectPath(drive_object),
                          'Size': dbus.UInt64(size), 'IdLabel': 'DISK'}}
    interfaces.update(extra or {})
    return interfaces


OBJECTS = {
    ROOT + '/drives/TEAC': drive('TEAC', 'FD-05PUB', ['floppy']),
    ROOT + '/block_devices/sdb': block('/dev/sdb', ROOT + '/drives/TEAC', 1474560),
    ROOT + '/block_devices/sdb1': block('/dev/sdb1', ROOT + '/drives/TEAC', 1474048,
                                        {PARTITION: {'Number': dbus.UInt32(1)}}),
    ROOT + '/drives/fd0': drive('', '', ['floppy']),
    ROOT + '/block_devices/fd0': block('/dev/fd0', ROOT + '/drives/fd0', 0),
    ROOT + '/drives/evil': drive('\x1b[31mEVIL\x07' + 'A' * 10000, 'two\nlines', ['floppy']),
    ROOT + '/block_devices/sdc': block('/dev/sdc', ROOT + '/drives/evil', 12345),
    ROOT + '/block_devices/escape': block('/dev/../etc/passwd', ROOT + '/drives/evil', 1474560),
    ROOT + '/block_devices/outside': block('/tmp/disk', ROOT + '/drives/evil', 1474560),
    ROOT + '/block_devices/odd': {BLOCK: {'Device': 'a string, not bytes',
                                          'Drive': dbus.ObjectPath(ROOT + '/drives/TEAC'),
                                          'Size': 'large'}},
    ROOT + '/drives/zip': drive('IOMEGA', 'ZIP 100', ['floppy_zip']),
    ROOT + '/block_devices/sdd': block('/dev/sdd', ROOT + '/drives/zip', 100663296),
    ROOT + '/drives/stick': drive('Kingston', 'DataTraveler', ['thumb']),
    ROOT + '/block_devices/sde': block('/dev/sde', ROOT + '/drives/stick', 1474560),
}


class ObjectManager(dbus.service.Object):
    @dbus.service.method('org.freedesktop.DBus.ObjectManager', in_signature='',
                         out_signature='a{oa{sa{sv}}}')
    def GetManagedObjects(self):
        return OBJECTS


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    name = dbus.service.BusName('org.freedesktop.UDisks2', bus)
    ObjectManager(bus, ROOT)
    print('ready', flush=True)
    GLib.MainLoop().run()
    del name


if __name__ == '__main__':
    sys.exit(main())
