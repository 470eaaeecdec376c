#pragma once
#include "platform/Element.h"

// An empty marker that scene data may attach; it has nothing of its own.
class 透明_bg304_door : public platform::Component {};
