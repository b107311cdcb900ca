#pragma once
// The contour plot of a map: level lines traced on the map grid, each level in
// its colour, and the level's text at the third point of each piece. Lines and
// texts are drawn by the plot itself, so the picture output carries them, and
// they follow a rectangle zoom. The bottom axis holds the columns, the left axis
// the lines of the map.
//
// A text never covers another and never crosses the axis rectangle's edge: the
// texts are placed each time the plot is drawn, measured with the font of that
// drawing on its device (screen, picture, PDF page or report), since pictures
// write them larger and a page at another resolution. A text that would cover
// an earlier one moves along its piece; where no point of the piece has room
// it is left out. At an edge it moves inwards just enough to stay whole.

#include "analysis/contour_trace.h"
#include "charts/linear_chart.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

class ContourLayer;
class MarkLayer;

// A level text as drawn: where its baseline starts and the room it takes (in
// the drawing's pixels), in what colour and font.
struct ContourText {
  int level = 0;
  QString text;
  QPointF pixel;
  QRectF rect;
  QColor color;
  QFont font;
};

class ContourChart : public LinearChart {
  Q_OBJECT

 public:
  explicit ContourChart(QWidget* parent = nullptr);
  ~ContourChart() override;

  // The traced lines, the colour of each level (by level index) and the texts.
  void setContours(ContourLines lines, QVector<QColor> levelColors, QVector<ContourLabel> labels);
  void clearContours();
  const ContourLines& contourLines() const { return m_lines; }
  QColor levelColor(int level) const;

  // Nodes of the map to outline in red: marks[z * columns + x] for column x
  // (bottom axis) and line z (left axis). Nodes closer than a pixel are drawn
  // once, so a large map costs no more than the plot has pixels.
  void setMarks(int columns, QVector<bool> marks);
  const QVector<bool>& marks() const { return m_marks; }
  int markColumns() const { return m_markColumns; }
  static QColor markColor();
  // How many outlines the last drawing made.
  int drawnMarks() const { return m_drawnMarks; }

  void setContoursVisible(bool on);  // the series' active flag
  bool contoursVisible() const { return m_visible; }

  // The texts the next drawing on screen writes, in drawing order.
  QVector<ContourText> texts() const;
  // The texts of the last drawing of any kind, as placed for it, and the axis
  // rectangle they were kept inside.
  const QVector<ContourText>& drawnTexts() const { return m_drawn; }
  QRectF drawnArea() const { return m_drawnArea; }

  // Larger texts while a rectangle zoom is shown or the background is plain
  // (as for a picture), so they stay readable.
  static constexpr int LabelPointSize = 9;
  static constexpr int LabelPointSizeLarge = 15;
  QFont labelFont() const;

 private:
  friend class ContourLayer;
  friend class MarkLayer;
  // Places the texts for a drawing on `device` inside the axis rectangle.
  QVector<ContourText> placeTexts(const QPaintDevice* device) const;

  ContourLines m_lines;
  QVector<ContourText> m_drawn;
  QRectF m_drawnArea;
  QVector<QColor> m_colors;
  QVector<ContourLabel> m_labels;
  ContourLayer* m_layer = nullptr;
  QVector<bool> m_marks;
  int m_markColumns = 0;
  int m_drawnMarks = 0;
  bool m_visible = true;
};
