#include "framework/env/GameSound.h"
