// The main dialog's icons, named by what they show.  The numbers are their
// resource numbers.  This header is plain preprocessor text, so that the
// Windows resource script can include it as well as C++.
#ifndef MIRVEL_APP_DIALOG_ICONS_H
#define MIRVEL_APP_DIALOG_ICONS_H

#define MIRVEL_ICON_FLOPPY_WITH_SPARKLES 128  /* the application icon */
#define MIRVEL_ICON_GREEN_TICK 129            /* a job button, idle */
#define MIRVEL_ICON_RED_CROSS 130             /* a job button, busy: "Cancel" */
#define MIRVEL_ICON_FILE_TO_DISK 131          /* page, arrow, floppy: the Write group */
#define MIRVEL_ICON_DISK_TO_FILE 132          /* floppy, arrow, page: the Read group */
#define MIRVEL_ICON_GLOBE 134                 /* the Homepage button */

#endif
