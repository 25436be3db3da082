// Reading a page again from the book: an uncovered slot opens the reader on its page.
//
// The slots of the pages after the first story are uncovered as the stage counts them
// (GameControl's `hidestory`). The first story's page is read before anything is counted, so
// its slot has a cover of its own, which FirstPageCover keeps off from level 1 on.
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

// One slot of the book, for one page.
class BookSlot : public hw::BehaviourOf<BookSlot> {
 public:
  static constexpr std::string_view kTypeName = "BookSlot";
  static std::span<const hw::Operation<BookSlot>> operations();

  BookReader* reader = nullptr;
  std::string page;
  int level = 0;  // the page's level, on the slot's caption

  void Read();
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
