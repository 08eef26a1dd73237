#pragma once
// The row menu of a queue list: a fixed list of acts and what each does for
// the row it was chosen on. Rows with a photo offer "View photo" just before
// blocking when the list shows photos.
#include "booth/pane/RowLists.h"

#include <QStringList>
#include <functional>

inline MacRowMenu MacQueueMenu(const QStringList& acts, bool photo,
                               std::function<void(const MacMenuItem& item, const MacRow& row)> run) {
  return MacRowMenu {[acts, photo](const MacRow& row) {
                       QStringList shown = acts;
                       if (photo && !row.photo.isEmpty()) {
                         const int at = shown.indexOf(QStringLiteral("Block guest"));
                         shown.insert(at >= 0 ? at : shown.size(), QStringLiteral("View photo"));
                       }
                       return MacMenuItems(shown);
                     },
                     std::move(run),
                     {}};
}
