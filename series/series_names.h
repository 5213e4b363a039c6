// The names and numbers of a series' disks, shared by its drives: the next
// number (after the highest the catalogue holds), the claim of a free name
// for a disk just read, and the disks already in the series by SHA-256.
// Safe to use from every drive's thread.
#pragma once

#include "series/catalogue.h"
#include "series/name_pattern.h"

#include <map>
#include <mutex>
#include <string>

// The files a disk was read into under its working name: the image, and
// beside it its map and the raw working file of a packed image, where they
// are.
struct WorkingFiles {
    std::string image;
};

// Where a disk's files went.
struct ClaimedName {
    std::string name;       // as the pattern made it
    long long number = 0;
    std::string imagePath;  // in the folder
    std::string mapPath;    // where its map went, when it had one; else empty
};

class CSeriesNames {
public:
    // extension: "img", "cim" or "exe".
    CSeriesNames(std::string folder, NamePattern pattern, std::string extension);

    // Goes on from the catalogue's rows: numbers after the highest, and
    // their SHA-256 as disks already in the series.
    void GoOnFrom(const CatalogueContents& catalogue);

    // Moves the working files to the first name of the pattern, from the
    // next number on, under which neither an image nor its map or working
    // file is there; the image's name is created exclusively first, so no
    // file is replaced and no two drives take one name.  Returns false,
    // with the reason, when no name could be had or a move failed (what was
    // moved stays where it went, the rest under the working name).
    bool Claim(const WorkingFiles& from, const NameFields& fields, ClaimedName& claimed, std::string& error);

    // The name of a disk of the series with this SHA-256, empty when none;
    // the disk `name` is noted as having it.
    std::string NoteHash(const std::string& sha256, const std::string& name);

    const std::string& Extension() const { return m_extension; }

private:
    std::string m_folder;
    NamePattern m_pattern;
    std::string m_extension;
    std::mutex m_mutex;
    long long m_next = 1;
    std::map<std::string, std::string> m_byHash;
};
