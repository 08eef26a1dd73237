#pragma once
// The Blocked page: the word filter (stars, the list, add, turn off, remove)
// and the blocked guests ("block" list) with their row menu (unblock).
//
// State: the night's stars and words (a list the DJ is reading is left
// alone), and the blocked guests.
#include "booth/pane/BoothPane.h"

#include <QJsonArray>

class MacTable;
class QLineEdit;
class QPlainTextEdit;
struct MacSettingsSeams;

class MacBlockedPage : public MacPane {
  Q_OBJECT
 public:
  MacBlockedPage(const MacPaneDoors& doors, MacSettingsSeams& seams, QObject* parent = nullptr);

  // The word the word buttons act on: the line under the cursor in the list,
  // else the word typed in the add field.
  QString wordToEdit() const;
  // The words of the last night state, each {"w": word, "off": bool}.
  const QJsonArray& wordList() const { return _wordList; }
  QPlainTextEdit* words() const { return _words; }

 private:
  QWidget* build() override;
  void syncState(const QJsonObject& state) override;
  void addWord(QWidget* sender);
  void wordOff(QWidget* sender);
  void wordRemove(QWidget* sender);
  void getWordList(QWidget* sender);
  void stars(QWidget* sender);
  void unblockGuest(QWidget* sender);
  void unblockAll(QWidget* sender);

  MacSettingsSeams& _seams;
  QPlainTextEdit* _words = nullptr;
  QLineEdit* _wordAdd = nullptr;
  QCheckBox* _stars = nullptr;
  MacTable* _blockTable = nullptr;
  QJsonArray _wordList;
};
