// An image that a read left unfinished says so by the map beside it
// (IMAGE.map, in GNU ddrescue's format): a plain read that stopped early
// writes one, and so does every rescue.  A part of one disk must never pass
// for a whole disk of a smaller format (half a 1.44 MB disk is exactly a
// 720 KB one), so the jobs that take an image (write, hash) and the file
// listing ask here first.
#pragma once

#include "disk/disk_format.h"
#include "rescue/rescue_map.h"

#include <optional>
#include <string>

struct UnfinishedImage {
    std::string mapPath;
    const DiskFormat* format = nullptr;  // the whole disk's, as the map says
    int rescued = 0;                     // sectors the image holds
    int total = 0;                       // sectors of the whole disk
};

// The map beside the image at imagePath when it leaves sectors to read;
// nothing when there is no map there, or its read ran to its end.  A map
// that cannot be read as a map counts as none: it says nothing either way.
std::optional<UnfinishedImage> FindUnfinishedImage(const std::string& imagePath);

// "p.img is an unfinished read: 1440 of 2880 sectors; continue it with
// read --rescue (Rescue in the dialog)".
std::string UnfinishedImageText(const std::string& imagePath, const UnfinishedImage& unfinished);

inline constexpr const char* kUnfinishedImageCaption = "Unfinished Image";
