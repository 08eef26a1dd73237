#pragma once
// What the booth's link and the root's own files (booth/root/: the poll, the
// mirror, the photos, the desktop hand-offs) share with the pages and tests:
// how a reply reads (taken or refused), the request deadline, the counts of a
// polled state, the file panels, and the photo helpers.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLabel;
class QWidget;

// The platform's panel for a file to open of one of the types (empty: cancelled).
QString MacOpenFilePanel(const QStringList& types);

// The full length of a top-level list of a polled state: `counts.<key>` when
// the wall sends it as a whole number of at least 0, else the size of the
// list it sent (0 without one).
qint64 MacListCount(const QJsonObject& state, const char* key);
// "%ld messages    %ld requests    %ld tips    %ld live" for a state object.
QString MacStatusCounts(const QJsonObject& state);
// Starts the process-wide waiting counts of the window title afresh.
void MacResetTitleCounts();
// The venue PIN pause line for a polled state: the text of its `pinLock` in
// the booth language, shown; hidden and empty while `pinLock` is null or
// missing.
void MacShowPinLock(QLabel* line, const QJsonObject& state);

// A reply that says the wall took a change: an object without an error
// whose ok is not false. A reply with an error status (4xx, 5xx) always has
// ok false (the request layer marks it so).
bool MacTaken(const std::optional<QJsonObject>& reply);
// What the booth shows for a request the wall did not take: the reply's
// error (in the booth language when it is one of the wall's fixed texts),
// else `refused` for a reply without one, else "The wall did not answer.".
// Empty when the wall took it.
QString MacRefusal(const std::optional<QJsonObject>& reply,
                   const QString& refused = QStringLiteral("The wall did not take that. Try again."));

// How long a booth request may take before it is aborted and counts as no
// answer (20 s; 0 puts that back). Tests shorten it.
void MacSetRequestDeadline(int ms);
// The most rows a booth table builds from one list; items past it are not
// shown (a table of more rows than that cannot be read through anyway).
constexpr int kTableRowsMax = 500;

// An image from file bytes (longest side at most 1600, orientation applied),
// or a null image for fewer than 32 bytes or bytes that do not decode.
QImage MacImageFromData(const QByteArray& bytes);
// An image from local data only: a data: address, or the reference's file
// name looked up in the known photo folders. Other paths are never opened.
QImage MacImageFromPhoto(const QString& reference);
// The file name a photo reference stands for ("" when it has none or holds "..").
QString MacPhotoFileName(const QString& reference);
// The one "Photo" window, while it exists.
QWidget* MacPhotoWindow();

// The first n characters of text (UTF-16 units), never ending inside a
// surrogate pair.
QString MacCutChars(const QString& text, int n);
