#include "charts/report_pdf.h"

#include "charts/chart_base.h"
#include "charts/chart_export.h"
#include "charts/write_failure.h"
#include "common/atomic_file.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// Page geometry in points (the writer runs at 72 dpi, so one unit is one point).
constexpr int Dpi = 72;
constexpr double Margin = 42.0;  // about 15 mm
constexpr double FooterHeight = 18.0;
constexpr double TitleSize = 18.0;
constexpr double TextSize = 10.0;
constexpr double TableSize = 8.5;
constexpr double RowHeight = 14.0;
// 2D charts are laid out at about the width they have on a screen, then scaled
// onto the page: fonts and pointer sizes keep their on-screen proportions.
constexpr double ChartLogicalWidth = 900.0;

const QPageSize A4(QPageSize::A4);

QSizeF pageSize(QPageLayout::Orientation o)
{
  const QSizeF s = A4.size(QPageSize::Point);
  return o == QPageLayout::Portrait ? s : s.transposed();
}

QRectF contentRect(QPageLayout::Orientation o)
{
  const QSizeF s = pageSize(o);
  return QRectF(Margin, Margin, s.width() - 2 * Margin, s.height() - 2 * Margin - FooterHeight);
}

QFont font(double points, bool bold = false)
{
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// How the first page's fields and the table fall onto pages: the rows of the
// table on each heading page.
struct HeadingLayout {
  QVector<QPair<int, int>> tableRowsPerPage;  // first row, row count
};

constexpr double LabelWidth = 80.0;

// The height a field's value takes on the page: one line, or as many as its
// own line breaks and the wrapping at the page's width make (the notes). The
// text is measured at the writer's resolution.
double fieldHeight(const QString& value)
{
  const double line = TextSize * 1.6;
  if (!value.contains(u'\n') && value.size() < 60)
    return line;
  QImage reference(1, 1, QImage::Format_RGB32);
  reference.setDotsPerMeterX(qRound(Dpi / 0.0254));
  reference.setDotsPerMeterY(qRound(Dpi / 0.0254));
  const QFontMetricsF metrics(font(TextSize), &reference);
  const double width = contentRect(QPageLayout::Portrait).width() - LabelWidth;
  const QRectF r = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, value);
  // Long notes keep room on the first page for the table's start.
  const double most = contentRect(QPageLayout::Portrait).height() / 3;
  return std::clamp(r.height() * 1.1 + line - metrics.lineSpacing(), line, most);
}

using FieldList = QVector<QPair<QString, QString>>;

double fieldListHeight(const FieldList& fields)
{
  double h = 0;
  for (const auto& field : fields)
    h += fieldHeight(field.second);
  return h;
}

double fieldsHeight(const ReportText& t)
{
  return TitleSize * 2.2 + TextSize * 1.5 + fieldListHeight(t.fields);
}

HeadingLayout layoutHeading(const ReportText& t)
{
  HeadingLayout h;
  const double available = contentRect(QPageLayout::Portrait).height();
  int row = 0;
  double top = fieldsHeight(t);
  do {
    const int fit = std::max(1, int((available - top) / RowHeight) - 1);  // minus the header
    const int n = std::min(fit, int(t.tableRows.size()) - row);
    h.tableRowsPerPage.append({row, std::max(0, n)});
    row += std::max(0, n);
    top = 0;
  } while (row < t.tableRows.size());
  return h;
}

void drawFooter(QPainter& p, QPageLayout::Orientation o, int page, int pages)
{
  const QSizeF s = pageSize(o);
  p.setFont(font(8));
  p.setPen(Qt::black);
  p.drawText(QRectF(0, s.height() - Margin - FooterHeight + 4, s.width(), FooterHeight),
             Qt::AlignHCenter | Qt::AlignVCenter,
             QStringLiteral("Page %1 of %2").arg(page).arg(pages));
}

double drawFieldList(QPainter& p, const FieldList& fields, const QRectF& area, double y)
{
  for (const auto& [label, value] : fields) {
    const double h = fieldHeight(value);
    p.setFont(font(TextSize, true));
    p.drawText(QRectF(area.left(), y, LabelWidth, TextSize * 1.6), Qt::AlignLeft, label);
    p.setFont(font(TextSize));
    p.save();
    const QRectF valueRect(area.left() + LabelWidth, y, area.width() - LabelWidth, h);
    p.setClipRect(valueRect);
    p.drawText(valueRect, Qt::AlignLeft | Qt::TextWordWrap, value);
    p.restore();
    y += h;
  }
  return y;
}

