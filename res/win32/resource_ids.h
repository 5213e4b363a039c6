// Numbers of the resources in mirvel.rc that the code loads by number.  The
// icons' numbers are in dialog/dialog_icons.h.
#pragma once

#define IDD_MIRVEL_DIALOG 102
