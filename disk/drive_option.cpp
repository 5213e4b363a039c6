/*
 * Picks out the drive option from a command line and settles which drive a program works on: the
 * command line, then the environment, then a remembered choice, then the platform default. It also
 * turns a Windows letter volume back into its letter for messages. SplitDriveOptions sends each
 * argument through TakeDriveOption. That function moves the shared index past a separate path, so
 * the loop never sees the path as an argument of its own.
 */
#include "disk/drive_option.h"

#include "disk/drive_name.h"

#include <cstdlib>

namespace {
constexpr const char* kVolumePrefix = "\\\\.\\";

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

DriveOptionTake TakeDriveOption(const std::vector<std::string>& arguments, std::size_t& index,
                                std::string& drive)
{
    const std::string& argument = arguments[index];
    const std::string withValue = std::string(kDriveOption) + "=";
    if (argument == kDriveOption) {
        // An empty following argument counts as missing, so an empty path is refused here rather
        // than being stored and then passed over by ResolveDrivePath.
        if (index + 1 >= arguments.size() || arguments[index + 1].empty())
            return DriveOptionTake::MissingPath;
        drive = arguments[++index];
        return DriveOptionTake::Taken;
    }
    if (argument.rfind(withValue, 0) != 0)
        return DriveOptionTake::NotDriveOption;
    if (argument.size() == withValue.size())
        return DriveOptionTake::MissingPath;
    drive = argument.substr(withValue.size());
    return DriveOptionTake::Taken;
}

DriveOptionSplit SplitDriveOptions(const std::vector<std::string>& arguments)
{
    DriveOptionSplit split;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The "--" is kept together with everything after it, and no later argument is checked for
        // the drive option.
        if (arguments[i] == "--") {
            split.others.insert(split.others.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                                arguments.end());
            break;
        }
        switch (TakeDriveOption(arguments, i, split.drive)) {
        case DriveOptionTake::Taken:
            break;
        case DriveOptionTake::MissingPath:
            // ok stays false; the others gathered so far are returned as they are.
            return split;
        case DriveOptionTake::NotDriveOption:
            split.others.push_back(arguments[i]);
            break;
        }
    }
    split.ok = true;
    return split;
}

std::string ResolveDrivePath(const std::string& commandLineValue, const std::string& remembered)
{
    if (!commandLineValue.empty())
        return PlatformDrivePath(commandLineValue);
    const char* fromEnvironment = std::getenv("MIRVEL_DRIVE");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return PlatformDrivePath(fromEnvironment);
    if (!remembered.empty())
        return PlatformDrivePath(remembered);
    return DefaultDrivePath();
}

std::string DriveDisplayName(const std::string& path)
{
    const std::string prefix = kVolumePrefix;
    // Only the exact form prefix, letter, colon: 4 + 1 + 1 = 6 characters.
    const bool isLetterVolume = path.size() == prefix.size() + 2 && path.compare(0, prefix.size(), prefix) == 0 &&
                                IsDriveLetter(path[prefix.size()]) && path.back() == ':';
    if (!isLetterVolume)
        return path;
    // Clearing bit 0x20 upper-cases an ASCII letter, so "\\.\b:" gives "B:".
    return std::string(1, static_cast<char>(path[prefix.size()] & ~0x20)) + ":";
}
