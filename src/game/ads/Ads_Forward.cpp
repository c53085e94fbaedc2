#include "game/ads/Ads_Forward.h"

#include "engine/core/object.h"
#include "engine/trace/log.h"
#include "game/ads/Ads.h"

namespace zd::game {

void Ads_Forward::describe(ClassBuilder<Ads_Forward>& c) {
    c.field("operation", &Ads_Forward::operation).op("Call", &Ads_Forward::Call);
}

void Ads_Forward::Call() {
    Ads* ads = Ads::Calling;
    if (!ads) return;  // no facade yet: like a missing ad, nothing happens
    if (!ads->call(operation))
        log_warning(object().path() + ": the ads facade has no operation " + operation);
}

}  // namespace zd::game
