// Stages of crowds and volleys that games made with the kit contain, for the speed benchmarks
// and for the checks that play them with an older and a newer player: N characters in one of
// the kinds below, and the largest volley the editor allows in its three forms.
#pragma once

#include <cstdint>
#include <string>

#include "data/project/stage_record.h"

namespace gen {

// The kinds of crowd, by name:
//   spread        N ordinary walkers spread over a stage 1,400 blocks wide, a few dozen on screen
//   pile          N walkers of one group in one pile on the floor of the first screen
//   spread_block  the spread stage with 50 of its N characters block characters
//   blocks        N block characters shuttling left and right, spread over the wide stage
//   shooters      N characters of one group, each firing a shot forward now and then
//   apart         two groups of N / 2 standing in two piles a screen's half apart
//   riders        N / 2 shuttling block characters, each carrying a walker
//   swords        N characters spread over three screens, each swinging the sample hero's
//                 sword (of its power) for three tenths of a second after every pause of
//                 eight tenths
//   at_hero       N walkers that walk to the hero and press on it (it loses no HP)
//   touching      two groups of N / 2 in one pile, every body touching one of the other group
//   crossfire     two groups of N / 2 on either side of a screen firing at each other
//   pit           N walkers over a pit as wide as the screen, who fall out of the stage in
//                 one tick
//   hurting       two armies of N / 2 in facing lines along a stage as wide as they need:
//                 piles of ten of one group, each facing a pile of the other three blocks
//                 away, firing at it every fifth of a second; every shot hurts (and sounds)
//                 the ten it reaches, and nobody falls within a benchmark's run
//   harmless      the same lines firing shots of power 0, which pass through their targets
//   breakable     the same lines, the first group's shots breakable by the second group's,
//                 which hurt
//   sword_pile    N characters of one group placed in a pile 8 blocks wide and 8 high on the
//                 first screen, out of the hero's reach, each swinging a harmless sword of three
//                 tenths of a second every half second
//   at_hero_gauges  the walkers of at_hero, each showing its mark and, losing one HP a
//                 second, its HP gauge
// Every character that acts acts wherever the view is. The characters of a crowd start their
// flows in the same tick and so act in step: a count over fewer frames than a kind's rhythm
// counts a part of it, which differs from kind to kind (the sword users hold their swords in
// 18 frames of every 66, the sword pile in 18 of every 30), so two kinds compare over a whole
// number of both rhythms. `seed` 0 gives the kind's even layout; another seed draws each
// character's place at random within the kind's area.
inline constexpr const char* kCrowdKinds[] = {
    "spread",  "pile",     "spread_block", "blocks",     "shooters",      "apart",
    "riders",  "swords",   "at_hero",      "touching",   "crossfire",     "pit",
    "hurting", "harmless", "breakable",    "sword_pile", "at_hero_gauges"};

// False for an unknown kind.
bool MakeCrowdStage(const std::string& kind, int n, std::uint32_t seed, cEdStage* stage);

// The file name (without folder and number suffix) a crowd stage is written under.
std::string CrowdStageName(const std::string& kind, int n, std::uint32_t seed = 0);

// The storm's volley of `rows` × `columns` shots in `clonePasses` passes, every tenth of a
// second, on one screen with the hero (the sample's bench-volley stage at the editor's
// largest: 127 × 50 × 21):
//   straight  falling from the top of the screen, harming nobody
//   aimed     each shot aimed at the hero as it leaves, and hitting it
//   homing    each shot steering toward the storm's target, the hero, and hitting it
inline constexpr const char* kVolleyForms[] = {"straight", "aimed", "homing"};
bool MakeVolleyStage(const std::string& form, int rows, int columns, int clonePasses,
                     cEdStage* stage);

}  // namespace gen
