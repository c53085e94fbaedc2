/*
 * Runs the consent exchange as a chain of callbacks: update the consent information, load a form
 * if one is available, show it while consent is required, then load again after it closes. Each
 * callback passes through on_main_thread, which drops it if this component has been destroyed, so
 * the lambdas can capture this. An error at any step is logged and ends the chain.
 */
#include "game/ads/GDPRScript.h"

#include "engine/core/world.h"
#include "engine/trace/log.h"
#include "game/ads/AdIds.h"
#include "game/ads/main_thread.h"

namespace zd::game {

using adnet::FormError;

void GDPRScript::describe(ClassBuilder<GDPRScript>& c) {
    c.op("LoadConsentForm", &GDPRScript::LoadConsentForm);
}

void GDPRScript::on_first_active() {
    adnet::AdNetwork* net = world().service<adnet::AdNetwork>();
    if (!net) return;
    adnet::ConsentRequestParameters params;
    params.tag_for_under_age_of_consent = AdIds::safety().underAgeOfConsent;
    // Takes effect on the listed test device only.
    params.debug.geography = adnet::DebugGeography::EEA;
    params.debug.test_device_hashed_ids = {AdIds::ConsentTestDeviceId()};
    net->update_consent_info(
        params, on_main_thread<std::optional<FormError>>(
                    *this, *net, [this](std::optional<FormError> e) { OnConsentInfoUpdated(e); }));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<FormError> error) {
    if (error) {
        log_error(error->message);
        return;
    }
    adnet::AdNetwork* net = world().service<adnet::AdNetwork>();
    if (net && net->is_consent_form_available()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    adnet::AdNetwork* net = world().service<adnet::AdNetwork>();
    if (!net) return;
    // The callback's argument types are spelled out because on_main_thread cannot deduce them from
    // the lambda.
    net->load_consent_form(on_main_thread<adnet::ConsentFormHandle, std::optional<FormError>>(
        *this, *net, [this](adnet::ConsentFormHandle form, std::optional<FormError> e) {
            OnLoadConsentForm(form, e);
        }));
}

void GDPRScript::OnLoadConsentForm(adnet::ConsentFormHandle form, std::optional<FormError> error) {
    // Returning before the assignment leaves the form from an earlier load in place.
    if (error) {
        log_error(error->message);
        return;
    }
    _consentForm = form;
    adnet::AdNetwork* net = world().service<adnet::AdNetwork>();
    // This status check is what ends the cycle: once consent is no longer required, the newly
    // loaded form is kept but not shown.
    if (net && form && net->consent_status() == adnet::ConsentStatus::Required)
        form->show(on_main_thread<std::optional<FormError>>(
            *this, *net, [this](std::optional<FormError> e) { OnShowForm(e); }));
}

void GDPRScript::OnShowForm(std::optional<FormError> error) {
    if (error) {
        log_error(error->message);
        return;
    }
    LoadConsentForm();  // a fresh form, shown again while consent is still required
}

}  // namespace zd::game
