// A SuperCard Pro flux image (.scp) as a drive: the disk its flux holds is
// decoded track by track (flux/), its format found from the flux itself.
// A sector no revolution gives with good CRCs fails its read as a bad
// sector of a drive does, and Examine tells why and hands its best bytes.
#pragma once

#include "disk/sector_backend.h"

#include <memory>
#include <string>

// True when `path` names a flux image: a name ending in ".scp" (any case),
// or a regular file of no disk's size that begins with "SCP".  A device,
// and a file standing in for a drive, is never opened to ask.
bool IsFluxImagePath(const std::string& path);

// The backend that reads the flux image at `path`; nothing is opened yet.
std::unique_ptr<SectorBackend> FluxImageBackend(const std::string& path);
