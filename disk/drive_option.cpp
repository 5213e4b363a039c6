#include "disk/drive_option.h"

#include "disk/sector_layer.h"

#include <cstdlib>

DriveOptionTake TakeDriveOption(const std::vector<std::string>& arguments, std::size_t& index,
                                std::string& drive)
{
    const std::string& argument = arguments[index];
    const std::string withValue = std::string(kDriveOption) + "=";
    if (argument == kDriveOption) {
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
        if (arguments[i] == "--") {
            split.others.insert(split.others.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                                arguments.end());
            break;
        }
        switch (TakeDriveOption(arguments, i, split.drive)) {
        case DriveOptionTake::Taken:
            break;
        case DriveOptionTake::MissingPath:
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
