/*
 * Awake publishes this object through `instance`, replacing any earlier one; on and off each ask
 * the current session for its tracker before touching it.
 */
#include "ar/extend_tracking_manager.h"

#include "platform/ar/ar_session.h"

void ExtendTrackingManager::Awake() {
    instance = engine::Ref<ExtendTrackingManager>(this);
}

void ExtendTrackingManager::on() {
    _pdt = engine::ar::ArSession::Current().GetPositionalDeviceTracker();
    if (_pdt) _pdt->Start();
}

void ExtendTrackingManager::off() {
    _pdt = engine::ar::ArSession::Current().GetPositionalDeviceTracker();
    if (_pdt) _pdt->Stop();
}
