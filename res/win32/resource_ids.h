// Numbers of the resources in mirvel.rc, shared by the resource script and
// the code that loads them.
#pragma once

#define IDD_MIRVEL_DIALOG 102
#define IDI_MIRVEL 128
#define IDI_TICK 129
#define IDI_CROSS 130
#define IDI_FILE_TO_DISK 131
#define IDI_DISK_TO_FILE 132
#define IDI_GLOBE 134
