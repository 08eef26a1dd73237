// Reads every key the plug-in takes from an /api/display reply of about
// 20 KB with 100 feed lines: once with the key-lookup readers (what the poll
// thread does), once by parsing the same text with QJsonDocument and reading
// the same keys. Prints both times and their ratio.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <map>
#include <string>

#include "platform/Json.h"
#include "plugin/frame/DisplayReply.h"

namespace {

// Escapes just the characters that the reply's texts contain; other control characters would pass
// through raw and make the JSON invalid. UTF-8 bytes are copied unchanged. A tab becomes two
// characters, so the packed feed grows when it is embedded.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    // The comma operator keeps both appends in one statement, which lets the else chain follow
    // without braces.
    if (c == '"' || c == '\\') o += '\\', o += c;
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else if (c == '\t') o += "\\t";
    else o += c;
  }
  return o;
}

// A reply shaped as the wall server sends it: one flat compact object.
std::string MakeReply() {
  std::string feed;
  const char* kinds[] = {"shoutout", "request", "photo", "tip", "vote", "karaoke", "venue"};
  for (int i = 0; i < 100; ++i) {
    // Fields are told apart by position, so a line without a photo still writes its tab and leaves
    // an empty field. Every fifth line has a photo (20 of 100), whatever its kind, and the last
    // field is 1 on six lines (i = 0, 17, 34, 51, 68, 85).
    feed += "m" + std::to_string(1000 + i) + "\t" + kinds[i % 7] + "\tGuest " + std::to_string(i) +
            "\tHappy birthday to the best crew in town, this one goes out to table " +
            std::to_string(i % 12) + ", play something we can all sing along to tonight \xF0\x9F\x8E\x89\t" + (i % 5 == 0 ? "/uploads/p" + std::to_string(i) + ".jpg" : "") +
            "\t\xF0\x9F\x94\xA5:" + std::to_string(i % 9) + ",\xF0\x9F\x91\x8F:2\t#ff7a18\t" + (i % 17 == 0 ? "1" : "0") + "\n";
  }
  std::string bars = "o1\tOne more tune\t14\t255,122,24\no2\tSlow dance\t9\t168,85,247\n"
                     "o3\tKaraoke time\t21\t244,114,182\no4\tLast orders\t3\t255,75,31\n";
  std::string r = "{";
  // str quotes and escapes its value; raw writes it as it stands, for numbers and booleans. Both
  // end with a comma, so the object must be closed by a member written without one, as musicVerify
  // is below.
  auto str = [&](const char* k, const std::string& v) { r += "\"" + std::string(k) + "\":\"" + Escape(v) + "\","; };
  auto raw = [&](const char* k, const std::string& v) { r += "\"" + std::string(k) + "\":" + v + ","; };
  // The featured message matches a feed line: i = 42 gives id m1042 and Guest 42, and 42 % 7 = 0
  // picks the kind shoutout.
  str("featuredId", "m1042"); str("type", "shoutout"); str("name", "Guest 42");
  str("text", "Happy birthday to the best crew in town \"Tavro\" \xF0\x9F\x8E\x89"); str("photo", "");
  str("color", "#ff7a18"); str("reactions", "\xF0\x9F\x94\xA5:6,\xF0\x9F\x91\x8F:2");
  str("joinUrl", "http://192.168.1.20:8787/?v=9"); raw("hot", "false");
  str("feedPacked", feed);
  raw("voteActive", "true"); raw("voteClosed", "false"); str("voteTitle", "What next?"); str("votePhoto", "");
  raw("voteRemain", "41.5"); raw("voteClosedFor", "0"); raw("voteDuration", "60"); str("voteBars", bars);
  raw("gameActive", "false"); str("gameKind", ""); str("gamePhase", ""); raw("gameNumber", "0");
  str("gameTitle", ""); str("gameHeadline", ""); str("gameSub", ""); raw("gameRemain", "0");
  raw("gameDuration", "20"); str("gamePacked", "UI\tround\tRound 1\nTIMING\t1200\t800\n"); str("gamePhoto", "");
  raw("gamePlayers", "0"); str("lookWord", "party"); raw("quiet", "false"); raw("showQr", "true");
  raw("tipEnabled", "true"); raw("showReactCard", "true"); raw("showTippersCard", "false");
  raw("twitchSafeCheck", "false"); raw("allowWordFx", "true"); raw("allowPhotos", "true");
  raw("allowTipFx", "true"); raw("allowVenueFx", "true"); raw("allowHotFx", "true");
  raw("allowReactions", "true"); raw("editLayout", "false"); raw("hotNeed", "5"); raw("hotWindowSec", "60");
  // hideQrCaption goes out as a quoted string, not as a JSON boolean, and both benchmarks read it
  // as a string. With raw() here, QJsonValue::toString would give an empty text.
  str("theme", "club"); str("lang", "en"); raw("textScale", "100"); str("hideQrCaption", "false");
  raw("typedRequests", "true"); str("netId", "abcd1234"); str("netKey", "abcdefgh12345678");
  str("vdjSearch", ""); str("gameVdj", ""); raw("netMode", "0"); raw("netPort", "8787"); raw("netRestart", "false");
  r += "\"musicVerify\":{\"id\":\"r77\",\"deck\":3}}";
  return r;
}