double drawFields(QPainter& p, const ReportText& t, const QRectF& area)
{
  double y = area.top();
  p.setFont(font(TitleSize, true));
  p.drawText(QRectF(area.left(), y, area.width(), TitleSize * 1.6), Qt::AlignLeft | Qt::AlignTop,
             t.title);
  y += TitleSize * 2.2;
  return drawFieldList(p, t.fields, area, y) + TextSize * 1.5;
}

// A table's columns in parts of its width.
using ColumnParts = QVector<double>;

// The statistics: the record name is narrow, values and their count numbers
// alternate.
const ColumnParts StatisticsColumns = {1.0, 1.1, 1.3, 1.1, 1.3, 1.1, 1.3, 1.5};
// The zones: numbers, then K max and the largest value, which need more room.
// K max is the widest heading: "K max, MPa per count".
const ColumnParts ZoneColumns = {0.7, 0.8, 1.1, 1.1, 2.1, 0.9, 1.8};
// The pairs over the change limit: where, then three values.
const ColumnParts ChangeColumns = {0.9, 0.9, 1.4, 1.4, 1.4};

void drawRows(QPainter& p, const QStringList& header, const QVector<QStringList>& rows,
              const ColumnParts& parts, double top, const QRectF& area, int first, int n,
              bool wholeFileFirst)
{
  double total = 0;
  for (double w : parts)
    total += w;
  auto rowAt = [&](double y, const QStringList& cells, bool bold) {
    double x = area.left();
    p.setFont(font(TableSize, bold));
    for (int c = 0; c < cells.size() && c < parts.size(); ++c) {
      const double w = area.width() * parts[c] / total;
      p.drawText(QRectF(x + 3, y, w - 6, RowHeight), Qt::AlignRight | Qt::AlignVCenter, cells[c]);
      x += w;
    }
  };
  p.setPen(Qt::black);
  rowAt(top, header, true);
  p.drawLine(QPointF(area.left(), top + RowHeight), QPointF(area.right(), top + RowHeight));
  for (int i = 0; i < n; ++i) {
    const double y = top + RowHeight * (i + 1);
    if (wholeFileFirst && first + i == 1)  // the whole file stands apart from its records
      p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    rowAt(y, rows[first + i], false);
  }
}

void drawTable(QPainter& p, const ReportText& t, double top, const QRectF& area, int first, int n)
{
  drawRows(p, t.tableHeader, t.tableRows, StatisticsColumns, top, area, first, n, true);
}

// The zones' table on pages of its own, after the statistics: its title on
// the first of them.
constexpr double ZoneTitleHeight = TextSize * 2.5;

QVector<QPair<int, int>> zonePages(const ReportText& t)
{
  QVector<QPair<int, int>> pages;
  const double available = contentRect(QPageLayout::Portrait).height();
  int row = 0;
  while (row < t.zoneRows.size()) {
    const double top = pages.isEmpty() ? ZoneTitleHeight : 0.0;
    const int fit = std::max(1, int((available - top) / RowHeight) - 1);
    const int n = std::min(fit, int(t.zoneRows.size()) - row);
    pages.append({row, n});
    row += n;
  }
  return pages;
}

void drawZonePage(QPainter& p, const ReportText& t, int first, int n)
{
  const QRectF area = contentRect(QPageLayout::Portrait);
  double top = area.top();
  if (first == 0) {
    p.setPen(Qt::black);
    p.setFont(font(TextSize * 1.2, true));
    p.drawText(QRectF(area.left(), top, area.width(), ZoneTitleHeight), Qt::AlignLeft,
               ZoneTableTitle);
    top += ZoneTitleHeight;
  }
  drawRows(p, t.zoneHeader, t.zoneRows, ZoneColumns, top, area, first, n, false);
}

// The comparison's section on pages of its own, after the zones: its title,
// figures and the table's title on the first, the rows of the pairs over the
// change limit running on, the note below the last row.
constexpr double SectionTitleSize = TextSize * 1.4;

