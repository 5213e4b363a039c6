// Names chosen in a file dialog: a bare name in the save form takes the
// extension of the filter the person chose; and the folder a Browse opens
// in, with the name it proposes.
#pragma once

#include <string>

// The extension (without its dot) of the filter string's entry at index:
// "exe" for the entry "*.exe"; empty when there is no such entry or its
// pattern names no single extension.
std::string FilterExtension(const std::string& filter, int index);

// The path with ".EXTENSION" appended when its file name has no dot at all;
// an empty path or an empty extension leave it as it is.
std::string WithExtensionIfBare(const std::string& path, const std::string& extension);

// The folder part of a path, "/" and "\" both separating: "/a/b" of
// "/a/b/disk.img", "/" of "/disk.img", "C:\" of "C:\disk.img"; empty for a
// bare name.
std::string FolderOf(const std::string& path);

// The file name part of a path: "disk.img" of "/a/b/disk.img"; empty when
// the path ends in a separator.
std::string FileNameOf(const std::string& path);

// The folder a Browse opens in: the folder of the path its field shows,
// else the folder of the image chosen last, else the start directory; the
// first of them that is a folder on disk now (one removed since is passed
// over).  Empty when none is.  The drive's folder is never among them, so
// choosing the drive ("Other...") does not send the next Browse there.
std::string BrowseStartFolder(const std::string& fieldPath, const std::string& lastImageFolder,
                              const std::string& startDirectory);
