#include "game/ads/AdmobScript.h"

namespace zd::game {

AdmobScript* AdmobScript::instance = nullptr;

}  // namespace zd::game
