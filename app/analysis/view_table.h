#pragma once
// The eight views of the View menu, each described once: its menu text, its
// place in the menu (what the settings store as the page), its layout, the map
// it shows and how its surface is drawn, the chart its export buttons save and
// its contour/surface partner. The window builds its View menu from this table
// and asks it about the view on display; nothing else knows which view is which.

#include "analysis/map_grid.h"
#include "analysis/view_options.h"

#include <QString>

#include <array>
#include <optional>

// Which charts and tool bars a view puts on screen.
enum class ViewLayout { Linear, Circular, Contour, Surface };

// The chart the export buttons of the status bar save in a view.
enum class ExportChart { LinearChart, CircularChart, MapContour, MapSurface };

struct ViewEntry {
  ViewKind kind;
  int page;              // 1..8, the place in the View menu
  const char* menuText;  // with its accelerator mark
  ViewLayout layout;
  bool is3D;
  ExportChart exportChart;
  // The map grid: the fixed lines x columns, or the custom grid's X x Y (and
  // its bars shown) when customGrid; none for the linear and circular views.
  bool customGrid;
  int fixedLines;
  int fixedColumns;
  // A fixed surface: the 3D depth in percent of the chart and the surface's
  // depth factor that give square cells. A custom surface works both out from
  // its grid; 0 elsewhere.
  int fixedDepthPercent;
  int fixedDepthFactor;
  std::optional<ViewKind> partner;  // the same map in the other dimension

  constexpr bool isMap() const { return layout == ViewLayout::Contour || is3D; }
  constexpr bool isCustomContour() const { return customGrid && layout == ViewLayout::Contour; }
  constexpr bool isCustomSurface() const { return customGrid && layout == ViewLayout::Surface; }
};

// The table, in menu order.
const std::array<ViewEntry, ViewKindCount>& ViewTable();

const ViewEntry& ViewInfo(ViewKind view);

// The menu text without its accelerator mark: "Contour plot 3x12".
QString ViewCaption(ViewKind view);

// The view at a place 1..8 in the menu; nothing for any other number.
std::optional<ViewKind> ViewOfPage(int page);

// The map a view builds: its fixed size, the custom grid's X columns by Y
// lines, or 1 x 1 for the linear and circular views.
MapSize ViewMapSize(ViewKind view, const CustomGrid& grid);

// The contour (or surface) view of a map of that many lines and columns: the
// fixed view of that size, else the custom one.
ViewKind MapViewOfSize(ViewLayout layout, int lines, int columns);
