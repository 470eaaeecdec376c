#pragma once

namespace com::zelkora::adv {

// Teaches the scene reader the item box, the tap effect and the dormant utilities:
// "ItemBox", "ItemBoxCell", "tapeffect", "ParticleEmitter", "Animator", "GameAnimatorBridge",
// "ObjectPool". An animator's states come from its "states" attribute, states apart by ';':
//   NAME[=LENGTH] [loop] [check] [EVENT@TIME ...] [->NEXT]
// LENGTH gives the state a clip of that name and length in seconds (none: no clip); "check"
// attaches AnimationStateCheck; EVENT@TIME an animation event; ->NEXT the state entered after
// one play-through. Every state is entered by a trigger of its own name; the first is the
// default. Calling again changes nothing.
void registerItemTypes();

}  // namespace com::zelkora::adv
