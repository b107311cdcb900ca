#pragma once
// Prompts for tests: answers are queued in advance, everything shown is recorded.

#include "common/prompts.h"
#include "export/report_settings.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

class ScriptedPrompts : public Prompts {
 public:
  struct Question {
    QString caption;
    QString text;
    QList<Answer> buttons;
    Answer defaultButton;
    int height;
  };

  QQueue<std::optional<QString>> openAnswers;
  QQueue<std::optional<QString>> saveAnswers;
  QQueue<Answer> questionAnswers;
  QQueue<std::optional<unsigned>> colorAnswers;
  // The report dialog's answer; without it the last answers stand.
  std::function<std::optional<ReportPeople>(const ReportPeople&)> reportPeopleAnswer;

  QList<FileRequest> openRequests;
  QList<FileRequest> saveRequests;
  QStringList messages;
  QStringList messageCaptions;
  QList<Question> questions;
  int beeps = 0;

  std::optional<QString> openFile(const FileRequest& request) override
  {
    openRequests << request;
    return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
  }
  std::optional<QString> saveFile(const FileRequest& request) override
  {
    saveRequests << request;
    if (request.chosenFilter && !saveFilterAnswers.isEmpty())
      *request.chosenFilter = saveFilterAnswers.dequeue();
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
  }
  void message(const QString& text, const QString& caption, Icon) override
  {
    messages << text;
    messageCaptions << caption;
  }
  void beep() override { ++beeps; }
  Answer question(const QString& caption, const QString& text, const QList<Answer>& buttons,
                  Answer defaultButton, Icon, int height) override
  {
    questions << Question{caption, text, buttons, defaultButton, height};
    return questionAnswers.isEmpty() ? Answer::Closed : questionAnswers.dequeue();
  }
  std::optional<ReportPeople> reportPeople(const ReportPeople& last) override
  {
    return reportPeopleAnswer ? reportPeopleAnswer(last) : std::optional<ReportPeople>(last);
  }
  std::optional<unsigned> chooseColor(unsigned) override
  {
    return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.dequeue();
  }

  // The filter each save dialog is left on (0, the first, when none is queued).
  QQueue<int> saveFilterAnswers;
};
