#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Element.h"
#include "platform/Sequence.h"

namespace platform {

// One started sequence and what it waits for. Owned by the engine; ends with its owner.
struct SequenceRun {
    enum class Wait { Running, Seconds, Frame, EndOfFrame, Until };

    Sequence root;
    std::weak_ptr<Element> owner;
    const Element* ownerKey = nullptr;  // identity only, never dereferenced
    std::string ownerName;
    uint64_t serial = 0;                // order of starting, from 1
    std::coroutine_handle<> leaf;       // the innermost sequence, resumed next
    Wait wait = Wait::Running;
    double resumeAt = 0;
    uint64_t waitFrame = 0;             // frame in which the wait began
    bool waitBeganInEndOfFrame = false;
    std::function<bool()> until;
    bool finished = false;
    bool stopped = false;
    std::shared_ptr<bool> doneFlag = std::make_shared<bool>(false);
};

}  // namespace platform
