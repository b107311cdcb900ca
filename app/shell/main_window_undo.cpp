// Edit > Undo and Redo over the grid's edits. The history itself is the
// document's; an undo or redo ends in the same AfterCountEdit, and so the
// same rebuild, as the edit it takes back or puts again.

#include "shell/main_window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

void TForm1::createEditMenu()
{
  MainEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
  Undo1 = MainEdit->addAction(QStringLiteral("&Undo"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = MainEdit->addAction(QStringLiteral("&Redo"));
  // Both usual keys: Ctrl+Shift+Z where desktops use it, Ctrl+Y for hands
  // used to the other.
  Redo1->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(Undo1, &QAction::triggered, this, &TForm1::Undo1Click);
  connect(Redo1, &QAction::triggered, this, &TForm1::Redo1Click);
  connect(&document().history(), &EditHistory::changed, this, &TForm1::UpdateEditMenu);
  // A request to the instrument may have begun since the last change.
  connect(MainEdit, &QMenu::aboutToShow, this, &TForm1::UpdateEditMenu);
  Undo1->setEnabled(false);
  Redo1->setEnabled(false);
}

void TForm1::UpdateEditMenu()
{
  const bool allowed = CountEditingAllowed();
  // "U" and "R" are the items' Alt letters.
  const EditHistory& history = document().history();
  Undo1->setText(u'&' + history.undoText());
  Undo1->setEnabled(allowed && history.canUndo());
  Redo1->setText(u'&' + history.redoText());
  Redo1->setEnabled(allowed && history.canRedo());
}

void TForm1::Undo1Click()
{
  if (!CountEditingAllowed())
    return;
  AfterCountEdit(document().undo());
}

void TForm1::Redo1Click()
{
  if (!CountEditingAllowed())
    return;
  AfterCountEdit(document().redo());
}