double sectionTitleHeight(const QString& title)
{
  QImage reference(1, 1, QImage::Format_RGB32);
  reference.setDotsPerMeterX(qRound(Dpi / 0.0254));
  reference.setDotsPerMeterY(qRound(Dpi / 0.0254));
  const QFontMetricsF metrics(font(SectionTitleSize, true), &reference);
  const QRectF r = metrics.boundingRect(
      QRectF(0, 0, contentRect(QPageLayout::Portrait).width(), 1e6), Qt::TextWordWrap, title);
  return r.height() + SectionTitleSize;
}

double comparisonHeadHeight(const ReportText& t)
{
  return sectionTitleHeight(t.comparisonTitle) + fieldListHeight(t.comparisonFields) +
         TextSize * 1.5 + ZoneTitleHeight;
}

QVector<QPair<int, int>> comparisonPages(const ReportText& t)
{
  QVector<QPair<int, int>> pages;
  if (t.comparisonTitle.isEmpty())
    return pages;
  const double available = contentRect(QPageLayout::Portrait).height();
  int row = 0;
  double top = comparisonHeadHeight(t);
  do {
    // Room for the header and the note.
    const int fit = std::max(1, int((available - top) / RowHeight) - 2);
    const int n = std::min(fit, int(t.changeRows.size()) - row);
    pages.append({row, std::max(0, n)});
    row += std::max(0, n);
    top = 0;
  } while (row < t.changeRows.size());
  return pages;
}

void drawComparisonPage(QPainter& p, const ReportText& t, int first, int n, bool lastPage)
{
  const QRectF area = contentRect(QPageLayout::Portrait);
  double top = area.top();
  p.setPen(Qt::black);
  if (first == 0) {
    const double h = sectionTitleHeight(t.comparisonTitle);
    p.setFont(font(SectionTitleSize, true));
    p.drawText(QRectF(area.left(), top, area.width(), h), Qt::AlignLeft | Qt::TextWordWrap,
               t.comparisonTitle);
    top = drawFieldList(p, t.comparisonFields, area, top + h) + TextSize * 1.5;
    p.setFont(font(TextSize * 1.2, true));
    p.drawText(QRectF(area.left(), top, area.width(), ZoneTitleHeight), Qt::AlignLeft,
               ChangeTableTitle);
    top += ZoneTitleHeight;
  }
  if (!t.changeHeader.isEmpty()) {
    drawRows(p, t.changeHeader, t.changeRows, ChangeColumns, top, area, first, n, false);
    top += RowHeight * (n + 1.5);
  }
  if (lastPage && !t.changeNote.isEmpty()) {
    p.setFont(font(TextSize));
    p.drawText(QRectF(area.left(), top, area.width(), RowHeight), Qt::AlignLeft, t.changeNote);
  }
}

QRectF fitted(const QRectF& area, double aspect)
{
  QSizeF s(area.width(), area.width() / aspect);
  if (s.height() > area.height())
    s = QSizeF(area.height() * aspect, area.height());
  return QRectF(area.left() + (area.width() - s.width()) / 2, area.top(), s.width(), s.height());
}

// The chart drawn into rect as vectors, at a layout size like the screen's.
void drawChart(QCPPainter& p, Chart& chart, const QRectF& area, bool adjustMargins,
               bool onScreenLayout)
{
  const ExportLook look(chart, adjustMargins, false);
  QRectF rect = area;
  double scale = rect.width() / ChartLogicalWidth;
  int w = int(ChartLogicalWidth);
  int h = std::max(1, int(rect.height() / scale));
  if (onScreenLayout && !chart.size().isEmpty()) {
    w = chart.width();
    h = chart.height();
    rect = fitted(area, double(w) / h);
    scale = rect.width() / w;
  }
  p.save();
  p.translate(rect.topLeft());
  p.scale(scale, scale);
  p.setClipRect(QRect(0, 0, w, h));
  p.setMode(QCPPainter::pmVectorized);
  chart.plot()->toPainter(&p, w, h);
  p.restore();
}

constexpr double CaptionHeight = 26.0;

