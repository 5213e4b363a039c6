// Appending to a series' catalogue so that a crash never leaves half a row:
// the row goes in one write to the end of the file (O_APPEND; on Windows
// FILE_APPEND_DATA), after the header when the file is new or empty, and
// after a line end when the file's last line was torn by an earlier crash,
// so that the torn line stays a line of its own that readers skip.
// One file per platform (catalogue_file_posix.cpp, catalogue_file_win32.cpp).
#pragma once

#include <string>

// Appends `line` (a whole CRLF-ended row) to the catalogue at path, making
// it with `header` first where it is missing or empty.  Returns false, with
// the system's reason naming the path, when the file cannot take it.
bool AppendCatalogueLine(const std::string& path, const std::string& header, const std::string& line,
                         std::string& error);
