// What another program would find when it tries to lock a drive file.
#pragma once

#include <string>

// Whether another program could take `operation` (LOCK_SH or LOCK_EX) on the
// drive at `path` right now: a descriptor of its own asks without waiting.
bool OthersCanLock(const std::string& path, int operation);
