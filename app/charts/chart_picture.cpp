// Picture output of a chart: BMP and JPEG through QImage, PDF as vector drawing.
// Each picture is made in memory and then written as a whole file, so a
// failure leaves an existing file as it was and reports why.

#include "charts/chart_base.h"
#include "charts/write_failure.h"
#include "common/atomic_file.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>

namespace {

bool fail(QString* error, const QString& path, const QString& reason)
{
  return writeFailed(error, QStringLiteral("picture"), path, reason);
}

}  // namespace

QImage Chart::picture() const
{
  const QSize size = this->size();
  const_cast<Chart*>(this)->fitForPicture();
  ++m_drawCount;
  return m_plot->toPixmap(size.width(), size.height(), 1.0)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

bool Chart::writePicture(const QString& path, const char* format, int quality, QString* error)
{
  const QImage image = picture();
  // A chart with no size on screen gives no picture; an empty file would look
  // like a saved one.
  if (image.isNull())
    return fail(error, path,
                QStringLiteral("the chart gave no picture (it has no size on screen)"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) {
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
  }
  if (!writer.write(image))
    return fail(error, path, writer.errorString());
  QString reason;
  if (!writeFileAtomically(path, bytes, &reason))
    return fail(error, path, reason);
  return true;
}

bool Chart::saveBmp(const QString& path, QString* error)
{
  return writePicture(path, "bmp", -1, error);
}

bool Chart::saveJpeg(const QString& path, int quality, QString* error)
{
  return writePicture(path, "jpeg", std::clamp(quality, 0, 100), error);
}

bool Chart::savePng(const QString& path, QString* error)
{
  return writePicture(path, "png", -1, error);
}

bool Chart::savePdf(const QString& path, QString* error)
{
  const QSize size = this->size();
  if (size.isEmpty())
    return fail(error, path,
                QStringLiteral("the chart gave no picture (it has no size on screen)"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    // Fonts are given in points: at the screen's resolution they keep the
    // proportions they have on screen (the writer's default 1200 dpi makes
    // them six times too large against the drawing).
    pdf.setResolution(logicalDpiY());
    pdf.setCreator(QStringLiteral("RZ-37m connect"));
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QCPPainter painter;
    if (!painter.begin(&pdf))
      return fail(error, path, QStringLiteral("the PDF drawing could not be started"));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setWindow(QRect(QPoint(0, 0), size));
    fitForPicture();
    ++m_drawCount;
    m_plot->toPainter(&painter, size.width(), size.height());
    painter.end();
  }
  QString reason;
  if (!writeFileAtomically(path, bytes, &reason))
    return fail(error, path, reason);
  return true;
}
