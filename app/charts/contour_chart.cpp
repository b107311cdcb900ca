#include "charts/contour_chart.h"

#include <qcustomplot.h>

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double LineWidth = 1.0;
// Room kept free between a text and the frame, in the drawing's pixels.
constexpr double TextGap = 1.0;
// Points of a piece tried for its text after the third.
constexpr int MoreSpots = 12;

QColor colorOf(unsigned bgr)
{
  return QColor(static_cast<int>(bgr & 0xFFu), static_cast<int>((bgr >> 8) & 0xFFu),
                static_cast<int>((bgr >> 16) & 0xFFu));
}

// The room a text takes around the start of its baseline.
QRectF textExtent(const QFontMetricsF& fm, const QString& text)
{
  return fm.boundingRect(text).united(
      QRectF(0.0, -fm.ascent(), fm.horizontalAdvance(text), fm.ascent() + fm.descent()));
}

// The texts already placed, sorted into cells of about a text's size so that
// a new one is only checked against its neighbours (a large map has many
// thousands of pieces).
class TextRoom {
 public:
  // gap: the room kept free around each text, so that two texts side by side
  // never read as one number ("6,249,73").
  TextRoom(const QRectF& area, const QSizeF& cell, const QSizeF& gap)
      : m_area(area),
        m_gap(gap),
        m_cell(std::max(cell.width(), 1.0), std::max(cell.height(), 1.0)),
        m_columns(std::max(1, static_cast<int>(std::ceil(area.width() / m_cell.width())))),
        m_lines(std::max(1, static_cast<int>(std::ceil(area.height() / m_cell.height())))),
        m_cells(static_cast<qsizetype>(m_columns) * m_lines)
  {
  }

  // The rectangle moved inside the area; empty when it cannot fit.
  QRectF inside(const QRectF& r) const
  {
    if (r.width() > m_area.width() || r.height() > m_area.height())
      return {};
    QRectF out = r;
    out.moveLeft(std::clamp(r.left(), m_area.left(), m_area.right() - r.width()));
    out.moveTop(std::clamp(r.top(), m_area.top(), m_area.bottom() - r.height()));
    return out;
  }

  bool isFree(const QRectF& r) const
  {
    const auto [x0, x1, y0, y1] = span(r);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (const QRectF& taken : m_cells[static_cast<qsizetype>(y) * m_columns + x])
          if (taken.intersects(r))
            return false;
    return true;
  }

  void take(const QRectF& r)
  {
    const QRectF kept = r.adjusted(-m_gap.width(), -m_gap.height(), m_gap.width(), m_gap.height());
    const auto [x0, x1, y0, y1] = span(kept);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        m_cells[static_cast<qsizetype>(y) * m_columns + x].push_back(kept);
  }

 private:
  // The first and last cell columns and lines a rectangle touches.
  std::array<int, 4> span(const QRectF& r) const
  {
    const auto at = [](double v, double origin, double size, int n) {
      return std::clamp(static_cast<int>(std::floor((v - origin) / size)), 0, n - 1);
    };
    return {at(r.left(), m_area.left(), m_cell.width(), m_columns),
            at(r.right(), m_area.left(), m_cell.width(), m_columns),
            at(r.top(), m_area.top(), m_cell.height(), m_lines),
            at(r.bottom(), m_area.top(), m_cell.height(), m_lines)};
  }

  QRectF m_area;
  QSizeF m_gap;
  QSizeF m_cell;
  int m_columns;
  int m_lines;
  QVector<QVector<QRectF>> m_cells;
};

// The k-th point of a piece tried for its text: the third first, then points
// spread along the rest of the piece, then its first two; -1 past the last.
int spotOf(int count, int k)
{
  if (k == 0)
    return 2;
  const int stride = std::max(1, (count - 3 + MoreSpots - 1) / MoreSpots);
  const int along = count > 3 ? (count - 3 + stride - 1) / stride : 0;
  if (k <= along)
    return 3 + (k - 1) * stride;
  k -= along;
  return k == 1 ? 1 : k == 2 ? 0 : -1;
}

}  // namespace

