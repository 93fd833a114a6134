// The pictures a skin load builds from the skin's own pictures: the parts of the engine's three
// resource caches (scroll bar, tab control, progress bar), cut, turned and recoloured once per
// load, and the track bar with its transparent colour taken by the form colour.
//
// Everything made here is charged to the load's budget before it is made: each working copy at
// 4 bytes a pixel, each picture taken from the skin for the 24-bit copy it is read through, and
// each part once more for the 24-bit bitmap its cache keeps of it. A 1-bit picture of a few
// bytes that turns into gigabytes of rotations is refused like any other input past the budget.
#pragma once
#include <cstdint>

#include "classlib/load_budget.h"
#include "skin/sk2_container.h"
#include "skin/skin_pixels.h"

// A working copy (4 bytes a pixel) and a 24-bit bitmap (rows padded to 4 bytes) of a picture.
uint64_t WorkingCopyCost(int width, int height);
uint64_t Bitmap24Cost(int width, int height);
// Taking a skin picture's pixels: a 24-bit copy of it, then the working copy.
uint64_t PictureReadCost(int width, int height);

struct TScrollBarParts {
    TSkinPixels VertArrows[6], HorzArrows[6];   // 1-3 up (normal, hot, pressed), 4-6 down; horizontal: turned left
    TSkinPixels VertThumbs[5], HorzThumbs[5];   // top cap, upper, middle, lower, bottom cap
    bool WholeThumb = false;
    TSkinPixels WholeV, WholeH;                 // the whole thumb, unturned and turned left
};
// up, down: the arrow pictures (empty when missing); thumb: the thumb picture, or nullptr when
// the skin has none (then the arrows keep their colours and there are no thumb parts).
// scrollColor is the skin's scroll-bar colour, scrollRgb its RGB value.
TScrollBarParts BuildScrollBarParts(const TSkinPixels& up, const TSkinPixels& down, const TSkinPixels* thumb,
                                    int32_t transparent, int32_t scrollColor, int32_t scrollRgb, TLoadBudget& budget);

// 0-3 the line (unturned, left, 180, right); 4-7 the tab that is not selected; 8-11 the selected tab.
struct TTabParts {
    TSkinPixels Pictures[12];
};
TTabParts BuildTabParts(const TSkinPixels& line, const TSkinPixels& tabs, TLoadBudget& budget);

// The four progress-bar pictures as they are, and turned left.
struct TProgressBarParts {
    TSkinPixels Horz[4], Vert[4];
};
TProgressBarParts BuildProgressBarParts(const TSkinPixels (&pieces)[4], TLoadBudget& budget);

// The track bar's pixels of colour `transparent` become `formRgb`; charged for the 24-bit
// bitmap that takes the picture's place.
void RecolourTrackBar(TSkinPixels& trackBar, int32_t transparent, int32_t formRgb, TLoadBudget& budget);

// Everything above, built from a container as the engine's reader and caches build it from the
// same skin and charged alike to the container's budget. System colours count as missing.
struct TSkinLoadParts {
    TSkinPixels TrackBar;
    TScrollBarParts ScrollBar;
    TTabParts Tabs;
    TProgressBarParts ProgressBar;
};
TSkinLoadParts BuildSkinLoadParts(TSk2SkinData& skin);
