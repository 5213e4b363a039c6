// Where a file named by a path really is, so that a rescue writes through
// a symbolic link, as GNU ddrescue does, and leaves the link a link.
#pragma once

#include <string>

// The most links followed from one path before it is taken for a loop.
inline constexpr int kMostLinksFollowed = 40;

// Sets `target` to the file that path finally names: the path itself
// unless it is a symbolic link; else what the link names, through any
// chain of links, a relative link taken from the folder the link is in.
// The target need not exist (a dangling link names the file it would
// make).  Returns false, with a reason naming the path, when a link cannot
// be read or the chain is longer than kMostLinksFollowed (a loop).
bool FinalLinkTarget(const std::string& path, std::string& target, std::string& error);

// True when paths a and b name one file, through links, whether it exists
// yet or not.
bool NameTheSameFile(const std::string& a, const std::string& b);
