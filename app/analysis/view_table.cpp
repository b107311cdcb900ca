/*
 * Holds the one compile-time table of the eight views and answers lookups on it: by kind through
 * direct indexing, by page through a search, the caption without its accelerator mark, the map
 * size a view builds, and the view for a given map size. The static_assert ties each row's index
 * and page to the enum value, which is what lets ViewInfo index by the enum.
 */
#include "analysis/view_table.h"

#include <algorithm>

namespace {

// With MapColumns these give the 3x12 and 6x12 fixed maps.
constexpr int ShortMapLines = 3;
constexpr int LongMapLines = 6;
constexpr int MapColumns = 12;
// The 3D depth and depth factor that make the cells of a fixed map square.
constexpr int ShortMapDepthPercent = 25;
// Twice the short map's depth for twice its lines.
constexpr int LongMapDepthPercent = 50;
constexpr int FixedDepthFactor = 3;

using K = ViewKind;
using L = ViewLayout;
using E = ExportChart;

// Rows give ViewEntry's fields in order; the linear and circular rows have no map and no partner,
// and the custom rows leave size and depth at 0 because the grid supplies them.
constexpr std::array<ViewEntry, ViewKindCount> Table{{
    {K::Linear, 1, "&Linear chart", L::Linear, false, E::LinearChart, false, 0, 0, 0, 0, {}},
    {K::Circular,
     2,
     "&Circular chart",
     L::Circular,
     false,
     E::CircularChart,
     false,
     0,
     0,
     0,
     0,
     {}},
    {K::Contour3x12, 3, "C&ontour plot 3x12", L::Contour, false, E::MapContour, false,
     ShortMapLines, MapColumns, 0, 0, K::Surface3x12},
    {K::Contour6x12, 4, "Co&ntour plot 6x12", L::Contour, false, E::MapContour, false, LongMapLines,
     MapColumns, 0, 0, K::Surface6x12},
    {K::Surface3x12, 5, "3D &surface 3x12", L::Surface, true, E::MapSurface, false, ShortMapLines,
     MapColumns, ShortMapDepthPercent, FixedDepthFactor, K::Contour3x12},
    {K::Surface6x12, 6, "3D s&urface 6x12", L::Surface, true, E::MapSurface, false, LongMapLines,
     MapColumns, LongMapDepthPercent, FixedDepthFactor, K::Contour6x12},
    {K::ContourCustom, 7, "Contour (cus&tom)", L::Contour, false, E::MapContour, true, 0, 0, 0, 0,
     K::SurfaceCustom},
    {K::SurfaceCustom, 8, "Surface (custo&m)", L::Surface, true, E::MapSurface, true, 0, 0, 0, 0,
     K::ContourCustom},
}};

// The enum's order is the menu's: a row out of place is a fault at build time.
constexpr bool inMenuOrder()
{
  // Row i must hold the enum value i and page i + 1.
  for (int i = 0; i < ViewKindCount; ++i)
    if (static_cast<int>(Table[i].kind) != i || Table[i].page != i + 1)
      return false;
  return true;
}
static_assert(inMenuOrder());

}  // namespace

const std::array<ViewEntry, ViewKindCount>& ViewTable()
{
  return Table;
}

const ViewEntry& ViewInfo(ViewKind view)
{
  // Valid only because the static_assert keeps each kind at its own index.
  return Table[static_cast<std::size_t>(view)];
}

QString ViewCaption(ViewKind view)
{
  // "C&ontour plot 3x12" becomes "Contour plot 3x12".
  return QString::fromLatin1(ViewInfo(view).menuText).remove(u'&');
}

std::optional<ViewKind> ViewOfPage(int page)
{
  // Page 0 or 9 matches no row and gives nothing.
  const auto* it = std::find_if(Table.begin(), Table.end(),
                                [page](const ViewEntry& e) { return e.page == page; });
  if (it == Table.end())
    return std::nullopt;
  return it->kind;
}

MapSize ViewMapSize(ViewKind view, const CustomGrid& grid)
{
  const ViewEntry& e = ViewInfo(view);
  // The linear and circular views are neither contour nor 3D, so they get 1 x 1.
  if (!e.isMap())
    return {1, 1};
  if (e.customGrid)
    return {grid.x, grid.y};
  // Columns come first, as with the custom grid's X: Contour6x12 gives {12, 6}.
  return {e.fixedColumns, e.fixedLines};
}

ViewKind MapViewOfSize(ViewLayout layout, int lines, int columns)
{
  const ViewEntry* custom = nullptr;
  // Only rows of the asked layout count: a fixed row of exactly that size returns at once, and a
  // custom row is kept as the fallback; (Surface, 6, 12) gives Surface6x12, (Surface, 4, 12) gives
  // SurfaceCustom.
  for (const ViewEntry& e : Table) {
    if (e.layout != layout)
      continue;
    if (e.customGrid)
      custom = &e;
    else if (e.fixedLines == lines && e.fixedColumns == columns)
      return e.kind;
  }
  // The linear and circular layouts have no custom row, so they end here with ContourCustom.
  return custom ? custom->kind : ViewKind::ContourCustom;
}
