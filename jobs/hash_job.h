// The hashes of the disk an image carries: a raw image of a known format
// whole (else its first 2880 sectors), or the disk unpacked from a
// compressed or self-extracting image, never the container's own bytes.
#pragma once

#include "image/disk_hashes.h"
#include "jobs/job_context.h"

#include <string>

// Checks the image at `path` and unpacks a packed one as a write does
// (PrepareImageForWrite, with its status texts), then hashes the disk.
// Returns true with hashes filled; for an image that a write would refuse,
// or that cannot be read, shows the message a write shows and returns
// false.  Unpacked files go with the call.
bool HashImageDisk(CJobContext& context, const std::string& path, DiskHashes& hashes);
