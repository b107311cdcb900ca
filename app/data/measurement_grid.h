#pragma once
// The one store of measurements: a two-column grid of cell texts, kept packed.
//
// Row 0 is the header row, row 1 the return row, counts and separators start at
// row 2. The same indexing is used everywhere; only the view adapter maps row 0
// to the header of a table view and hides rows. In file-list mode the rows from
// 1 on hold the instrument's directory instead.

#include "data/packed_rows.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// First and last row of a record; `count` is 0 for an empty record, whose
// last row is then first - 1.
struct RecordRows {
  int first = 0;
  int last = -1;
  int count = 0;
};

class MeasurementGrid : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int FileListRows = 32;

  explicit MeasurementGrid(QObject* parent = nullptr);

  // Grid access in grid rows. A row or column outside the grid reads as "".
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  QString cell(int row, int col) const;
  GridRow row(int row) const;
  void setCell(int row, int col, const QString& text);
  void setRowCount(int rows);  // new rows are empty; at least 1 row (the header)

  // Replaces every row at once (loaders build the new grid aside, then swap it in,
  // so a failed load leaves the grid as it was).
  void replaceRows(QVector<GridRow> rows);
  void replaceRows(PackedRows rows);
  // Every row as texts: for small grids (a file list, a test).
  QVector<GridRow> rows() const { return m_rows.toVector(); }
  const PackedRows& packedRows() const { return m_rows; }

  // The numbers of a row without building its texts (see PackedRows). A row
  // outside the grid reads as empty.
  bool hasBr(int row) const { return inGrid(row) && m_rows.hasBr(row); }
  bool hasCountCell(int row) const { return inGrid(row) && m_rows.hasCountCell(row); }
  bool brValue(int row, double* value) const { return inGrid(row) && m_rows.brValue(row, value); }

  void insertGridRow(int row);                                 // an empty row before `row`
  void insertGridRows(int row, const QVector<GridRow>& rows);  // before `row`, in one change
  void insertGridRows(int row, const PackedRows& rows);
  void removeGridRows(int first, int last);

  // Column 0 of every non-empty count cell from fromRow on becomes
  // "(row - 1)) " + its last 8 characters, as one model change; a packed count
  // only gets its number, so 100 000 of them take a few hundred microseconds.
  void renumberCounts(int fromRow);
  // renumberCounts would leave the count cell of `row` as it is.
  bool numberedAsRow(int row) const { return !inGrid(row) || m_rows.numberedAsRow(row, row); }

  // Row heights as the form sets them: -1 hides a row. Only row 1 is ever hidden.
  bool isRowHidden(int row) const;
  void setRowHidden(int row, bool hidden);

  // Whether the view lets the user select a range of rows (measurement mode).
  bool rangeSelect() const { return m_rangeSelect; }
  void setRangeSelect(bool on);

  // The file-list state the program starts in: 32 empty rows under the headers.
  void resetToFileList();
  bool isFileListHeader() const;

  // Record rules.
  RecordRows findRecord(int k) const;
  int countRecords() const;  // 1 + empty Br cells in rows 2..RowCount-1
  static QString countNumberCell(int row, const QString& time);  // "n) time"
  static QString timeOf(const QString& countCell);               // the last 8 characters

  // QAbstractTableModel: one Qt row per grid row, row 0 included.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 Q_SIGNALS:
  void rowVisibilityChanged(int row, bool hidden);
  void rangeSelectChanged(bool on);

 private:
  bool inGrid(int row) const { return row >= 0 && row < RowCount(); }
  PackedRows m_rows;
  QVector<int> m_hiddenRows;
  bool m_rangeSelect = false;
};

inline const QString FileNameHeader = QStringLiteral(" File name");
inline const QString SizeHeader = QStringLiteral(" Size, bytes");
inline const QString TimeHeader = QStringLiteral(" Time");
inline const QString BrHeader = QStringLiteral(" Br, mT");
inline const QString ReturnText = QStringLiteral("Return");
