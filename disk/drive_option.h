// How a person names the drive that a Mirvel program works on, the same in
// every program: "--drive PATH" (or "--drive=PATH") on the command line,
// else the MIRVEL_DRIVE environment variable, else the drive a dialog chose
// last, else the platform's floppy drive.  On Windows a drive letter such
// as "B:" stands for that drive's volume.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr const char* kDriveOption = "--drive";

enum class DriveOptionTake { NotDriveOption, Taken, MissingPath };

// Looks at arguments[index].  "--drive PATH" and "--drive=PATH" store PATH
// in `drive`, leave `index` on the option's last argument and return Taken;
// the option with no path after it, or with an empty one, returns
// MissingPath.  Any other argument returns NotDriveOption.  Only Taken
// changes `index` and `drive`.
DriveOptionTake TakeDriveOption(const std::vector<std::string>& arguments, std::size_t& index,
                                std::string& drive);

struct DriveOptionSplit {
    bool ok = false;                   // false: a --drive without a path
    std::string drive;                 // the last --drive path; empty when none
    std::vector<std::string> others;   // every other argument, in order
};

// Takes every drive option out of `arguments` (the command line without the
// program's name), up to a "--", which stays with the others together with
// all that follows it.  For a program whose only own option is the drive.
DriveOptionSplit SplitDriveOptions(const std::vector<std::string>& arguments);

// The drive a program works on: commandLineValue when not empty, else
// MIRVEL_DRIVE when set and not empty, else `remembered` when not empty
// (the drive a dialog chose last time), else DefaultDrivePath(); a drive
// letter becomes its volume (PlatformDrivePath).
std::string ResolveDrivePath(const std::string& commandLineValue,
                             const std::string& remembered = {});

// The drive as a person names it, for messages: the volume of a drive
// letter, "\\.\B:" (or "\\.\b:"), is "B:"; every other path is kept as it
// is.  The same on every platform, so that a message reads the same
// wherever it is made.
std::string DriveDisplayName(const std::string& path);
