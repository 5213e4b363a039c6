// One track of an MFM disk decoded from every revolution a flux image holds
// of it.  A sector is good when any revolution gives it with both CRCs
// good; where none does, the revolutions that gave its ID and a data field
// vote bit by bit, and a vote whose CRC checks is good too; otherwise the
// vote is the sector's best bytes, kept with the number of revolutions
// behind them.
#pragma once

#include "flux/mfm_sector_finder.h"
#include "flux/scp_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class FluxSectorOutcome {
    Good,      // a revolution, or the vote, gave it with its CRC good
    CrcError,  // found, but no revolution nor the vote has a good data CRC
    NotFound,  // no revolution gave its ID followed by a data field
};

struct FluxSector {
    FluxSectorOutcome outcome = FluxSectorOutcome::NotFound;
    std::array<std::uint8_t, kMfmSectorBytes> data{};  // good bytes, or the vote's
    int revolutions = 0;   // revolutions that gave its ID and a data field
    int goodCopies = 0;    // of those, with a good data CRC
    bool disagree = false; // two revolutions with good CRCs gave other bytes
    bool voted = false;    // good only by the vote

    // What a person reads of it beyond its bytes, its best bytes kept in
    // the image or not; empty for a sector good on some revolution with
    // nothing more to say.
    std::string Note(bool bytesKept) const;
};

// Collects the sectors of one track (cylinder, head), revolution by
// revolution, and settles sectors 1 .. sectorsPerTrack.
class TrackDecoder {
public:
    TrackDecoder(int cylinder, int head, int sectorsPerTrack);

    void AddRevolution(const std::vector<MfmSectorRead>& sectors);
    // True when every sector has a read with a good data CRC.
    bool AllGood() const;
    std::vector<FluxSector> Settle() const;

private:
    FluxSector SettleOne(const std::vector<const MfmSectorRead*>& reads) const;

    int m_cylinder;
    int m_head;
    int m_sectorsPerTrack;
    // By sector number - 1: every read with a data field, revolution order.
    std::vector<std::vector<MfmSectorRead>> m_reads;
};

// The data rates of the formats, in kbit/s, and the cell of each.
inline constexpr int kFluxDataRates[] = {250, 300, 500, 1000};
inline constexpr double CellNsOfRate(int kbitPerSecond)
{
    return 1e6 / (2.0 * kbitPerSecond);
}

// The buffers of a decode, kept from track to track so that a disk's
// decode allocates them once.
struct FluxWorkspace {
    std::vector<std::uint32_t> flux;
    std::vector<std::uint8_t> cells;
    std::vector<MfmSectorRead> found;
};

// Where a track is: its number in the file (ScpFile::TrackNumber), and the
// cylinder and head its ID fields must name.
struct FluxTrackPlace {
    int track = 0;
    int cylinder = 0;
    int head = 0;
};

// How far a decode goes over a track's revolutions.
enum class FluxRevolutions {
    UntilAllGood,  // stop at the first revolution after which every sector is good
    Every,         // every one: revolutions that disagree are found
};

// Decodes the track at `place` at the cell `cellNs` into the sectors 1 ..
// sectorsPerTrack of its cylinder and head, going over its revolutions as
// `revolutions` says; `wentOverEvery` tells whether it went over all of
// them (a track with a bad sector always does).  A revolution that cannot
// be read counts as one that gave nothing; false, with the reason, only
// when none could.
bool DecodeFluxTrack(ScpFile& file, const FluxTrackPlace& place, double cellNs, int sectorsPerTrack,
                     FluxRevolutions revolutions, FluxWorkspace& work, std::vector<FluxSector>& sectors,
                     bool& wentOverEvery, std::string& error);

// The IDs a revolution of `track` shows at `cellNs` (the first revolution
// that can be read), for finding a disk's format; empty when none.
std::vector<MfmSectorId> FluxTrackIds(ScpFile& file, int track, double cellNs, FluxWorkspace& work);

// The data rate of the formats (kFluxDataRates) nearest to the flux of
// `track`'s first revolution, or 0 when its flux has no such cell.
int MeasuredDataRate(ScpFile& file, int track);
