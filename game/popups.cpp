#include "game/popups.h"

#include <string>
#include <utility>

#include "engine/engine.h"
#include "game/access/facts.h"
#include "game/content/text.h"
#include "game/content/words.h"
#include "game/frontend/BookReader.h"
#include "game/frontend/EndingViewer.h"
#include "game/scene_kit.h"
#include "game/services/SoundManager.h"
#include "game/stage/GameControl.h"

namespace game {

namespace {

using hw::SceneObject;
using hw::Vec2;
using hw::Vec3;

// --- the book's layout: eleven slots a side, three to a row, read left to right and down.

constexpr Vec2 kSlot{120, kTouchSide};
constexpr int kSlotsPerSide = 11;
constexpr int kSlotColumns = 3;

// Where the slot of the page at `reading` (0: the first story's) lies on the open book.
Vec3 slotSpot(int reading) {
  const int side = reading / kSlotsPerSide, onSide = reading % kSlotsPerSide;
  const float column = static_cast<float>(onSide % kSlotColumns - 1);
  const float row = static_cast<float>(onSide / kSlotColumns);
  return {(side == 0 ? -220.0f : 220.0f) + 135.0f * column, 165.0f - 110.0f * row, 0};
}

// --- the gallery's layout: four frames to a row under the title, all the endings last.

constexpr Vec2 kThumb{200, 140};
constexpr int kThumbColumns = 4;

Vec3 thumbSpot(int cell) {
  return {-330.0f + 220.0f * static_cast<float>(cell % kThumbColumns),
          125.0f - 150.0f * static_cast<float>(cell / kThumbColumns), 0};
}

}  // namespace

void buildBook(hw::Scene& scene, GameControl& gc, SoundManager& sounds) {
  SceneObject& book = modal(scene.root(), "PopupBook", "BookPanel", {960, 600}, "book");
  access::dialog(book, "The book", access::closes(gc, "ClosePopup"));
  gc.PopupBook = &book;
  // A page uncovered in the book opens again in the reader, which lies over the book.
  auto& reader = scene.add("BookReader").addBehaviour<BookReader>();
  reader.soundBtntouch = sounds.soundBtntouch;
  auto slot = [&](std::string name, Vec3 spot, const char* page, int level) -> SceneObject& {
    SceneObject& s = picture(book, std::move(name), spot, kSlot, true, "page_slot");
    caption(s, "Lv " + std::to_string(level), 28, kDeepInk);
    auto& read = s.addBehaviour<BookSlot>();
    read.reader = &reader;
    read.stage = &gc;
    read.page = page;
    read.level = level;
    s.addButton().bind(read, "Read");
    return access::control(s, "Read %s", access::kOnTop, [](const SceneObject& o) {
      const auto* slot = o.find<BookSlot>();
      return slot ? std::string(content::storyTitle(slot->page)) : std::string();
    });
  };
  // A slot for every page of the stories after the first, in reading order. Each opens once
  // the stage has reached its level, whether or not its story was read to its end.
  const auto stories = GameControl::stories();
  int after = 0;
  for (const GameControl::Story& story : stories.subspan(1))
    for (const GameControl::StoryPage& page : story.pages) {
      const std::string n = std::to_string(after);
      slot("BookPage" + n, slotSpot(++after), page.name, story.level);
    }
  // The stage's count of pages: one entry for each page it can count, hidden as it is counted.
  // They only keep the count; the book opens its pages by the level.
  SceneObject& count = scene.add("StoryCount");
  for (int i = 0; i < after; ++i)
    gc.hidestory.push_back(&count.addChild("hidestory" + std::to_string(i)));
  // The first story's page comes first in the book, under a cover of its own that comes off
  // from level 1 on.
  const GameControl::Story& firstStory = stories.front();
  SceneObject& first = slot("BookPageLv1", slotSpot(0), firstStory.panel().name, firstStory.level);
  auto& firstCover = first.addBehaviour<FirstPageCover>();
  firstCover.stage = &gc;
  firstCover.cover = &picture(first, "BookCoverLv1", {}, kSlot, true, "page_cover");
  blockClicks(*firstCover.cover);

  access::control(iconButton(book, "BtnClosePopup", {440, 260, 0}, "icon_close", gc, "ClosePopup"),
                  "Close the book", access::kOnTop + 1);
  // The reader lies over the whole book, its own close button over the book's.
  SceneObject& readerPopup = picture(book, "ReaderPopup", {}, {960, 600}, false, "popup");
  blockClicks(readerPopup);
  access::dialog(readerPopup, "A page from the book", access::closes(reader, "CloseReader"));
  reader.Reader = &readerPopup;
  reader.ReaderPicture =
      &picture(readerPopup, "ReaderPicture", {0, 90, 0}, {560, 300}, true, "story_lv1");
  reader.ReaderTitle = &text(readerPopup, "ReaderTitle", {0, -95, 0}, {760, 50}, "", 34);
  reader.ReaderText = &text(readerPopup, "ReaderText", {0, -175, 0}, {760, 110}, "", 28);
  access::control(
      iconButton(readerPopup, "BtnCloseReader", {420, 240, 0}, "icon_close", reader, "CloseReader"),
      "Close the page", access::kOnTop);
}

void buildGallery(hw::Scene& scene, GameControl& gc, SoundManager& sounds) {
  SceneObject& gallery = modal(scene.root(), "EndingImage", "GalleryPanel", {1040, 640}, "popup");
  access::dialog(gallery, "The endings", access::closes(gc, "CloseEndingImage"));
  gc.EndingImage = &gallery;
  auto& viewer = scene.add("EndingViewer").addBehaviour<EndingViewer>();
  viewer.soundBtntouch = sounds.soundBtntouch;
  text(gallery, "GalleryTitle", {0, 245, 0}, {600, 50}, std::string(words::tr("Endings")), 36);

  // Every frame first, so each lies under its picture and shows while the picture is hidden.
  constexpr int kEndings = 11;
  const Vec2 allSize = fitInside({640, 360}, kThumb);
  for (int i = 0; i < kEndings; ++i)
    picture(gallery, "EndFrame" + std::to_string(i + 2), thumbSpot(i), kThumb, true,
            "ending_frame");
  picture(gallery, "EndFrameAll", thumbSpot(kEndings), allSize, true, "ending_frame_all");

  auto thumbnail = [&](SceneObject& o) -> SceneObject& {
    auto& open = o.addBehaviour<EndingThumb>();
    open.viewer = &viewer;
    o.addButton().bind(open, "Open");
    return o;
  };
  for (const GameControl::Level& level : GameControl::levels()) {
    if (!level.ending) continue;
    const std::string n = std::to_string(level.number);
    gc.*level.ending = &access::control(
        thumbnail(picture(gallery, "EndImg" + n, thumbSpot(level.number - 2), kThumb, false,
                          "ending_lv" + n)),
        "The ending of level %d", access::kOnTop, [n](const SceneObject&) { return n; });
  }
  gc.EndImgAll = &access::control(
      thumbnail(picture(gallery, "EndImgAll", thumbSpot(kEndings), allSize, false, "ending_all")),
      "All the endings", access::kOnTop);
  access::control(iconButton(gallery, "BtnCloseEndingImage", {470, 270, 0}, "icon_close", gc,
                             "CloseEndingImage"),
                  "Close the endings", access::kOnTop + 1);

  // The viewer lies over the whole gallery, its own close button over the gallery's.
  SceneObject& viewerPopup = picture(gallery, "ViewerPopup", {}, {1040, 640}, false, "popup");
  blockClicks(viewerPopup);
  access::dialog(viewerPopup, "An ending", access::closes(viewer, "CloseViewer"));
  viewer.Viewer = &viewerPopup;
  viewer.room = {880, 500};
  viewer.ViewerPicture =
      &picture(viewerPopup, "ViewerPicture", {0, -15, 0}, viewer.room, true, "ending_all");
  access::control(
      iconButton(viewerPopup, "BtnCloseViewer", {470, 270, 0}, "icon_close", viewer, "CloseViewer"),
      "Close the picture", access::kOnTop);
}

}  // namespace game
