#pragma once
// The Clients page: the guests' phones ("client" list) and their row menu
// (block, unblock). The list comes with each state and again from the
// poll's GET /api/clients.
#include "booth/pane/BoothPane.h"

#include <QJsonArray>

class MacClientsPage : public MacPane {
  Q_OBJECT
 public:
  explicit MacClientsPage(const MacPaneDoors& doors, QObject* parent = nullptr);
  // The phones of a GET /api/clients reply (empty: none, or no reply).
  void showClients(const QJsonArray& clients);

 private:
  QWidget* build() override { return buildClients(); }
  QWidget* buildClients();
  void syncState(const QJsonObject& state) override;
};
