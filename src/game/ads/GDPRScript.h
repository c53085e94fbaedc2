#pragma once
// The consent flow: asks the network's consent service whether the player
// must give advertising consent and shows the consent form while it is
// required. Nothing waits for it; it keeps only the form it last loaded.
#include <optional>

#include "engine/adnet/ad_network.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class GDPRScript : public Component {
  public:
    static void describe(ClassBuilder<GDPRScript>& c);

    void LoadConsentForm();
    void OnConsentInfoUpdated(std::optional<adnet::FormError> error);
    void OnLoadConsentForm(adnet::ConsentFormHandle form, std::optional<adnet::FormError> error);
    void OnShowForm(std::optional<adnet::FormError> error);

  protected:
    void on_first_active() override;

  private:
    adnet::ConsentFormHandle _consentForm;
};

}  // namespace zd::game
