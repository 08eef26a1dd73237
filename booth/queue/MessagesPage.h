#pragma once
// The Messages page: the guests' shout-outs waiting for the DJ ("msg" list),
// the full text of the selected one and its row menu (approve, reject, view
// its photo, block); the DJ's own shout-out (name, text, a staged photo);
// Hold, which keeps the TV on what it shows; and a background look put on the
// TV for a few seconds.
#include "booth/pane/BoothPane.h"
#include "booth/pane/DeskSeams.h"

#include <QString>
#include <QStringList>
#include <functional>

class MacBtn;
class QComboBox;
class QLabel;
class QLineEdit;
struct MacMenuItem;
struct MacRow;

class MacMessagesPage : public MacPane {
  Q_OBJECT
 public:
  // desk: where "Add photo" asks for a picture file.
  MacMessagesPage(const MacPaneDoors& doors, const MacDeskSeams& desk, QObject* parent = nullptr);

  // The guests' messages listed, waiting for the DJ.
  qint64 waiting() const;
  // The photo staged for the next shout-out, as a data URL; empty: none.
  const QString& stagedPhoto() const { return _stagedPhoto; }

 private:
  QWidget* build() override { return buildMessages(); }
  QWidget* buildMessages();
  void syncState(const QJsonObject& state) override;
  void rowPicked(const QString& list, const MacRow& row);
  void menuAct(const MacMenuItem& item, const MacRow& row);
  // The page's buttons.
  void addPhoto(QWidget* sender);
  void clearPhoto(QWidget* sender);
  void postShout(QWidget* sender);
  void hold(QWidget* sender);
  void trigger(QWidget* sender);

  QLineEdit *_djName = nullptr, *_djText = nullptr;
  MacBtn *_photoBtn = nullptr, *_clearPhoto = nullptr;
  QLabel* _photoNote = nullptr;
  MacBtn* _hold = nullptr;
  QComboBox* _looks = nullptr;
  QLineEdit* _detail = nullptr;
  QString _stagedPhoto, _stagedName;
  // The shout-out last sent and its retry id: a resend of the same one keeps the id.
  QString _shout, _shoutCid;
  MacDeskSeams _desk;
};
