/*
 * Passes each read and write of the saved game straight to the engine's preferences, under keys
 * shared with the save codes. Numbers are stored as given, with no range check here, so callers
 * must settle limits first. Two ways of clearing share one helper.
 */
#include "game/services/Data.h"

#include <string>

#include "engine/engine.h"
#include "game/scenes.h"

namespace game {

using saved::kAfterTuto;
using saved::kHeart;
using saved::kHideNum;
using saved::kLevel;
using saved::kNeedsHeart;

std::span<const hw::Operation<Data>> Data::operations() {
  // Static, because the returned span only points at the table and would dangle if it were local
  // to the call.
  static const hw::Operation<Data> ops[] = {
      {"SaveAfterTutorial", &Data::SaveAfterTutorial},
      {"ClearAllData", &Data::ClearAllData},
      {"TempClearAllData", &Data::TempClearAllData},
  };
  return ops;
}

void Data::SaveHeart(int32_t num) {
  engine().log("save heart : " + std::to_string(num));
  engine().setPref(kHeart, num);
}

int32_t Data::GetHeart() {
  return engine().getPref(kHeart);
}

void Data::SaveAfterTutorial() {
  engine().setPref(kAfterTuto, 1);
}

int32_t Data::GetAfterTuto() {
  return engine().getPref(kAfterTuto);
}

int32_t Data::GetHideNum() {
  return engine().getPref(kHideNum);
}

void Data::SaveHideNum(int32_t num) {
  engine().log("HideNum : " + std::to_string(num));
  engine().setPref(kHideNum, num);
}

void Data::SaveLevel(int32_t num) {
  engine().log("Stage lv passed : " + std::to_string(num));
  engine().setPref(kLevel, num);
}

int32_t Data::GetLevel() {
  return engine().getPref(kLevel);
}

void Data::SaveStg1LvNeedsHeart(int32_t num) {
  engine().log("Stg1LvNeedsHeart : " + std::to_string(num));
  engine().setPref(kNeedsHeart, num);
}

int32_t Data::GetStg1LvNeedsHeart() {
  return engine().getPref(kNeedsHeart);
}

// kNeedsHeart is left out on purpose: both ways of clearing keep the cost.
void Data::clearFour() {
  engine().setPref(kHeart, 0);
  engine().setPref(kAfterTuto, 0);
  engine().setPref(kLevel, 0);
  engine().setPref(kHideNum, 0);
}

void Data::ClearAllData() {
  // Clear before loading, so that the new scene can't start from the old values.
  clearFour();
  engine().loadScene(kMainScene);
}

void Data::TempClearAllData() {
  clearFour();
}

}  // namespace game
