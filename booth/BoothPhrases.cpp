/*
 * Translates the booth's English texts and walks the widget tree to swap captions when the
 * language changes. The English wording itself is the lookup key: MacPhrase finds it in the pack
 * read from lang.json, and each caption keeps its key in a property or item role so that the next
 * change starts from English again. MacBoothController::applyLanguage drives it, recording the new
 * code, walking from the old language to the new one, then turning window directions and telling
 * the pages. The applied code and the cached pack are process-wide and have no lock, so these
 * calls belong on one thread.
 */
#include "booth/BoothPhrases.h"
#include "booth/games/GamesTab.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "platform/PlatformMac.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVariant>

namespace {

// Empty until a language is first applied. MacAppliedLang() reports that as English, while
// applyLanguage() passes the empty text on to the walk, where it means that every caption is to be
// set.
QString& AppliedLang() {
  static QString lang;
  return lang;
}

QJsonObject& LangCache() {
  static QJsonObject cache;
  return cache;
}

// English key of a pop-up item.
constexpr int kItemEnglishRole = Qt::UserRole + 7;

// The pattern with %1 ... %9 replaced by the values, in one pass, so a value
// that holds a marker stays as it is.
QString Fill(const QString& pattern, const QStringList& values) {
  QString filled;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    // With the values "21:40" and "5", "until %1 after %2" becomes "until 21:40 after 5". A marker
    // beyond the values, such as %3 here, stays as written, and %12 is read as %1 followed by a 2.
    const int n = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() : -1;
    if (c == QLatin1Char('%') && n >= 1 && n <= values.size()) {
      filled += values.at(n - 1);
      ++i;
    } else {
      filled += c;
    }
  }
  return filled;
}

}  // namespace

QString MacAppliedLang() { return AppliedLang().isEmpty() ? QStringLiteral("en") : AppliedLang(); }
void MacSetAppliedLang(const QString& code) { AppliedLang() = code; }

Qt::LayoutDirection MacLangDirection(const QString& code) {
  // Just the bare code counts, in either case and with blanks around it; a regional form such as
  // "ar-EG" runs left to right.
  return code.trimmed().compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0 ? Qt::RightToLeft : Qt::LeftToRight;
}

void MacDirectWindow(QWidget* window) {
  if (window && window->layoutDirection() != MacBoothDirection()) window->setLayoutDirection(MacBoothDirection());
}

// Reads the pack once and keeps it only when it holds a "booth" object. A failed read returns an
// empty object and is not remembered, so the next lookup tries the file again.
QJsonObject MacLangAll() {
  QJsonObject& cache = LangCache();
  if (cache.value(QStringLiteral("booth")).isObject()) return cache;
  QString path;
  const QString resources = MacCodeResources();
  if (!resources.isEmpty()) {
    const QString bundled = resources + QStringLiteral("/video-wall/web/lang.json");
    if (QFileInfo::exists(bundled)) path = bundled;
  }
  // The data folder serves only when no bundled file exists; a bundled file that is there but
  // cannot be read or parsed does not lead here.
  if (path.isEmpty()) path = QString::fromStdString(PlatformDataDir()) + QStringLiteral("/web/lang.json");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  if (!doc.isObject() || !doc.object().value(QStringLiteral("booth")).isObject()) return {};
  cache = doc.object();
  return cache;
}

void MacLangReset() { LangCache() = QJsonObject(); }

// Falls back step by step: the language's own entry, the English pack's wording, then the text
// itself. The result is therefore never empty for a text that is not.
QString MacPhrase(const QString& lang, const QString& text) {
  if (text.isEmpty()) return text;
  const QJsonObject booth = MacLangAll().value(QStringLiteral("booth")).toObject();
  const QString code = lang.isEmpty() ? QStringLiteral("en") : lang.toLower();
  // The language's own entry wins over the English pack.
  if (code != QLatin1String("en")) {
    const QJsonValue own = booth.value(code).toObject().value(text);
    if (own.isString() && !own.toString().isEmpty()) return own.toString();
  }
  const QJsonValue english = booth.value(QStringLiteral("en")).toObject().value(text);
  // When the language lists the key but has no usable text for it, the key itself is shown and the
  // English pack's wording is not used.
  if (code != QLatin1String("en") && booth.value(code).toObject().contains(text)) return text;
  if (english.isString() && !english.toString().isEmpty()) return english.toString();
  return text;
}

