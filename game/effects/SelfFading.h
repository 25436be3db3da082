// Pictures and texts that fade by themselves every time their object is shown: story pictures
// and texts fade in over about a second, ImageDissapear pictures fade out over about two.
// Each fade starts afresh on every showing; hiding the object stops it where it is.
#pragma once

#include <string_view>

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace game {

class StoryImageAppear : public hw::BehaviourOf<StoryImageAppear> {
 public:
  static constexpr std::string_view kTypeName = "StoryImageAppear";
  void onEnable() override;

 private:
  hw::Routine FadeOutImage();  // fades the picture in, whatever its name says
};

class StoryTextAppear : public hw::BehaviourOf<StoryTextAppear> {
 public:
  static constexpr std::string_view kTypeName = "StoryTextAppear";
  void onEnable() override;

 private:
  hw::Routine FadeOutText();  // fades the text in, whatever its name says
};

// The picture stays active, and invisible, once faded.
class ImageDissapear : public hw::BehaviourOf<ImageDissapear> {
 public:
  static constexpr std::string_view kTypeName = "ImageDissapear";
  void onEnable() override;

 private:
  hw::Routine FadeOutImage();
};

}  // namespace game
