// The game's sound clips, made from sine waves and envelopes at start-up rather than read from
// files. Plain C++ with no platform or engine parts, so every front end can share it.
#pragma once

#include <string_view>
#include <vector>

namespace hw::synth {

// The clips, by the names the game plays them under. Each also answers to its cue's name
// (a "dogtouch" cue plays "dog"), so the game's scenes and the clips need no table between them.
//   dog      a soft two-note "wuf" for touching the dog
//   tree     a low wooden chime for touching the ghost tree
//   button   a short soft click
//   levelup  a rising four-note arpeggio
//   heart    a bright little sparkle
inline constexpr std::string_view kClipNames[] = {"dog", "tree", "button", "levelup", "heart"};

// Mono samples in [-0.8, 0.8] at `sampleRate`, starting and ending at silence. An unknown name
// or a rate that is not positive gives an empty clip.
std::vector<float> clip(std::string_view name, int sampleRate);

}  // namespace hw::synth
