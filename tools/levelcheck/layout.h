#pragma once
// What a player sees of a level at its first frame, on the screen it is played at: the
// pieces he must read (hero, enemies, door, coins, locks, bodies the tools move or shrink)
// lie wholly on screen and clear of the bars' buttons, no coin is drawn into another of
// them, the resting hand covers none of them nor what a spinner sweeps, thorns or a spring
// and lies clear of the buttons too, and the scenery reaches all along the screen's bottom
// (no strip of sky under the ground). Shapes are the projected boxes of each piece's meshes,
// so a tilted bar is judged by its own outline.
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace levelcheck {

// One line per fault, naming the piece and what is wrong; empty when the level reads right.
std::vector<std::string> layoutProblems(eng::Engine& engine);

}  // namespace levelcheck
