// One job per drive on POSIX systems: an advisory lock (flock) on the open
// drive, shared while reading and exclusive while writing, so that two
// Mirvel processes never write a drive at once nor read one that another
// is writing.  Programs that do not take the lock are not kept out.
//
// The lock belongs to the open descriptor: it goes when the descriptor is
// closed, also when the process ends in any way.
#pragma once

enum class DriveLockKind { Shared, Exclusive };

// Locks the drive open at fd without waiting.  Returns true when the lock is
// held (or the filesystem has no locks to offer, where nothing can be
// checked); false, with errno EWOULDBLOCK, when another descriptor holds a
// lock that conflicts.
bool LockDrive(int fd, DriveLockKind kind);