QString MacWallText(const QString& lang, const QString& text) {
  // The wall's texts that carry values, as the phrase packs key them.
  static const QStringList kValued = {
      QStringLiteral("Venue PIN logins are paused until %1 after %2 wrong tries: someone may be guessing the PIN."),
  };
  // An unchanged text means that no fixed entry replaced it, so it may be one of the patterns with
  // its values already filled in.
  const QString fixed = MacPhrase(lang, text);
  if (fixed != text) return fixed;
  for (const QString& pattern : kValued) {
    // Escaping turns %1 into \%1, which is what the loop looks for. Each marker becomes a group
    // that takes at least one character and as few as possible.
    QString rx = QRegularExpression::escape(pattern);
    for (int i = 1; i <= 9; ++i) rx.replace(QStringLiteral("\\%%1").arg(i), QStringLiteral("(.+?)"));
    const QRegularExpressionMatch m = QRegularExpression(QLatin1Char('^') + rx + QLatin1Char('$')).match(text);
    if (!m.hasMatch()) continue;
    QStringList values;
    // Groups are numbered by position, so a pattern must have its markers in ascending order from
    // left to right. "until 21:40 after 5 wrong tries" yields "21:40" and "5"; the translation may
    // place %1 and %2 in any order.
    for (int i = 1; i <= m.lastCapturedIndex(); ++i) values << m.captured(i);
    return Fill(MacPhrase(lang, pattern), values);
  }
  return text;
}

void MacSay(QLabel* line, const QString& english, const QStringList& args) {
  if (!line) return;
  const QString lang = MacAppliedLang();
  // With values the pattern is the key and is filled after translation; looking up the filled text
  // would find nothing.
  const QString text = args.isEmpty() ? MacWallText(lang, english) : Fill(MacPhrase(lang, english), args);
  // Only a fixed text is a key the caption walk can translate again.
  line->setProperty("macEng", args.isEmpty() ? QVariant(english) : QVariant());
  if (line->text() != text) line->setText(text);
}

QString MacEnglishKey(const QObject* object, const char* key) {
  if (!object) return {};
  return object->property(key).toString();
}

QString MacEnglishItem(const QComboBox* box, int index) {
  if (!box || index < 0 || index >= box->count()) return {};
  const QString english = box->itemData(index, kItemEnglishRole).toString();
  return english.isEmpty() ? box->itemText(index) : english;
}

void MacSetTitle(QAbstractButton* button, const QString& english) {
  if (!button || english.isEmpty()) return;
  // The key is stored first so that a later language change can translate the title from English,
  // not from the wording shown now.
  button->setProperty("macEng", english);
  button->setText(MacPhrase(MacAppliedLang(), english));
}

void MacSwapText(QObject* object, const char* key, const QString& current, const QString& from, const QString& to,
                 const std::function<void(const QString&)>& setter) {
  if (!object || current.isEmpty() || !setter) return;
  QString english = MacEnglishKey(object, key);
  // The first visit takes the text on show as the English key, so a caption must be in English
  // when the walk first meets it.
  if (english.isEmpty()) {
    english = current;
    object->setProperty(key, english);
  }
  const QString oldText = MacPhrase(from, english);
  const QString newText = MacPhrase(to, english);
  // A caption is replaced only while it still shows its English or its old translation; text that
  // other code has since put there is left alone. An empty from, as on the first run, replaces it
  // in any case.
  if (from.isEmpty() || current == english || current == oldText) setter(newText);
}

