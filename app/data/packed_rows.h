#pragma once
// Grid rows as texts (GridRow) and as the grid keeps them (PackedRows).

#include <QString>
#include <QStringView>
#include <QVector>

#include <array>
#include <optional>

// One row as two texts: how rows are built by hand and handed around in small
// numbers (a download, a test). The grid itself keeps rows packed.
struct GridRow {
  std::array<QString, 2> cell;
};

// Rows packed in eight bytes each: a count as its number, its time in seconds
// and its Br in hundredths; a row whose texts are both empty as nothing at all;
// any other row (headers, the file list, an odd time, a Br text that its number
// would not print back the same, a number that is not the plain decimal) as its
// two texts, kept aside. A row gives back exactly the texts it was made of.
class PackedRows {
 public:
  PackedRows() = default;
  explicit PackedRows(const QVector<GridRow>& rows);

  int size() const { return static_cast<int>(m_rows.size()); }
  bool isEmpty() const { return m_rows.isEmpty(); }
  void reserve(qsizetype rows) { m_rows.reserve(rows); }

  GridRow operator[](int row) const;
  QString cell(int row, int col) const;
  QVector<GridRow> toVector() const;

  void append(const GridRow& row);
  void appendBlank();
  // A count as a loader reads it; the caller knows the texts are regular:
  // seconds of a "hh:mm:ss" (hh up to 99) and Br in hundredths within BrRange.
  void appendCount(int number, int seconds, int brHundredths);
  // The rows first..first+n-1, raw texts copied.
  PackedRows mid(int first, int n) const;

  // Numbers without text. hasBr: the Br cell is not empty. brValue: what
  // numfmt::readReal makes of the Br cell. timeOf: the last 8 characters of
  // the count cell.
  bool hasBr(int row) const;
  bool hasCountCell(int row) const;
  bool countCellIs(int row, QStringView text) const;
  bool brValue(int row, double* value) const;
  std::optional<int> brHundredths(int row) const;
  // The count cell is empty or reads "(row - 1)) " and 8 characters.
  bool numberedAsRow(int row, int gridRow) const;
  // The measurement file line of a row whose Br cell is not empty: the last 8
  // characters of its count cell, ";" and Br, with no line end.
  void appendCountLine(int row, QByteArray* out) const;

  static constexpr int MinBr = -999;  // "-9,99"
  static constexpr int MaxBr = 9999;  // "99,99"
  static constexpr int MaxNumber = (1 << 29) - 1;

 private:
  friend class MeasurementGrid;
  enum Kind : quint8 { Blank, Count, Raw };
  struct Packed {
    quint64 kind : 2;
    quint64 seconds : 19;
    quint64 br : 14;     // hundredths - MinBr
    quint64 value : 29;  // count number, or the index of the raw texts
  };
  static_assert(sizeof(Packed) == 8);

  Packed pack(const GridRow& row);  // takes a raw slot when the row needs one
  void release(const Packed& p);    // gives a raw slot back
  void set(int row, const GridRow& texts);
  void insertRows(int at, const PackedRows& rows);
  void insertBlanks(int at, int n);
  void removeRows(int first, int n);
  void resize(int n);
  // Renumbers one row as renumberCounts does; true when it changed.
  bool renumber(int row);
  const std::array<QString, 2>& raw(const Packed& p) const { return m_raw[p.value]; }
  static QString countCell(const Packed& p);
  static QString brCell(const Packed& p);

  QVector<Packed> m_rows;
  QVector<std::array<QString, 2>> m_raw;
  QVector<quint32> m_freeRaw;
};
