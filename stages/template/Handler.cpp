#include "stages/template/Handler.h"