namespace {

// The same rule as MacSwapText, with the key kept in an item role because pop-up items are not
// objects that carry properties.
void SwapItem(QComboBox* box, int i, const QString& from, const QString& to) {
  const QString current = box->itemText(i);
  if (current.isEmpty()) return;
  QString english = box->itemData(i, kItemEnglishRole).toString();
  if (english.isEmpty()) {
    english = current;
    box->setItemData(i, english, kItemEnglishRole);
  }
  const QString oldText = MacPhrase(from, english);
  const QString newText = MacPhrase(to, english);
  if (from.isEmpty() || current == english || current == oldText) box->setItemText(i, newText);
}

}  // namespace

void MacTranslate(QWidget* view, const QString& from, const QString& to) {
  if (!view) return;
  view->update();
  // Stops the whole branch, tooltips and children included: "dyn" marks content that is not to be
  // translated here, and item views hold rows, not captions.
  if (view->objectName() == QLatin1String("dyn") || qobject_cast<QAbstractItemView*>(view)) return;
  if (auto* box = qobject_cast<QComboBox*>(view)) {
    // The pop-up named "lang" keeps its items as they are; its tooltip is still translated below.
    if (box->objectName() != QLatin1String("lang"))
      for (int i = 0; i < box->count(); ++i) SwapItem(box, i, from, to);
  } else if (qobject_cast<QPlainTextEdit*>(view) || qobject_cast<QTextEdit*>(view)) {
    // Text the DJ types is never translated.
  } else if (auto* button = qobject_cast<QAbstractButton*>(view)) {
    MacSwapText(button, "macEng", button->text(), from, to, [button](const QString& t) { button->setText(t); });
  } else if (auto* label = qobject_cast<QLabel*>(view)) {
    MacSwapText(label, "macEng", label->text(), from, to, [label](const QString& t) { label->setText(t); });
  } else if (auto* field = qobject_cast<QLineEdit*>(view)) {
    // A read-only field is a caption, while an editable one holds the DJ's text. The placeholder
    // has its own key because one field can carry both.
    if (field->isReadOnly())
      MacSwapText(field, "macEng", field->text(), from, to, [field](const QString& t) { field->setText(t); });
    MacSwapText(field, "macEngPh", field->placeholderText(), from, to,
                [field](const QString& t) { field->setPlaceholderText(t); });
  }
  MacSwapText(view, "macEngTip", view->toolTip(), from, to, [view](const QString& t) { view->setToolTip(t); });
  for (QObject* child : view->children())
    if (auto* w = qobject_cast<QWidget*>(child)) MacTranslate(w, from, to);
}

void MacBoothController::applyLanguage(const QString& code) {
  QString lang = code.trimmed().isEmpty() ? QStringLiteral("en") : code.trimmed();
  lang = lang.toLower();
  // The old code must be taken before it is overwritten: the walk needs it to recognise captions
  // still in the old language. The new one is stored before the walk so that whatever asks for the
  // applied language meanwhile gets it.
  const QString from = AppliedLang();
  AppliedLang() = lang;
  if (_root) MacTranslate(_root, from, lang);
  // The booth's own windows turn with the language. In the moderator
  // application the booth owns the process, so its dialogs and pop-ups turn
  // too; inside the host only the booth's windows do, and the host's stay.
  if (MacIsHelper()) QGuiApplication::setLayoutDirection(MacBoothDirection());
  if (_root) {
    MacDirectWindow(_root);
    MacDirectWindow(_root->window());
    // Pop-ups (the row menus) are windows of their own: a direction set on
    // the window does not reach them.
    for (QWidget* w : _root->window()->findChildren<QWidget*>())
      if (w->isWindow()) MacDirectWindow(w);
  }
  // This line is put again from the last state, because a text with values filled in is no key
  // that the walk could translate.
  MacShowPinLock(_pinLock, _state);
  MacDirectWindow(MacPhotoWindow());
  if (_settings) _settings->languageChanged(lang);
  // The pages come last, once the captions and the applied code are already in the new language.
  for (MacPane* pane : _panes) pane->languageChanged(lang);
  if (_gamesTab) static_cast<MacPane*>(_gamesTab)->languageChanged(lang);
}

