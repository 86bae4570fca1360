/*
 * Finds the ad supplier in awake and has it deny device data at once, so the ban already stands
 * when StartUpAds, run later from the consent continuation, starts the same supplier through the
 * static adInitialize.
 */
#include "ads/ManagerAds.h"

#include <exception>
#include <string>

#include "eng/game_object.h"
#include "eng/log.h"

namespace rb {

void ManagerAds::awake() {
    adInitialize = gameObject().getComponent<IAdSupply>();
    if (!adInitialize) {
        eng::Log::error("没有广告供应商");
        return;
    }
    if (auto* c = dynamic_cast<eng::Component*>(adInitialize.get()))
        eng::Log::info("广告供应商 " + std::string(c->typeName()));
    adInitialize->CloseSDK();
}

void ManagerAds::StartUpAds() {
    eng::Log::info("<color=#0088AA>ManagerAds 初始化</color>");
    if (!adInitialize) {
        eng::Log::error("没挂载广告脚本，或没实现接口，不监听返回");
        return;
    }
    // Whatever the supplier throws ends here, so the caller still goes on to open the main menu.
    try {
        adInitialize->StartAd();
    } catch (const std::exception& e) {
        eng::Log::error(std::string("ManagerAds 未完成初始化错误") + "\n" + e.what());
    } catch (...) {
        eng::Log::error("ManagerAds 未完成初始化错误\nan unknown failure");
    }
}

}  // namespace rb
