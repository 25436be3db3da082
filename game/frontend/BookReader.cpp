#include "game/frontend/BookReader.h"

#include "engine/scene_object.h"
#include "game/content/text.h"
#include "game/stage/GameControl.h"

namespace game {

std::span<const hw::Operation<BookReader>> BookReader::operations() {
  static const hw::Operation<BookReader> ops[] = {{"CloseReader", &BookReader::CloseReader}};
  return ops;
}

void BookReader::open(std::string_view page) {
  soundBtntouch->sound()->play();
  ReaderPicture->image()->sprite = std::string(content::storyPicture(page));
  ReaderTitle->label()->setText(std::string(content::storyTitle(page)));
  ReaderText->label()->setText(std::string(content::storyText(page)));
  // Switched on last, so the popup never shows the page read before.
  Reader->setActive(true);
}

void BookReader::CloseReader() {
  soundBtntouch->sound()->play();
  Reader->setActive(false);
}

std::span<const hw::Operation<BookSlot>> BookSlot::operations() {
  static const hw::Operation<BookSlot> ops[] = {{"Read", &BookSlot::Read}};
  return ops;
}

bool BookSlot::open() const {
  return stage && stage->level() >= level;
}

void BookSlot::Read() {
  if (open()) reader->open(page);
}

void BookSlot::onEnable() {
  follow();
}

void BookSlot::update() {
  follow();
}

// The look only: a picture's sprite is not a line of the trace.
void BookSlot::follow() const {
  hw::Image* look = object().image();
  const std::string_view want = open() ? kOpenLook : kSealedLook;
  if (look && look->sprite != want) look->sprite = std::string(want);
}

void FirstPageCover::onEnable() {
  follow();
}

void FirstPageCover::update() {
  follow();
}

// Written only on a change: an open book says nothing in the trace until the level moves.
void FirstPageCover::follow() const {
  const bool covered = stage->level() < 1;
  if (cover->activeSelf() != covered) cover->setActive(covered);
}

}  // namespace game
