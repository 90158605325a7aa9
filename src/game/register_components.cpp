/*
 * Fills the component registry with the game's own components, pairing each class with the name
 * that content uses for it. The scene, data, input, sound and service bridge classes are added
 * here directly, and the presentation helpers through their own function. The strings are a
 * contract with the content: renaming a class is free, but changing its string means changing the
 * content too.
 */
#include "game/register_components.h"

#include "engine/core/registry.h"
#include "game/bridges/ad_bridges.h"
#include "game/bridges/share_bridges.h"
#include "game/core/main_process_code.h"
#include "game/data/connection_code.h"
#include "game/data/data_code_component.h"
#include "game/data/remote_settings_code.h"
#include "game/input/input_code.h"
#include "game/input/ui_button_input_listener_code.h"
#include "game/presentation/register_presentation.h"
#include "game/scenes/ending_code.h"
#include "game/scenes/gameover_code.h"
#include "game/scenes/intro_code.h"
#include "game/scenes/play_code.h"
#include "game/scenes/resource_code.h"
#include "game/scenes/stage_code.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

void registerGameComponents(kaiwa::ComponentRegistry& registry) {
  registry.add<MainProcessCode>("MainProcessCode");
  registry.add<ConnectionCode>("ConnectionCode");
  registry.add<ResourceCode>("ResourceCode");
  registry.add<IntroCode>("IntroCode");
  registry.add<StageCode>("StageCode");
  registry.add<PlayCode>("PlayCode");
  registry.add<EndingCode>("EndingCode");
  registry.add<GameoverCode>("GameoverCode");
  // The one entry here whose string differs from its class: DataCode in C++ is the plain data
  // object that loadDataFile fills, while the component is DataCodeComponent.
  registry.add<DataCodeComponent>("DataCode");
  registry.add<SoundCode>("SoundCode");
  registry.add<InputCode>("InputCode");
  registry.add<RemoteSettingsCode>("RemoteSettingsCode");
  registry.add<UIButtonInputListenerCode>("UIButtonInputListenerCode");
  registry.add<AdMobBannerCode>("AdMobBannerCode");
  registry.add<AdMobSmartBannerCode>("AdMobSmartBannerCode");
  registry.add<AdMobInterstitialCode>("AdMobInterstitialCode");
  registry.add<AdBrixRmiOSCode>("AdBrixRmiOSCode");
  registry.add<AndroidImageShare>("AndroidImageShare");
  registry.add<SimpleAndroidNotificationsCode>("SimpleAndroidNotificationsCode");
  registerPresentationComponents(registry);
}

}  // namespace kaiwa::game
