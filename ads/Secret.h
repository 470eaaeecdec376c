#pragma once
// The ads mask their keys with the framework's one helper, which the logged configuration uses too.
#include "framework/net/Secret.h"

namespace com::zelkora::ad {

using com::zelkora::isSecretParam;
using com::zelkora::loggableParam;
using com::zelkora::maskSecret;

}  // namespace com::zelkora::ad