// Built once, on the first call, and then shared, so both benchmarks read identical bytes and
// neither pays for making them.
const std::string& Reply() {
  static const std::string r = MakeReply();
  return r;
}

// The settings and job keys of the poll loop, read beside the frame.
struct Extra {
  // Both benchmarks must put the same key in the same slot with the same default; otherwise they
  // no longer do equal work and the ratio loses its meaning.
  bool flags[9];
  double numbers[6];
  std::string texts[8];
  std::string verifyId;
  double verifyDeck;
};

// Each lookup is handed the whole reply text again; nothing parsed is kept from one key to the
// next. That is the cost being compared with one full parse followed by lookups in the finished
// object.
void ReadWithReaders(benchmark::State& state) {
  const std::string& body = Reply();
  for (auto _ : state) {
    OverlayFrame f = FrameFromDisplayReply(body);
    Extra e;
    e.flags[0] = JsonBool(body, "twitchSafeCheck", false);
    e.flags[1] = JsonBool(body, "allowWordFx", true);
    e.flags[2] = JsonBool(body, "allowPhotos", false);
    e.flags[3] = JsonBool(body, "allowTipFx", true);
    e.flags[4] = JsonBool(body, "allowVenueFx", true);
    e.flags[5] = JsonBool(body, "allowHotFx", true);
    e.flags[6] = JsonBool(body, "allowReactions", true);
    e.flags[7] = JsonBool(body, "editLayout", false);
    e.flags[8] = JsonBool(body, "netRestart", false);
    e.numbers[0] = JsonNumber(body, "hotNeed", 5);
    e.numbers[1] = JsonNumber(body, "hotWindowSec", 60);
    e.numbers[2] = JsonNumber(body, "textScale", -1);
    e.numbers[3] = JsonNumber(body, "netMode", -1);
    e.numbers[4] = JsonNumber(body, "netPort", 8787);
    // A boolean kept among the numbers: true is stored as 1.0 and false as 0.0. The QJsonDocument
    // side does the same.
    e.numbers[5] = JsonBool(body, "typedRequests", true);
    e.texts[0] = JsonString(body, "theme");
    e.texts[1] = JsonString(body, "lang");
    e.texts[2] = JsonString(body, "hideQrCaption");
    e.texts[3] = JsonString(body, "netId");
    e.texts[4] = JsonString(body, "netKey");
    e.texts[5] = JsonString(body, "vdjSearch");
    e.texts[6] = JsonString(body, "gameVdj");
    // The nested object is cut out first, so id and deck are looked up in its short text instead
    // of the whole reply.
    const std::string mv = JsonObject(body, "musicVerify");
    e.verifyId = JsonString(mv, "id");
    e.verifyDeck = JsonNumber(mv, "deck", 0);
    // Marks the results as used; without this the compiler could drop stores that nothing reads,
    // and the loop would time less work.
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(e);
  }
}

// A missing key, or one of another type, gives an empty string here and the default d in B and N.
// Making the std::string from the QString is part of the measured time.
std::string S(const QJsonObject& o, const char* k) { return o.value(QLatin1String(k)).toString().toStdString(); }
bool B(const QJsonObject& o, const char* k, bool d) { return o.value(QLatin1String(k)).toBool(d); }
double N(const QJsonObject& o, const char* k, double d) { return o.value(QLatin1String(k)).toDouble(d); }

