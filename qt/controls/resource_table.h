// The program's icons, bitmaps and cursors, found by the numeric ids the
// dialog and the controls use.  They live in Qt resources named by id:
//
//   :/icons/<id>.svg   icons, drawn at the size asked for
//   :/bitmaps/<id>     bitmaps, in any image format Qt reads
//   :/cursors/<id>     cursors, in any image format Qt reads; hot spot at
//                      the centre
//
// Only the low 16 bits of an id count.
#pragma once

#include "controls/pixel_image.h"

#include <QCursor>
#include <QIcon>

#include <optional>

// The icon with that id at cx by cy pixels, transparency in its alpha.  A
// size of 0 stands for the icon's own width or height.  scale multiplies
// the size, for a screen with that device pixel ratio: the picture is drawn
// from the icon's outlines at the larger size, never enlarged.  Nothing when
// the program has no such icon.
std::optional<PixelImage> IconFromResources(unsigned id, int cx = 0, int cy = 0, double scale = 1.0);

// The icon with that id as a pixmap of size by size layout pixels for a
// screen with that device pixel ratio, drawn at the device's resolution.
QPixmap IconPixmapFromResources(unsigned id, int size, double devicePixelRatio);

// The icon with that id at every size the program ships it in (icon 128, the
// application icon, at 64, 48, 32 and 16 pixels; the others at 32), for
// window icons and static pictures.  A null icon when there is none.
QIcon IconGroupFromResources(unsigned id);

// The bitmap with that id, opaque.  Nothing when there is none.
std::optional<PixelImage> BitmapFromResources(unsigned id);

// The cursor with that id.  Nothing when there is none.
std::optional<QCursor> CursorFromResources(unsigned id);
