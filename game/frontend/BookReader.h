// Reading a page again from the book: an open slot opens the reader on its page.
//
// What the book shows follows the stage's level, which is saved as it changes: every page of
// every story up to the level reached opens, the rest are sealed. So a page read stays open
// for good, and the rest of a story cut short (the game closed between its pages) can still be
// read here. The count of pages read (GameControl's `hidestory`) plays no part in it. The first
// story's slot also has a cover of its own, which FirstPageCover keeps off from level 1 on.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/behaviour.h"

namespace hw {
class SceneObject;
}

namespace game {

class GameControl;

class BookReader : public hw::BehaviourOf<BookReader> {
 public:
  static constexpr std::string_view kTypeName = "BookReader";
  static std::span<const hw::Operation<BookReader>> operations();

  hw::SceneObject* Reader = nullptr;         // the reading popup, hidden while closed
  hw::SceneObject* ReaderPicture = nullptr;  // its picture
  hw::SceneObject* ReaderTitle = nullptr;    // its labels
  hw::SceneObject* ReaderText = nullptr;
  hw::SceneObject* soundBtntouch = nullptr;

  // Shows the page `page` (a story page's name) with its own picture.
  void open(std::string_view page);
  void CloseReader();
};

// One slot of the book, for one page: open once the stage has reached the page's level, sealed
// before (its picture then the sealed card, and a tap on it does nothing). Its look follows the
// level as the book opens and in every frame it stays open.
class BookSlot : public hw::BehaviourOf<BookSlot> {
 public:
  static constexpr std::string_view kTypeName = "BookSlot";
  static std::span<const hw::Operation<BookSlot>> operations();
  static constexpr std::string_view kOpenLook = "page_slot";
  static constexpr std::string_view kSealedLook = "page_cover";

  BookReader* reader = nullptr;
  const GameControl* stage = nullptr;
  std::string page;
  int level = 0;  // the page's level, on the slot's caption

  bool open() const;
  void Read();
  void onEnable() override;
  void update() override;

 private:
  void follow() const;
};

// On the first story's slot: its cover is on while the stage is below level 1, off from then.
// Checked as the book opens and in every frame it stays open.
class FirstPageCover : public hw::BehaviourOf<FirstPageCover> {
 public:
  static constexpr std::string_view kTypeName = "FirstPageCover";

  const GameControl* stage = nullptr;
  hw::SceneObject* cover = nullptr;

  void onEnable() override;
  void update() override;

 private:
  void follow() const;
};

}  // namespace game
