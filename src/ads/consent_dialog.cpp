/*
 * Logs the accepted consent and loads returnScene, or MainScene when that is empty.
 */
#include "ads/consent_dialog.hpp"

#include "platform/system/log.hpp"

void ConsentDialog::Accept() {
    vel::log::info("Consent accepted; back to {}", returnScene);
    engine().loadScene(returnScene.empty() ? std::string("MainScene") : returnScene);
}