// Draws the level lines and their texts inside the axis rectangle, above the
// grid, in the coordinates of the chart's bottom and left axes.
class ContourLayer : public QCPLayerable {
 public:
  ContourLayer(QCustomPlot* plot, ContourChart* chart)
      : QCPLayerable(plot, QStringLiteral("main")), m_chart(chart)
  {
  }

  QPointF toPixel(const ContourPoint& p) const
  {
    const QCustomPlot* plot = parentPlot();
    return QPointF(plot->xAxis->coordToPixel(p.x), plot->yAxis->coordToPixel(p.z));
  }

 protected:
  QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }

  void applyDefaultAntialiasingHint(QCPPainter* painter) const override
  {
    applyAntialiasingHint(painter, true, QCP::aePlottables);
  }

  void draw(QCPPainter* painter) override
  {
    if (!m_chart->m_visible) {
      m_chart->m_drawn.clear();
      return;
    }
    const ContourLines& lines = m_chart->m_lines;
    QPolygonF px;
    for (const ContourPiece& piece : lines.pieces) {
      painter->setPen(QPen(m_chart->levelColor(piece.level), LineWidth));
      px.resize(0);
      for (int i = 0; i < piece.count; ++i)
        px << toPixel(lines.point(piece, i));
      painter->drawPolyline(px);
    }
    painter->setFont(m_chart->labelFont());
    m_chart->m_drawn = m_chart->placeTexts(painter->device());
    m_chart->m_drawnArea = clipRect();
    for (const ContourText& t : m_chart->m_drawn) {
      painter->setPen(t.color);
      painter->drawText(t.pixel, t.text);
    }
  }

 private:
  ContourChart* m_chart;
};

// The marked nodes: a square outline around each, over the level lines.
class MarkLayer : public QCPLayerable {
 public:
  MarkLayer(QCustomPlot* plot, ContourChart* chart)
      : QCPLayerable(plot, QStringLiteral("main")), m_chart(chart)
  {
  }

 protected:
  QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override
  {
    painter->setAntialiasing(false);
  }

  void draw(QCPPainter* painter) override
  {
    m_chart->m_drawnMarks = 0;
    const QVector<bool>& marks = m_chart->m_marks;
    const int columns = m_chart->m_markColumns;
    if (!m_chart->m_visible || columns <= 0 || marks.isEmpty())
      return;
    const QCPAxis* xAxis = parentPlot()->xAxis;
    const QCPAxis* yAxis = parentPlot()->yAxis;
    // Nodes on the frame (the map's first and last column and line) count.
    const QRect area = clipRect().adjusted(-2, -2, 2, 2);
    if (clipRect().isEmpty())  // not laid out yet: nothing to see
      return;
    // Half the outline's side: a third of a cell, but always visible and never
    // larger than a small ring.
    const double cell = std::min(std::abs(xAxis->coordToPixel(1) - xAxis->coordToPixel(0)),
                                 std::abs(yAxis->coordToPixel(1) - yAxis->coordToPixel(0)));
    const double half = std::clamp(cell / 3.0, 1.0, 5.0);
    QVector<bool> taken(static_cast<qsizetype>(area.width() + 1) * (area.height() + 1), false);
    painter->setPen(QPen(ContourChart::markColor(), half >= 2.0 ? 1.5 : 1.0));
    painter->setBrush(half >= 2.0 ? QBrush(Qt::NoBrush) : QBrush(ContourChart::markColor()));
    const int lines = static_cast<int>(marks.size() / columns);
    for (int z = 0; z < lines; ++z)
      for (int x = 0; x < columns; ++x) {
        if (!marks[static_cast<qsizetype>(z) * columns + x])
          continue;
        const QPointF at(xAxis->coordToPixel(x), yAxis->coordToPixel(z));
        const QPoint px = at.toPoint();
        if (!area.contains(px))
          continue;
        const qsizetype key =
            static_cast<qsizetype>(px.y() - area.top()) * (area.width() + 1) + px.x() - area.left();
        if (taken[key])
          continue;
        taken[key] = true;
        painter->drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
        ++m_chart->m_drawnMarks;
      }
  }

