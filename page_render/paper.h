#pragma once

// The sheet a page is printed on: the user's paper, or the paper that the
// job itself chose, and where the printer's page lies on it.

#include "page_render/page.h"

namespace page_render {

// In units (1/7200 inch).
struct Sheet {
  int width = 0;
  int height = 0;
};

// The paper of Debian's paper setting (PAPERSIZE, else /etc/papersize);
// Letter when none is set or the name is not a known paper.
Sheet users_paper();

// The page's picture on the sheet: scaled by `scale` about its top-left
// corner, then moved by `left` and `top` (in the sheet's units).
struct Placement {
  Sheet sheet{};
  double scale = 1;
  double left = 0;
  double top = 0;
};

// A page whose job chose its paper is printed on that paper as it is.
// Another goes on the user's paper: shrunk where it must be, so that what
// lies a quarter inch (18 points) inside the page's edges lies at least as
// far inside the sheet's, centred across and kept at the top.
Placement place_on_sheet(const Page& page, Sheet users_sheet);

}  // namespace page_render
