// Photos of posts, the DJ's shout-out and the night actions.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QCheckBox>

#include "booth/MacBtn.h"
#include "booth/queue/PhotoWindow.h"

using namespace linktest;

// Drives the booth's controls against a scripted wall and checks both sides of each action: the
// JSON the wall recorded, and the status line, label or window the DJ then sees. Most cases type
// or tap, read the body through Last, and use WaitFor for what depends on the reply, since
// requests finish later than the tap. The wall's log is shared by a whole case, so cases clear it
// between steps that post to the same path. The photo lookup case needs no booth and works on
// files alone.
class Night : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Replies are scripted before Build, because building the booth already polls the state. The
    // log is cleared last, so a count of zero or one in a case covers only its own presses.
    wall.json("/api/state", {});
    wall.json("/api/night", {{"ok", true}});
    wall.json("/api/booth-post", {{"ok", true}});
    Build();
    wall.clearLog();
  }
  // Waits up to two seconds for a first request on the path, then returns the newest one. It stops
  // waiting as soon as the count is above zero, so a second request on the same path needs
  // clearLog first, or the earlier one may come back. If nothing arrived the index is -1, and
  // value() gives an empty Recorded, so the caller's checks fail instead of the test crashing.
  Recorded Last(const QByteArray& path) {
    WaitFor([&] { return wall.countOf(path) > 0; }, 2000);
    return wall.requestsTo(path).value(wall.countOf(path) - 1);
  }
};

TEST_F(Night, ShoutOutCutsNameAndTextAtCharacterBoundaries) {
  // 27 letters and an emoji: cutting at 28 units would split the emoji.
  TypeIn("djName", QString(27, QLatin1Char('n')) + QStringLiteral("😀 and more"));
  // The carriage return and the line feed each turn into one space, hence the two spaces expected
  // below.
  TypeIn("djText", QStringLiteral("line one\r\nline two"));
  ASSERT_TRUE(Tap("postShout"));
  const QJsonObject body = Last("/api/booth-post").json();
  EXPECT_EQ(body.value("name").toString(), QString(27, QLatin1Char('n')));
  EXPECT_EQ(body.value("text").toString(), QStringLiteral("line one  line two"));
  EXPECT_FALSE(body.contains("photo"));
  // The text goes only after the wall has answered, so this has to wait. The name stays for the
  // DJ's next shout-out.
  EXPECT_TRUE(WaitFor([&] { return Control<QLineEdit>("djText")->text().isEmpty(); }));
  EXPECT_FALSE(Control<QLineEdit>("djName")->text().isEmpty());

  wall.clearLog();
  // Plain letters have no pair to keep together, so both fields fill their limits exactly: 40
  // units are cut to 28 and 200 to 180.
  TypeIn("djName", QString(40, QLatin1Char('x')));
  TypeIn("djText", QString(200, QLatin1Char('t')));
  ASSERT_TRUE(Tap("postShout"));
  const QJsonObject cut = Last("/api/booth-post").json();
  EXPECT_EQ(cut.value("name").toString().size(), 28);
  EXPECT_EQ(cut.value("text").toString().size(), 180);
}

TEST_F(Night, AnEmptyShoutOutNeedsAPhotoAndAnEmptyNameIsTheDj) {
  TypeIn("djName", QString());
  ASSERT_TRUE(Tap("postShout"));
  // A count of zero proves something only after a wrongly sent request has had time to arrive.
  Settle(100);
  EXPECT_EQ(wall.countOf("/api/booth-post"), 0);
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Type a shoutout or add a photo first."));

  // The file must be on disk before the tap: the button title and the note are checked right after
  // it, without a wait.
  chosenFile = Home() + QStringLiteral("/tavro-link-shot.png");
  WriteFile(chosenFile, PngBytes(8, 8));
  ASSERT_TRUE(Tap("addPhoto"));
  EXPECT_EQ(Control<MacBtn>("addPhoto")->title(), QStringLiteral("Change photo"));
  EXPECT_EQ(Control<QLabel>("photoNote")->text(), QStringLiteral("Photo: tavro-link-shot.png"));
  ASSERT_TRUE(Tap("postShout"));
  const QJsonObject body = Last("/api/booth-post").json();
  EXPECT_EQ(body.value("name").toString(), QStringLiteral("DJ"));
  EXPECT_EQ(body.value("text").toString(), QString());
  // The letters after the comma are how a PNG signature begins in Base64, so this shows the file's
  // own bytes were sent.
  EXPECT_TRUE(body.value("photo").toString().startsWith(QStringLiteral("data:image/png;base64,iVBOR")));
  EXPECT_TRUE(WaitFor([&] { return booth->messagesPage().stagedPhoto().isEmpty(); }));
  EXPECT_EQ(Control<MacBtn>("addPhoto")->title(), QStringLiteral("Add photo"));
  QFile::remove(chosenFile);
}

