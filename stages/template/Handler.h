#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "framework/scene/SceneObject.h"
#include "platform/Sequence.h"

namespace stagekit {

using SceneObject = com::zelkora::adv::SceneObject;

// A tap handler of a room: either it returns nothing (bound with onClick) or a timed sequence
// (bound with onClickCoroutine).
using PlainHandler = std::function<void(SceneObject&)>;
using SequenceHandler = std::function<platform::Sequence(SceneObject&)>;
using Handler = std::variant<PlainHandler, SequenceHandler>;

// One row of a room's binding table: the zone's object name and its handler, named "onTap" + name.
struct Binding {
    std::string objectName;
    Handler handler;
};
using Bindings = std::vector<Binding>;

// One block of the redraw: when the saved flag is set, replay the end state of that step.
// Blocks run in story order, so a later block overwrites what an earlier one touched. A block may
// read more keys: all of alsoNeeds set and none of unless.
struct RedrawBlock {
    std::string flag;
    std::function<void()> replay;
    std::vector<std::string> alsoNeeds = {};
    std::vector<std::string> unless = {};
};
using RedrawBlocks = std::vector<RedrawBlock>;

}  // namespace stagekit