// The copy into a QByteArray happens once, outside the loop, while the parse is repeated for every
// iteration as for a newly arrived reply. If the text did not parse, object() would be empty and
// each field would quietly take its default, so the figure depends on MakeReply producing valid
// JSON.
void ReadWithQJsonDocument(benchmark::State& state) {
  const QByteArray bytes = QByteArray::fromStdString(Reply());
  for (auto _ : state) {
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    OverlayFrame f;
    f.featuredId = S(o, "featuredId"); f.type = S(o, "type"); f.name = S(o, "name"); f.text = S(o, "text");
    f.photo = S(o, "photo"); f.color = S(o, "color"); f.reactions = S(o, "reactions"); f.joinUrl = S(o, "joinUrl");
    f.hot = B(o, "hot", false);
    // The packed feed, and the vote bars below, still have to be split after the JSON is read, so
    // this side calls the plug-in's own parsers for them.
    f.feed = ParseFeedPacked(S(o, "feedPacked"));
    f.voteActive = B(o, "voteActive", false); f.voteClosed = B(o, "voteClosed", false);
    f.voteTitle = S(o, "voteTitle"); f.votePhoto = S(o, "votePhoto");
    f.voteRemain = float(N(o, "voteRemain", 0)); f.voteClosedFor = float(N(o, "voteClosedFor", 0));
    f.voteDuration = float(N(o, "voteDuration", 60));
    f.voteBars = ParseVoteBars(S(o, "voteBars"));
    f.gameActive = B(o, "gameActive", false);
    f.gameKind = S(o, "gameKind"); f.gamePhase = S(o, "gamePhase"); f.gameTitle = S(o, "gameTitle");
    f.gameHeadline = S(o, "gameHeadline"); f.gameSub = S(o, "gameSub"); f.gamePacked = S(o, "gamePacked");
    f.gamePhoto = S(o, "gamePhoto"); f.lookWord = S(o, "lookWord");
    f.gameNumber = int(N(o, "gameNumber", 0)); f.gamePlayers = int(N(o, "gamePlayers", 0));
    f.gameRemain = float(N(o, "gameRemain", 0)); f.gameDuration = float(N(o, "gameDuration", 20));
    f.quiet = B(o, "quiet", false); f.showQr = B(o, "showQr", true); f.tipEnabled = B(o, "tipEnabled", false);
    f.showReactCard = B(o, "showReactCard", false); f.showTippersCard = B(o, "showTippersCard", false);
    Extra e;
    e.flags[0] = B(o, "twitchSafeCheck", false);
    e.flags[1] = B(o, "allowWordFx", true);
    e.flags[2] = B(o, "allowPhotos", false);
    e.flags[3] = B(o, "allowTipFx", true);
    e.flags[4] = B(o, "allowVenueFx", true);
    e.flags[5] = B(o, "allowHotFx", true);
    e.flags[6] = B(o, "allowReactions", true);
    e.flags[7] = B(o, "editLayout", false);
    e.flags[8] = B(o, "netRestart", false);
    e.numbers[0] = N(o, "hotNeed", 5);
    e.numbers[1] = N(o, "hotWindowSec", 60);
    e.numbers[2] = N(o, "textScale", -1);
    e.numbers[3] = N(o, "netMode", -1);
    e.numbers[4] = N(o, "netPort", 8787);
    e.numbers[5] = B(o, "typedRequests", true);
    e.texts[0] = S(o, "theme");
    e.texts[1] = S(o, "lang");
    e.texts[2] = S(o, "hideQrCaption");
    e.texts[3] = S(o, "netId");
    e.texts[4] = S(o, "netKey");
    e.texts[5] = S(o, "vdjSearch");
    e.texts[6] = S(o, "gameVdj");
    const QJsonObject mv = o.value(QLatin1String("musicVerify")).toObject();
    e.verifyId = S(mv, "id");
    e.verifyDeck = N(mv, "deck", 0);
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(e);
  }
}

// main looks the results up by these exact names. Adding arguments to a registration would append
// them to the run's name, and the closing comparison would no longer find it.
BENCHMARK(ReadWithReaders);
BENCHMARK(ReadWithQJsonDocument);

// Keeps the time per iteration of each run for the closing comparison.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keyed by the full benchmark name. The values are nanoseconds because neither registration sets
  // another unit; GetAdjustedRealTime returns the time per iteration in the run's own unit.
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Leaves out aggregates such as mean and median, and runs that completed no iteration. With
      // repetitions, a later run under the same name replaces the earlier one.
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // The base class prints the usual table; without this call the results would be stored but not
    // shown.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // This is the first call of Reply(), so the text is built here, before any benchmark starts.
  std::printf("display reply: %zu bytes, 100 feed lines\n", Reply().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] inserts 0 for a name that never ran, for instance when a filter excluded it. The
  // check below then skips the comparison, which also avoids dividing by zero.
  const double readers = reporter.ns["ReadWithReaders"];
  const double qt = reporter.ns["ReadWithQJsonDocument"];
  if (readers > 0 && qt > 0) {
    std::printf("\nkey-lookup readers: %.1f us per reply\n", readers / 1000.0);
    std::printf("QJsonDocument:      %.1f us per reply\n", qt / 1000.0);
    // Below 1 the key-lookup readers are faster: 50 us against 100 us prints 0.50.
    std::printf("ratio (readers / QJsonDocument): %.2f\n", readers / qt);
  }
  return 0;
}