QRectF figureArea(QPageLayout::Orientation o)
{
  QRectF area = contentRect(o);
  area.setTop(area.top() + CaptionHeight);
  return area;
}

void drawFigure(QCPPainter& p, const ReportFigure& f, QPageLayout::Orientation o)
{
  const QRectF area = figureArea(o);
  p.setFont(font(12, true));
  p.setPen(Qt::black);
  p.drawText(QRectF(area.left(), area.top() - CaptionHeight, area.width(), 20), Qt::AlignLeft,
             f.caption);
  if (f.prepare)
    f.prepare();
  if (f.chart) {
    drawChart(p, *f.chart, f.square ? fitted(area, 1.0) : area, f.adjustMargins, f.onScreenLayout);
  } else {
    const QImage& img = f.image;
    // Without the hint the PDF engine stores an opaque image as a JPEG.
    p.save();
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.drawImage(fitted(area, double(img.width()) / img.height()),
                img.convertToFormat(QImage::Format_RGB32));
    p.restore();
  }
}

QPageLayout::Orientation orientationOf(const ReportFigure& f)
{
  return f.square ? QPageLayout::Portrait : QPageLayout::Landscape;
}

bool fail(QString* error, const QString& path, const QString& reason)
{
  return writeFailed(error, QStringLiteral("report"), path, reason);
}

}  // namespace

int ReportPageCount(const ReportText& text, int figureCount)
{
  return int(layoutHeading(text).tableRowsPerPage.size()) + int(zonePages(text).size()) +
         int(comparisonPages(text).size()) + figureCount;
}

QSize ReportPicturePixels(const QSize& onScreen)
{
  if (onScreen.isEmpty())
    return onScreen;
  const QRectF placed =
      fitted(figureArea(QPageLayout::Landscape), double(onScreen.width()) / onScreen.height());
  return printPixels(onScreen, placed.width());
}

bool WriteReportPdf(const QString& path, const ReportText& text,
                    const QVector<ReportFigure>& figures, QString* error)
{
  for (const ReportFigure& f : figures) {
    if (!f.chart && f.image.isNull())
      return fail(error, path,
                  QStringLiteral("the picture of \"%1\" could not be made").arg(f.caption));
  }
  QByteArray bytes;
  QBuffer file(&bytes);
  file.open(QIODevice::WriteOnly);
  const HeadingLayout heading = layoutHeading(text);
  const QVector<QPair<int, int>> zones = zonePages(text);
  const int pages = ReportPageCount(text, int(figures.size()));
  {
    QPdfWriter pdf(&file);
    pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    pdf.setResolution(Dpi);
    pdf.setCreator(QStringLiteral("RZ-37m connect"));
    pdf.setTitle(text.title);
    pdf.setPageLayout(QPageLayout(A4, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QCPPainter painter;
    if (!painter.begin(&pdf))
      return fail(error, path, QStringLiteral("the PDF drawing could not be started"));
    int page = 0;
    for (const auto& [first, n] : heading.tableRowsPerPage) {
      if (page > 0)
        pdf.newPage();
      const QRectF area = contentRect(QPageLayout::Portrait);
      const double top = page == 0 ? drawFields(painter, text, area) : area.top();
      drawTable(painter, text, top, area, first, n);
      drawFooter(painter, QPageLayout::Portrait, ++page, pages);
    }
    for (const auto& [first, n] : zones) {
      pdf.newPage();
      drawZonePage(painter, text, first, n);
      drawFooter(painter, QPageLayout::Portrait, ++page, pages);
    }
    const QVector<QPair<int, int>> comparison = comparisonPages(text);
    for (const auto& [first, n] : comparison) {
      pdf.newPage();
      drawComparisonPage(painter, text, first, n, first + n == text.changeRows.size());
      drawFooter(painter, QPageLayout::Portrait, ++page, pages);
    }
    for (const ReportFigure& f : figures) {
      const auto o = orientationOf(f);
      pdf.setPageLayout(QPageLayout(A4, o, QMarginsF(0, 0, 0, 0)));
      pdf.newPage();
      drawFigure(painter, f, o);
      drawFooter(painter, o, ++page, pages);
    }
    painter.end();
  }
  QString reason;
  if (!writeFileAtomically(path, bytes, &reason))
    return fail(error, path, reason);
  return true;
}
