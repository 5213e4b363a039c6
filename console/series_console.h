// mirvel-cli's host of a series of disks (series/series.h): one line per
// event on standard output ("Saved ...", "Insert the next disk into ..."),
// the readings' messages on standard error as "CAPTION: TEXT", each line
// prefixed with its drive when the series has several, and on a terminal
// the progress of the disks being read on a line redrawn in place.
// Ctrl-C, SIGTERM and SIGHUP stop the series as its Stop does; a further
// one, a second or more later, ends the program at once.
#pragma once

#include "series/series.h"

// Runs the series and returns the exit status: 0 every disk whole, 4 some
// with sectors that could not be read, 1 a disk failed or the series could
// not start, 128 + the signal's number when stopped (130 after Ctrl-C).
int RunSeriesOnConsole(SeriesSettings settings);
