#pragma once
// The inspection report as an A4 PDF: the heading and statistics pages, the
// table of stress concentration zones when there are any, the comparison with
// an earlier survey while comparing, then one page per chart, each chart as large as the page
// allows (2D charts as vector drawing, the 3D surface as its rendered image), every page numbered
// "Page n of m".

#include "export/report_content.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

class Chart;

struct ReportFigure {
  QString caption;
  Chart* chart = nullptr;      // a 2D chart, drawn as vectors
  bool square = false;         // the circular chart keeps its round shape
  bool adjustMargins = false;  // even left and right margins (the circular chart)
  QImage image;                // used when chart is null: the 3D surface's picture
  // Drawn with the layout it has on screen, scaled to the page as a whole (the
  // contour plot, whose margins keep its grid cells square at that size).
  bool onScreenLayout = false;
  // Run just before the figure is drawn: puts its chart into the state the
  // figure shows (a chart drawn on two pages in two states).
  std::function<void()> prepare = nullptr;
};

// false + *error (path and reason) when the file cannot be written or a figure
// has no picture; path is then left as it was.
bool WriteReportPdf(const QString& path, const ReportText& text,
                    const QVector<ReportFigure>& figures, QString* error = nullptr);

// How many pages the report gets (heading pages, zone pages, comparison
// pages, one per figure).
int ReportPageCount(const ReportText& text, int figureCount);

// The pixel size to render a picture of `onScreen` proportions at for its page
// of the report: print resolution over the width it is placed at.
QSize ReportPicturePixels(const QSize& onScreen);
