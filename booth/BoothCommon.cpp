/*
 * Shared helpers for the booth's Qt widgets: they turn JSON values into text or whole numbers,
 * read and write single settings, clip text, build and style widgets, and find the resources
 * folder. Settings live as key=value lines in one layout file, which is read afresh on each call;
 * the writer holds a mutex from reading to commit. The bundle path comes from a process-wide
 * override when one is set, otherwise from a lookup by code address.
 */
#include "booth/BoothCommon.h"

#include "platform/LayoutLock.h"
#include "platform/PlatformMac.h"
#include "standin/darwin/BundlePaths.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QSaveFile>
#include <QSettings>
#include <QSizePolicy>
#include <QThread>
#include <mutex>
#include <QWidget>
#include <cmath>

QString MacStr(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isBool()) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (value.isDouble()) {
    const double d = value.toDouble();
    // Below this bound a whole double is exact and fits qint64, so 5.0 gives "5". Other numbers
    // keep 17 digits, enough to read the same double back: 0.1 gives "0.10000000000000001".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
      return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 17);
  }
  return {};
}

// Drops the fraction towards zero, so -2.7 gives -2. A value that is not a JSON number gives 0,
// even the string "12".
qint64 MacWhole(const QJsonValue& value) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  const double d = std::trunc(value.toDouble());
  // NaN is the one value unequal to itself. It has to go before the cast, which is undefined for
  // it, as for doubles outside qint64; hence the clamp too.
  if (!(d == d)) return 0;
  return static_cast<qint64>(std::min(std::max(d, -kExact), kExact));
}

QString MacLayoutPath() { return QString::fromStdString(PlatformDataDir()) + QStringLiteral("/layout.ini"); }

QString MacLayoutValue(const QString& key) {
  if (key.isEmpty()) return {};
  QFile file(MacLayoutPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(file.readAll());
  // With the "=" in the prefix, key "tab" does not match a line "tabs=1". The first match wins, as
  // in MacLayoutSet.
  const QString prefix = key + QLatin1Char('=');
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.startsWith(prefix)) continue;
    QString value = line.mid(prefix.size());
    // A file written with CR LF line ends must not leave the CR in the value.
    if (value.endsWith(QLatin1Char('\r'))) value.chop(1);
    return value;
  }
  return {};
}

bool MacLayoutSet(const QString& key, const QString& value) {
  if (key.isEmpty()) return false;
  const QString path = MacLayoutPath();
  // Held over both read and commit, so two saves under this mutex cannot each start from the old
  // text and lose the other's change.
  std::lock_guard<std::mutex> saving(PlatformLayoutSaveMutex());
  QString text;
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
  }
  QStringList lines;
  if (!text.isEmpty()) lines = text.split(QLatin1Char('\n'));
  const QString prefix = key + QLatin1Char('=');
  bool replaced = false;
  for (QString& line : lines) {
    if (line.startsWith(prefix)) {
      line = prefix + value;
      replaced = true;
      break;
    }
  }
  if (!replaced) lines.append(prefix + value);
  QString out = lines.join(QLatin1Char('\n'));
  if (!out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
  // The new text goes to a temporary file that replaces the old one at commit, so a failed open or
  // short write leaves the old settings whole.
  QSaveFile save(path);
  if (!save.open(QIODevice::WriteOnly)) return false;
  // The file holds the online link key: keep it to the user alone.
  save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QByteArray bytes = out.toUtf8();
  if (save.write(bytes) != bytes.size()) return false;
  return save.commit();
}

QString MacClipText(const QString& text, int n) {
  QString out = text;
  out.replace(QLatin1Char('\r'), QLatin1Char(' '));
  out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (n < 0) n = 0;
  if (out.size() > n) {
    int cut = n;
    // n counts UTF-16 units, and an emoji can take two. "ab" plus such an emoji, clipped to 3,
    // would end in half a pair, so it becomes "ab".
    if (cut > 0 && out.at(cut - 1).isHighSurrogate()) --cut;
    out.truncate(cut);
  }
  return out;
}

bool MacQueueName(const QString& name) {
  static const QStringList kQueues = {QStringLiteral("msg"), QStringLiteral("req"),  QStringLiteral("live"),
                                      QStringLiteral("rej"), QStringLiteral("tip"),  QStringLiteral("block"),
                                      QStringLiteral("couple")};
  return kQueues.contains(name);
}

void MacLetGrow(QWidget* view, int height) {
  if (!view) return;
  QSizePolicy policy = view->sizePolicy();
  policy.setVerticalPolicy(QSizePolicy::Expanding);
  policy.setVerticalStretch(1);
  view->setSizePolicy(policy);
  if (height > 0) {
    view->setProperty("macGrowHeight", height);
    // A small floor lets the view shrink in a tight window: height 200 gives a minimum of 72,
    // height 40 gives 40.
    view->setMinimumHeight(std::min(72, height));
  }
}

// On the application's thread fn has run by the time this returns; from another thread it is
// queued and runs later, so what it captures must live until then. Without an application it is
// dropped.
void MacOnMain(std::function<void()> fn) {
  if (!fn) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

QFont MacFont(double px, QFont::Weight weight) {
  QFont font;
  // Rounded after scaling, since Qt takes whole pixels: 13 at a scale of 1.5 is 19.5 and becomes
  // 20.
  font.setPixelSize(static_cast<int>(std::lround(px * MacBoothScale())));
  font.setWeight(weight);
  return font;
}

void MacPaintBackground(QWidget* w, const QColor& c) {
  if (!w) return;
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  w->setPalette(pal);
  // Without this a child widget would not fill itself with the Window colour.
  w->setAutoFillBackground(true);
}

QWidget* MacSubTabPage(QWidget* tabsRow, std::initializer_list<QWidget*> views) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* tabsHolder = new QWidget;
  auto* tabsLayout = new QVBoxLayout(tabsHolder);
  tabsLayout->setContentsMargins(10, 8, 10, 0);
  tabsLayout->addWidget(tabsRow);
  column->addWidget(tabsHolder, 0);
  // The views share the height left below the tabs equally by stretch, and a hidden one takes no
  // room. The layouts make page the owner of the widgets; page itself has no parent until the
  // caller gives it one.
  for (QWidget* view : views) column->addWidget(view, 1);
  return page;
}

std::unique_ptr<QSettings> MacDefaults() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVRO"),
                                     QStringLiteral("booth"));
}

QColor MacTextWhite() { return MacRgb(245, 245, 250); }
QColor MacFieldDark() { return MacRgb(24, 24, 30); }
QColor MacQueueDark() { return MacRgb(22, 22, 30); }
QColor MacPanel() { return MacRgb(32, 32, 42); }
QColor MacAccent() { return MacRgb(255, 122, 24); }

namespace {
QString& CodeBundleOverride() {
  static QString path;
  return path;
}
}  // namespace

QString MacCodeBundle() {
  if (!CodeBundleOverride().isEmpty()) return CodeBundleOverride();
  // Passes this function's own address, so the lookup starts from the code itself and not from the
  // running application.
  return QString::fromStdString(BundleOfCode(reinterpret_cast<const void*>(&MacCodeBundle)));
}

QString MacCodeResources() {
  const QString bundle = MacCodeBundle();
  // An empty bundle path stays empty, so callers never get a bare "/Contents/Resources" at the
  // disk's root.
  return bundle.isEmpty() ? QString() : bundle + QStringLiteral("/Contents/Resources");
}

// An empty path removes the override and brings back the lookup by address.
void MacSetCodeBundle(const QString& bundlePath) { CodeBundleOverride() = bundlePath; }
