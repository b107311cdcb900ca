#pragma once
// The measurements the program works on, with everything that belongs to them:
// the grid, its edit history, the options that change what is computed from
// it, the counts marked on the linear chart, the mode, where the data came
// from and whether they were changed since they were loaded or saved.
//
// The window shows the document and changes it through these operations; it
// keeps none of this in its widgets. Every change is told by a signal, and
// only a real change: setting an option to the value it has says nothing.

#include "analysis/view_options.h"
#include "data/count_editing.h"
#include "data/data_origin.h"
#include "data/edit_history.h"
#include "data/measurement_grid.h"
#include "data/survey_record.h"

#include <QObject>

#include <set>

enum class DocumentMode {
  Empty,         // nothing shown yet: the grid is the file list's empty layout
  FileList,      // the grid holds an instrument's file list (or its empty layout)
  Measurements,  // the grid holds counts from a file or a download
};

class MeasurementDocument : public QObject {
  Q_OBJECT
 public:
  explicit MeasurementDocument(QObject* parent = nullptr);
  ~MeasurementDocument() override;

  // The grid is changed in place by the instrument's file list; counts are
  // changed only through loadMeasurements and the edits below.
  MeasurementGrid& grid() { return m_grid; }
  const MeasurementGrid& grid() const { return m_grid; }
  const EditHistory& history() const { return m_history; }

  DocumentMode mode() const { return m_mode; }
  bool hasMeasurements() const { return m_mode == DocumentMode::Measurements; }
  const DataOrigin& origin() const { return m_origin; }
  // Edited since loaded or last saved whole. Undoing back to that state
  // clears it again; redoing sets it.
  bool changed() const { return m_changed; }

  // New measurements from `origin`: a new history, nothing changed, no marks.
  void loadMeasurements(QVector<GridRow> rows, const DataOrigin& origin);
  void loadMeasurements(PackedRows rows, const DataOrigin& origin);
  // The instrument's file list in place of the measurements: the empty list
  // layout, no origin, no history.
  void showFileList();
  // Back to the start: as showFileList, in the empty mode.
  void clear();

  // The edits of the counts, recorded in the history. An edit that changed
  // the grid marks the data changed and takes the marks off.
  CountEdit insertSeparator(int top);
  CountEdit deleteCounts(int top, int bottom);
  CountEdit undo();
  CountEdit redo();
  // The data were written whole to a file: what is shown now is saved.
  void markSaved();

  // Options.
  const MeasurementOptions& options() const { return m_options; }
  void setOptions(const MeasurementOptions& options);
  void setRemoveTrend(bool on);
  void setStress(bool on);
  void setStressLaw(const StressLaw& law);
  void setTranspose(bool on);
  void setArrangeByRecord(bool on);
  void setView(ViewKind view);
  // Brought into the ranges the window's bars offer: X 2..999, Y 2..99,
  // dX and dY 1..99.
  void setCustomGrid(CustomGrid grid);

  // Counts marked on the linear chart ("Select on graph"), by grid row. Only
  // rows holding a number are marked. The marks go whenever the values drawn
  // change: new data, an edit, the trend, the unit, the stress law, or the
  // whole file drawn again when the record display is left.
  const std::set<int>& markedRows() const { return m_marks; }
  void markRows(int first, int last);
  void unmarkRows(int first, int last);
  void clearMarks();

 Q_SIGNALS:
  // The counts were replaced (a load) or edited (an edit, undo or redo).
  void gridChanged();
  void optionsChanged();
  // The view on display is another one (after optionsChanged).
  void viewChanged(ViewKind view);
  void modeChanged(DocumentMode mode);
  void changedFlagChanged(bool changed);
  void marksChanged();

 private:
  CountEdit afterEdit(const CountEdit& edit, size_t positionBefore, bool newEdit);
  void setMode(DocumentMode mode);
  void setChanged(bool changed);
  void setOption(MeasurementOptions options, bool dropMarks);
  void leaveMeasurements(DocumentMode mode);

  MeasurementGrid m_grid;
  EditHistory m_history{m_grid};
  MeasurementOptions m_options;
  std::set<int> m_marks;
  DocumentMode m_mode = DocumentMode::Empty;
  DataOrigin m_origin;
  bool m_changed = false;
  // The history's position when the data were loaded or saved; -1 once the
  // entries that led there are gone (undone, then replaced by another edit).
  long long m_savedPosition = 0;

  // --- The survey record that goes with the data.
 public:
  // Filled from the origin by a load (what a download knows), emptied when
  // the measurements go; it never marks the measurements changed.
  const SurveyRecord& survey() const { return m_survey; }
  void setSurvey(const SurveyRecord& survey);
  // The measurement file whose record the details are written beside at once:
  // the file opened, or the one the data were last saved to whole. Empty for
  // a download not yet saved, whose details wait for its first save.
  const QString& surveyFile() const { return m_surveyFile; }
  void setSurveyFile(const QString& measurementPath) { m_surveyFile = measurementPath; }
 Q_SIGNALS:
  void surveyChanged();

 private:
  SurveyRecord m_survey;
  QString m_surveyFile;
};
