#include "page_render/paper.h"

#include <paper.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace page_render {
namespace {

constexpr double units_per_point = units_per_inch / 72.0;
constexpr double edge_inset = units_per_inch / 4.0;
constexpr Sheet letter_sheet{8 * units_per_inch + units_per_inch / 2, 11 * units_per_inch};

}  // namespace

Sheet users_paper() {
  if (paperinit() != 0) {
    return letter_sheet;
  }
  Sheet sheet = letter_sheet;
  char* name = systempapername();
  const struct paper* known = name != nullptr ? paperinfo(name) : nullptr;
  if (known != nullptr && paperpswidth(known) > 0 && paperpsheight(known) > 0) {
    sheet = {static_cast<int>(std::lround(paperpswidth(known) * units_per_point)),
             static_cast<int>(std::lround(paperpsheight(known) * units_per_point))};
  }
  std::free(name);
  paperdone();
  return sheet;
}

Placement place_on_sheet(const Page& page, Sheet users_sheet) {
  if (page.paper_chosen_by_job) {
    return {{page.width, page.height}, 1, 0, 0};
  }
  if ((page.width > page.height) != (users_sheet.width > users_sheet.height)) {
    std::swap(users_sheet.width, users_sheet.height);  // the sheet turned as the page is
  }
  const double inner_width = page.width - 2 * edge_inset;
  const double inner_height = page.height - 2 * edge_inset;
  const double scale = std::min(
      {1.0, (users_sheet.width - 2 * edge_inset) / inner_width, (users_sheet.height - 2 * edge_inset) / inner_height});
  return {users_sheet, scale, (users_sheet.width - scale * page.width) / 2, edge_inset * (1 - scale)};
}

}  // namespace page_render