TEST_F(Night, StagedPhotosStopAtFiveMebibytes) {
  chosenFile = Home() + QStringLiteral("/tavro-link-big.jpg");
  // 5 MiB is 5 * 1024 * 1024 = 5242880 bytes, the largest size accepted; one byte more is refused
  // below. The content is no real image, so staging goes by the name's ending and the size,
  // without decoding the picture.
  WriteFile(chosenFile, QByteArray(5242880, 'a'));
  ASSERT_TRUE(Tap("addPhoto"));
  EXPECT_TRUE(booth->messagesPage().stagedPhoto().startsWith(QStringLiteral("data:image/jpeg;base64,")));
  EXPECT_EQ(openTypes, (QStringList {"jpg", "jpeg", "png", "webp"}));
  // Unstaging first makes the later empty check clear: whatever is staged after the second tap
  // could only be the oversized file.
  ASSERT_TRUE(Tap("clearPhoto"));
  WriteFile(chosenFile, QByteArray(5242881, 'a'));
  ASSERT_TRUE(Tap("addPhoto"));
  EXPECT_TRUE(booth->messagesPage().stagedPhoto().isEmpty());
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Use a jpg, png, or webp under 5 MB."));
  QFile::remove(chosenFile);
}

TEST_F(Night, NightActionsSendTheirBodies) {
  ASSERT_TRUE(Tap("hold"));
  EXPECT_EQ(Last("/api/night").json(), QJsonObject({{"action", "hold"}}));
  wall.clearLog();
  // The wall starts on screen, so the first toggle sends false, and the button title follows.
  booth->toggleWall(nullptr);
  EXPECT_EQ(Last("/api/night").json(), QJsonObject({{"action", "screen"}, {"on", false}}));
  EXPECT_EQ(In(booth)._wall->title(), QStringLiteral("Wall off screen"));
  wall.clearLog();
  auto* lock = Control<QCheckBox>("lockList");
  ASSERT_FALSE(lock->isChecked());
  Click(lock, "lockList");
  EXPECT_EQ(Last("/api/night").json(), QJsonObject({{"action", "req-lock"}, {"on", true}}));
  // "Library Only Search" starts on: off first, then on again.
  auto* library = Control<QCheckBox>("librarySearch");
  ASSERT_TRUE(library->isChecked());
  Click(library, "librarySearch");
  // The box is the opposite of the setting sent: library only, when unticked, means typed requests
  // are allowed, so off sends true and on sends false.
  EXPECT_EQ(Last("/api/settings").json(), QJsonObject({{"typedRequests", true}}));
  wall.clearLog();
  Click(library, "librarySearch");
  EXPECT_EQ(Last("/api/settings").json(), QJsonObject({{"typedRequests", false}}));
  // The night buttons of the Settings tab.
  for (const auto& [button, path] :
       {std::pair {"setNext", "/api/next"}, {"setSkip", "/api/skip"}, {"setClear", "/api/clear"}}) {
    // These buttons have nothing to say beyond their path, yet the body is still an empty object,
    // compared here byte for byte.
    ASSERT_TRUE(Tap(QString::fromLatin1(button)));
    EXPECT_EQ(Last(path).body, QByteArray("{}")) << path;
  }
  ASSERT_TRUE(Tap("spotify"));
  // With the ban choice tapped before the import, the link travels under banUrl.
  ASSERT_TRUE(Tap("ban"));
  TypeIn("spotLink", "https://open.spotify.com/playlist/x");
  ASSERT_TRUE(Tap("importSpotify"));
  EXPECT_EQ(Last("/api/couple/spotify").json(), QJsonObject({{"banUrl", "https://open.spotify.com/playlist/x"}}));
}

