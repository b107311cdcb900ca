#pragma once
// The history of the changes made to the measurement grid, behind Edit > Undo
// and Redo and the `undo` and `redo` of rz37m-tool's `edit` command.
//
// Each entry is a named change that can be undone and redone any number of
// times in turn. An entry keeps only what it needs to go back (the rows a
// delete took, the place of a separator), never a copy of the grid: undoing a
// delete of 100 000 counts costs about as much as the delete did.

#include "data/count_editing.h"
#include "data/measurement_grid.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One reversible change of the grid. The history applies it once; from then on
// revert() and apply() alternate, each on the grid exactly as the other left it.
class GridChange {
 public:
  virtual ~GridChange() = default;
  // What the change did, as the Edit menu names it: "delete 3 counts".
  virtual QString name() const = 0;
  virtual CountEdit apply(MeasurementGrid& grid) = 0;
  virtual CountEdit revert(MeasurementGrid& grid) = 0;
};

class EditHistory : public QObject {
  Q_OBJECT
 public:
  explicit EditHistory(MeasurementGrid& grid, QObject* parent = nullptr);
  ~EditHistory() override;

  // "Insert separator" and "Delete count(s)" as count_editing runs them,
  // recorded when they changed the grid.
  CountEdit insertSeparator(int top);
  CountEdit deleteCounts(int top, int bottom);

  // Applies a change and records it if the grid changed. A change that changes
  // nothing leaves the history as it was, redo list included; one that changes
  // the grid ends what could be redone.
  CountEdit perform(std::unique_ptr<GridChange> change);

  bool canUndo() const { return m_done > 0; }
  bool canRedo() const { return m_done < m_changes.size(); }
  // "Undo delete 3 counts", or "Undo" when there is nothing to undo.
  QString undoText() const;
  QString redoText() const;  // "Redo insert separator", or "Redo"
  // How many entries are done: the same number again means the same grid
  // only while no new edit has replaced the entries above it.
  size_t position() const { return m_done; }

  // What the undo or redo did to the grid; `changed` is false when there was
  // nothing to undo or redo.
  CountEdit undo();
  CountEdit redo();

  // New data: nothing before them can be undone.
  void clear();

 Q_SIGNALS:
  // What can be undone or redone, or its name, changed.
  void changed();

 private:
  MeasurementGrid& m_grid;
  std::vector<std::unique_ptr<GridChange>> m_changes;
  size_t m_done = 0;  // m_changes[0, m_done) can be undone, the rest redone
};
