#pragma once

namespace com::zelkora::adv {

// Teaches the scene reader the framework's components, tags and name roles. Call once before
// the first scene loads; calling again changes nothing.
void registerSceneTypes();

}  // namespace com::zelkora::adv