TEST_F(Night, BackgroundLookSendsTheWordAndReportsTheReply) {
  auto* looks = Control<QComboBox>("looks");
  // The look is picked by its label, while the word sent is that label in lower case: "New Year"
  // becomes "new year".
  Choose(looks, "looks", looks->findText("New Year"));
  ASSERT_TRUE(Tap("trigger"));
  EXPECT_EQ(Last("/api/night").json(), QJsonObject({{"action", "look"}, {"word", "new year"}}));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text().contains("8 seconds"); }));
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("New Year is on the TV for 8 seconds."));

  // In another language the word sent is still the English one.
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"), R"({"booth":{"fr":{"New Year":"Nouvel an"}}})");
  // The language file is written before the reset and the switch, so the French entry can be read
  // when the list is relabelled. The chosen look survives the switch, as the current text shows.
  MacLangReset();
  booth->applyLanguage("fr");
  ASSERT_EQ(looks->currentText(), QStringLiteral("Nouvel an"));
  wall.clearLog();
  ASSERT_TRUE(Tap("trigger"));
  EXPECT_EQ(Last("/api/night").json(), QJsonObject({{"action", "look"}, {"word", "new year"}}));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Nouvel an is on the TV for 8 seconds."); }));
  booth->applyLanguage("en");

  // A refusal that carries an error text shows that text as it is. A dropped connection has no
  // text to show, so the booth uses a line of its own.
  wall.script("/api/night", Scripted {400, R"({"ok":false,"error":"Unknown look."})"});
  ASSERT_TRUE(Tap("trigger"));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("Unknown look."); }));
  wall.script("/api/night", Scripted {.drop = true});
  ASSERT_TRUE(Tap("trigger"));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("The wall did not start that background."); }));
}

TEST(PhotoLookup, OnlyFileNamesInsideThePhotoFoldersAreOpened) {
  const QString data = DataFolder();
  // Files left by an earlier run could satisfy a lookup that should fail, so the data folder
  // starts empty.
  QDir(data).removeRecursively();
  const QByteArray png = PngBytes(20, 10);
  WriteFile(data + QStringLiteral("/uploads/a.jpg"), png);
  const QString outside = Home() + QStringLiteral("/tavro-link-outside.png");
  WriteFile(outside, png);

  EXPECT_FALSE(MacImageFromPhoto(QStringLiteral("/uploads/a.jpg")).isNull());
  // Only the last part of the path counts: this becomes a.jpg, which is found in uploads although
  // /nowhere does not exist. The stored bytes are PNG under a .jpg name, so the ending does not
  // have to match the content.
  EXPECT_FALSE(MacImageFromPhoto(QStringLiteral("file:///nowhere/a.jpg")).isNull());
  // A path of the server's is never opened as it stands.
  EXPECT_TRUE(MacImageFromPhoto(outside).isNull());
  EXPECT_TRUE(MacImageFromPhoto(QStringLiteral("file://") + outside).isNull());
  EXPECT_TRUE(MacImageFromPhoto(QStringLiteral("../uploads/..")).isNull());
  // A name beginning with two dots is turned down even with letters after them; the empty string
  // means no usable name.
  EXPECT_EQ(MacPhotoFileName(QStringLiteral("a/..b.jpg")), QString());
  EXPECT_EQ(MacPhotoFileName(QStringLiteral("http://evil.example/x/p1.jpg?q=1")), QStringLiteral("p1.jpg"));
  EXPECT_FALSE(MacImageFromPhoto(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())).isNull());
  EXPECT_TRUE(MacImageFromPhoto(QStringLiteral("data:nocomma")).isNull());
  // An image cut after 31 bytes gives a null image, not a partly drawn one.
  EXPECT_TRUE(MacImageFromData(png.left(31)).isNull());
  QFile::remove(outside);
  QDir(data).removeRecursively();
}

