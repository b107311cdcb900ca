#pragma once
// Every dialog and message box the program shows goes through this seam, so that
// tests can answer them and read what would have been shown.

#include <QString>
#include <QStringList>

#include <optional>

struct ReportPeople;

class Prompts {
 public:
  enum class Answer { Yes, No, Retry, Ok, Cancel, Save, Discard, Closed };
  enum class Icon { Information, Warning, Error, Question };

  struct FileRequest {
    QString caption;
    QString folder;        // starting folder
    QString proposedName;  // file name proposed (save dialogs)
    QString filter;        // "Comma Separated Values Files|*.csv"
    // Where given, set to the filter the user left chosen (0 = the first);
    // save dialogs whose filters are formats tell by it what to write.
    int* chosenFilter = nullptr;
  };

  virtual ~Prompts() = default;

  // The chosen path, or nothing when the user cancels.
  virtual std::optional<QString> openFile(const FileRequest& request) = 0;
  virtual std::optional<QString> saveFile(const FileRequest& request) = 0;

  // A message box with one OK button.
  virtual void message(const QString& text, const QString& caption = {},
                       Icon icon = Icon::Information) = 0;

  // The short sound of input refused (a record number that does not exist).
  // Silent where no one is at the screen.
  virtual void beep() {}

  // A question with the buttons named; returns the one pressed, or Closed.
  virtual Answer question(const QString& caption, const QString& text, const QList<Answer>& buttons,
                          Answer defaultButton, Icon icon, int height = 0) = 0;

  // A colour as 0x00BBGGRR, or nothing when the user cancels.
  virtual std::optional<unsigned> chooseColor(unsigned initial) = 0;
  // The inspection report's title, object and operator, offered as last
  // answered; nothing when the user cancels. Where no one is at the screen the
  // last answers stand.
  virtual std::optional<ReportPeople> reportPeople(const ReportPeople& last);
};
