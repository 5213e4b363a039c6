/*
 * Returns the resume notice when stat finds something at the image's map path, naming both the map
 * and the image; empty otherwise.
 */
#include "dialog/rescue_launch.h"

#include <sys/stat.h>

std::string ResumeNotice(const std::string& imagePath)
{
    const std::string map = RescueMapPathOf(imagePath);
    struct stat info {};
    if (stat(map.c_str(), &info) != 0)
        return {};
    return "An earlier rescue of this image left its map:\n" + map +
           "\nThe rescue goes on from it: only the sectors not yet rescued are read, and " +
           imagePath + " keeps every sector it holds.";
}