TEST_F(Night, PhotosNotFoundLocallyComeFromTheWallsUploadsOnly) {
  Scripted photo;
  photo.body = PngBytes(100, 50);
  photo.type = "image/png";
  wall.script("/uploads/p7.jpg", photo);
  // The host and folders in the row are dropped and p7.jpg is asked of the wall itself, which the
  // count below confirms. The 100 by 50 picture still gets a window of 240 by 180.
  MacShowRowPhoto(booth->link(), In(booth)._voice, MacRowFrom({{"id", "m"}, {"photo", "http://evil.example/x/p7.jpg"}}, "msg"));
  ASSERT_TRUE(WaitFor([] { return MacPhotoWindow() != nullptr; }));
  EXPECT_EQ(wall.countOf("/uploads/p7.jpg"), 1);
  EXPECT_EQ(MacPhotoWindow()->size(), QSize(240, 180));
  EXPECT_EQ(MacPhotoWindow()->windowTitle(), QStringLiteral("Photo"));
  QPointer<QWidget> first = MacPhotoWindow();

  // One photo window at a time: the new photo replaces the old window.
  booth->presentPhoto(QImage(4000, 3000, QImage::Format_RGB32));
  // The picture is scaled to fit with its shape kept: 4000 to 900 is a factor of 0.225, and 3000 *
  // 0.225 = 675.
  EXPECT_EQ(MacPhotoWindow()->size(), QSize(900, 675));
  // No events are awaited in between, so the old window must be deleted, not merely closed, by the
  // time presentPhoto returns.
  EXPECT_TRUE(first.isNull());

  // A photo that cannot be fetched changes only the status line. The window from the step before
  // stays open, which is why the last line can still close it.
  MacShowRowPhoto(booth->link(), In(booth)._voice, MacRowFrom({{"id", "m"}, {"photo", "missing.jpg"}}, "msg"));
  ASSERT_TRUE(WaitFor([&] { return In(booth)._status->text() == QStringLiteral("No photo on this post."); }));
  MacShowRowPhoto(booth->link(), In(booth)._voice, std::nullopt);
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("No photo on this post."));
  MacPhotoWindow()->close();
}

// Each shout-out carries its own retry id; a resend of the same request (the
// connection closed under it, so the network layer sends it again) carries
// the same one, so the wall stores it once.
TEST_F(Night, AShoutOutCarriesOneRetryIdThatAResendKeeps) {
  QStringList ids;
  for (const char* text : {"first", "second"}) {
    // The log is not cleared between the two rounds, so the wait is for the count to pass its
    // earlier value, and last() then picks this round's request.
    const int before = wall.countOf("/api/booth-post");
    TypeIn("djText", QString::fromLatin1(text));
    ASSERT_TRUE(Tap("postShout"));
    ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/booth-post") > before; }));
    const QString cid = wall.requestsTo("/api/booth-post").last().json().value("cid").toString();
    EXPECT_FALSE(cid.isEmpty());
    EXPECT_LE(cid.size(), 40);
    ids << cid;
  }
  EXPECT_NE(ids.at(0), ids.at(1));

  // Lets the previous shout-out finish, so that neither its request nor its reply mixes with the
  // dropped one.
  Settle(200);
  wall.clearLog();
  wall.script("/api/booth-post", Scripted {.drop = true});
  TypeIn("djText", QStringLiteral("again"));
  ASSERT_TRUE(Tap("postShout"));
  // Leaves time for any resend to arrive; the loop below then compares every copy with the first,
  // however many there are.
  Settle(500);
  const QList<Recorded> sent = wall.requestsTo("/api/booth-post");
  ASSERT_FALSE(sent.isEmpty());
  for (const Recorded& r : sent) EXPECT_EQ(r.json().value("cid").toString(), sent.first().json().value("cid").toString());
}
