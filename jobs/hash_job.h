// The hashes of the disk an image carries: a raw image of a known format
// whole (else its first 2880 sectors), or the disk unpacked from a
// compressed or self-extracting image, never the container's own bytes.
#pragma once

#include "image/disk_hashes.h"
#include "jobs/job_context.h"
#include "jobs/unfinished_image.h"

#include <optional>

#include <string>

// What HashImageDisk does with an image whose map says its read is
// unfinished (jobs/unfinished_image.h).
enum class UnfinishedImageRule {
    Refuse,        // as a write refuses it
    HashAsItIs,    // the sectors it holds, however few: a raw image's bytes as they are
};

// Checks the image at `path` and unpacks a packed one as a write does
// (PrepareImageForWrite, with its status texts), then hashes the disk.
// Returns true with hashes filled; for an image that a write would refuse,
// or that cannot be read, shows the message a write shows and returns
// false.  Unpacked files go with the call.  `unfinished` tells of the map
// of an unfinished image, whichever the rule.
bool HashImageDisk(CJobContext& context, const std::string& path, UnfinishedImageRule rule,
                   DiskHashes& hashes, std::optional<UnfinishedImage>& unfinished);