 private:
  ContourChart* m_chart;
};

ContourChart::ContourChart(QWidget* parent) : LinearChart(parent)
{
  m_layer = new ContourLayer(plot(), this);
  new MarkLayer(plot(), this);
  bottomAxis().setRange(0, 12);
  bottomAxis().setIncrement(1);
  leftAxis().setRange(0, 6);
  leftAxis().setIncrement(1);
}

ContourChart::~ContourChart() = default;

void ContourChart::setContours(ContourLines lines, QVector<QColor> levelColors,
                               QVector<ContourLabel> labels)
{
  m_lines = std::move(lines);
  m_colors = std::move(levelColors);
  m_labels = std::move(labels);
  scheduleReplot();
}

void ContourChart::clearContours()
{
  setContours({}, {}, {});
  setMarks(0, {});
}

void ContourChart::setMarks(int columns, QVector<bool> marks)
{
  m_markColumns = std::max(0, columns);
  m_marks = std::move(marks);
  scheduleReplot();
}

QColor ContourChart::markColor()
{
  return QColor(220, 0, 0);
}

QColor ContourChart::levelColor(int level) const
{
  return level >= 0 && level < m_colors.size() ? m_colors[level] : QColor(Qt::black);
}

void ContourChart::setContoursVisible(bool on)
{
  m_visible = on;
  scheduleReplot();
}

QFont ContourChart::labelFont() const
{
  QFont f(QStringLiteral("Times New Roman"));
  f.setBold(true);
  f.setPointSize(isZoomed() || !gradient() ? LabelPointSizeLarge : LabelPointSize);
  return f;
}

QVector<ContourText> ContourChart::texts() const
{
  if (!m_visible)
    return {};
  plotArea();  // brings the axes' pixel mapping up to the widget's size
  return placeTexts(this);
}

QVector<ContourText> ContourChart::placeTexts(const QPaintDevice* device) const
{
  QVector<ContourText> out;
  if (!m_visible || m_labels.isEmpty())
    return out;
  const QFont font = labelFont();
  const QFontMetricsF fm(font, device);
  const QRectF frame = plot()->axisRect()->rect();
  // A pixel off the frame, so that no text touches it.
  const QRectF area = frame.adjusted(TextGap, TextGap, -TextGap, -TextGap);
  TextRoom room(area, QSizeF(fm.horizontalAdvance(QStringLiteral("00,00")), fm.height()),
                QSizeF(fm.horizontalAdvance(u' '), TextGap));
  QHash<QString, QRectF> extents;  // ten levels, ten texts
  const auto fits = [&](const ContourPoint& p, const QRectF& extent, QPointF* baseline) {
    const QPointF at = m_layer->toPixel(p);
    if (!frame.contains(at))
      return QRectF();
    const QRectF r = room.inside(extent.translated(at));
    if (r.isEmpty() || !room.isFree(r))
      return QRectF();
    *baseline = at + (r.topLeft() - extent.translated(at).topLeft());
    return r;
  };
  for (const ContourLabel& l : m_labels) {
    auto e = extents.find(l.text);
    if (e == extents.end())
      e = extents.insert(l.text, textExtent(fm, l.text));
    const bool onPiece = l.piece >= 0 && l.piece < m_lines.pieces.size();
    const ContourPiece* piece = onPiece ? &m_lines.pieces[l.piece] : nullptr;
    for (int k = 0;; ++k) {
      // Without its piece a text has its own point only.
      const int i = piece ? spotOf(piece->count, k) : k == 0 ? 2 : -1;
      if (i < 0)
        break;
      QPointF baseline;
      const QRectF r = fits(piece ? m_lines.point(*piece, i) : l.at, *e, &baseline);
      if (r.isEmpty())
        continue;
      room.take(r);
      out.push_back({l.level, l.text, baseline, r, colorOf(l.color), font});
      break;
    }
  }
  return out;
}
