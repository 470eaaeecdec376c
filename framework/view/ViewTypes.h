#pragma once

namespace com::zelkora::adv {

// Makes the view classes and their tags known to the scene reader. Only the first call registers.
void registerViewTypes();

}  // namespace com::zelkora::adv
