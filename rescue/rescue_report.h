// What a rescue tells the person at its end: how much was rescued, which
// sectors are unreadable and where they are, and which files, directories
// and file system structures they hit.
#pragma once

#include "disk/disk_format.h"
#include "rescue/rescue_map.h"
#include "rescue/sector_notes.h"

#include <cstdint>
#include <string>
#include <vector>

// One flag per sector of the map: true where the image holds no data read
// from the disk (anything but finished).
std::vector<bool> UnreadableSectors(const RescueMap& map);

// One flag per sector of the map: true where no read was ever tried (the
// part a stopped rescue never reached).  These are among UnreadableSectors
// but are no damage: a rescue resumed may still read them.
std::vector<bool> NotTriedSectors(const RescueMap& map);

// The damage a disk's FAT12 file system takes from the unreadable sectors,
// one line per fact, each line ending in a newline: the boot sector, each
// FAT copy and the root directory hit or readable; what unreadable parts of
// the file system hide; each damaged file and directory, and each entry
// that loops back to a directory or is a second path to one; a count of
// the damage (or that none is); the unreadable sectors of free space.  A
// line saying there is no FAT12 file system where the image holds none.
// Names are shown by the rule of rescue/shown_name.h.
std::string FileSystemDamageText(const std::vector<std::uint8_t>& image,
                                 const std::vector<bool>& unreadable);

// The same where some of the sectors without data were never tried
// (`notTried`, a subset of `unreadable`; empty when none): a file counts
// as damaged only for sectors whose reads failed or a broken chain, each
// count of sectors keeps "not tried" apart, and the files that only wait
// for sectors not tried are listed and counted apart from the damage.
std::string FileSystemDamageText(const std::vector<std::uint8_t>& image,
                                 const std::vector<bool>& unreadable,
                                 const std::vector<bool>& notTried);

// The whole report: sectors rescued of how many and the time taken, each
// unreadable sector with its cylinder, head and sector (a run of a track or
// more as one line, from its first to its last), and the file system's
// damage.  Where a stopped rescue left sectors never tried, they are
// counted and listed apart from the unreadable ones.  What the drive said
// of sectors (`notes`) follows each unreadable sector's line (its cause,
// and whether its best bytes are in the image), and the notes on sectors
// read come after the list.
std::string RescueReportText(const RescueMap& map, const DiskGeometry& geometry, double seconds,
                             const std::vector<std::uint8_t>& image, const SectorNotes& notes = {});

// The same report of a map as it stands, without the time: for a map and
// image opened to look at.
std::string MapReportText(const RescueMap& map, const DiskGeometry& geometry,
                          const std::vector<std::uint8_t>& image);
