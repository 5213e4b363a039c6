/*
 * Compares each look's file identity with the last one seen.
 */
#include "disk/disk_change.h"

DriveLook FileDiskWatch::Look()
{
    Identity now = CurrentIdentity();
    if (now.empty()) {
        // After this, the next disk found counts as another, even the same file.
        m_last.clear();
        return DriveLook::Empty;
    }
    if (now == m_last)
        return DriveLook::SameDisk;
    m_last = std::move(now);
    return DriveLook::AnotherDisk;
}
