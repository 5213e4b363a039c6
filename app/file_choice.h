// Names chosen in the save form of a file dialog: a bare name takes the
// extension of the filter the person chose.
#pragma once

#include <string>

// The extension (without its dot) of the filter string's entry at index:
// "exe" for the entry "*.exe"; empty when there is no such entry or its
// pattern names no single extension.
std::string FilterExtension(const std::string& filter, int index);

// The path with ".EXTENSION" appended when its file name has no dot at all;
// an empty path or an empty extension leave it as it is.
std::string WithExtensionIfBare(const std::string& path, const std::string& extension);
