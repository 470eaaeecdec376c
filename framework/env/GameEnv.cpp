/*
 * Gives the rest of the app static access to configuration, sound, the installation id and scene
 * changes. The first GameEnv to wake becomes the instance, and later ones remove themselves. setup
 * hands over to 初期設定 on that instance, which downloads an XML document, stores its values, passes
 * it to the ad hook and reports through one of the callbacks. Scene moves and removals empty
 * SceneObject's cache before the engine is called.
 */
#include "framework/env/GameEnv.h"

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>

#include "framework/env/GameSound.h"
#include "framework/net/Util.h"
#include "framework/net/XmlLoader.h"
#include "framework/scene/SceneObject.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Screen.h"
#include "platform/Settings.h"

namespace com::zelkora {

using platform::Log;

GameEnv* GameEnv::instance = nullptr;
bool GameEnv::設定完了しているか = false;
// The hooks are static and onDestroy leaves them set, so they carry over to a later environment.
// Each may be empty and is tested before the call, because calling an empty std::function throws.
GameEnv::Action GameEnv::onアプリ一時停止;
GameEnv::Action GameEnv::onアプリ再開;
GameEnv::Action GameEnv::onシーン移動;
int GameEnv::実際の画面width = 0;
int GameEnv::実際の画面height = 0;
std::function<void(const pugi::xml_document&)> GameEnv::広告設定の受け渡し;

void GameEnv::awake() {
    if (instance && instance != this) {
        // A second load of the environment scene leaves the first environment in charge.
        platform::Engine::current().destroy(element());
        return;
    }
    // The root is marked rather than this element, since the environment may sit below other
    // elements.
    element().root()->markSurvive();
    instance = this;
    実際の画面width = platform::Screen::width();
    実際の画面height = platform::Screen::height();
    adv::SceneObject::キャッシュをする = true;
    // The scene puts the canvases' camera on the environment's element or under it.
    if (!Canvas表示用カメラ) {
        auto cams = element().getComponentsInChildren<platform::Camera>();
        if (!cams.empty()) Canvas表示用カメラ = platform::handleOf(cams.front());
    }
}

void GameEnv::onDestroy() {
    // A duplicate destroyed by awake also passes through here; without this test it would reset
    // the state of the environment still in charge.
    if (instance != this) return;
    instance = nullptr;
    // Being set up belongs to the environment that was set up.
    設定完了しているか = false;
}

void GameEnv::onApplicationPause(bool paused) {
    if (instance != this) return;  // a second environment waiting for its removal stays quiet
    const Action& a = paused ? onアプリ一時停止 : onアプリ再開;
    if (a) a();
}

// ---------------------------------------------------------------- configuration download

void GameEnv::setup(Action onComplete初期設定, Action onError初期設定) {
    // Without an instance neither callback runs, so a caller waiting for one gets only the log
    // entry.
    if (!instance) {
        Log::error("GameEnvがシーンに存在しない状況でセットアップが行われました");
        return;
    }
    instance->初期設定(std::move(onComplete初期設定), std::move(onError初期設定));
}

void GameEnv::初期設定(Action onComplete初期設定, Action onError初期設定) {
    // There is one value for each #...# marker in URLテンプレート: OS, バージョン and aid.
    const Util::Params params{{"OS", OS}, {"バージョン", バージョン}, {"aid", aid}};
    const std::string url =
        Util::replaceUrl(platform::Settings::get("server") + URLテンプレート, params);

    // The values are saved first, so they are stored by the time the ad hook and the completion
    // callback run. An exception from any of the three steps, the completion callback included,
    // leads to the error callback. Both callbacks can thus run for one setup if the first one
    // throws.
    auto onParsed = [onComplete初期設定, onError初期設定](pugi::xml_document& doc) {
        try {
            XmlLoader::saveVarsToPrefsFromXmlLoader(doc);
            if (!広告設定の受け渡し) throw std::runtime_error("no ad manager: the ad frames have nowhere to go");
            広告設定の受け渡し(doc);
            if (onComplete初期設定) onComplete初期設定();
        } catch (const std::exception& e) {
            Log::error(std::string("GAMEENV失敗=") + e.what());
            if (onError初期設定) onError初期設定();
            return;
        } catch (...) {
            Log::error("GAMEENV失敗=unknown failure");
            if (onError初期設定) onError初期設定();
            return;
        }
        // Reached only after the completion callback has returned, so during a first setup
        // is設定完了() is still false inside that callback.
        設定完了しているか = true;
    };
    auto onFailed = [onError初期設定] {
        Log::error("GAMEENV失敗");
        if (onError初期設定) onError初期設定();
    };
    // Each setup adds a loader of its own, while the download sequence runs on this component.
    auto& loader = element().addComponent<XmlLoader>();
    startSequence(loader.LoadingXml(url, onParsed, onFailed));
}

bool GameEnv::is設定完了() { return instance && 設定完了しているか; }

// ---------------------------------------------------------------- sound

void GameEnv::se再生(const std::string& name) { platform::Audio::play(name); }
void GameEnv::bgm再生(const std::string& name) {
    // One music at a time: a music still looping (the last stage's, across a scene move) stops first.
    if (auto* p = platform::Audio::player())
        for (const std::string& other : p->loopingItems())
            if (other != name) p->stop(other);
    platform::Audio::playLooped(name);
}
void GameEnv::bgm停止(const std::string& name) { platform::Audio::stop(name); }

// ---------------------------------------------------------------- installation id

std::string GameEnv::get固有ID() {
    std::string id = platform::Prefs::getString("uuid", "");
    if (!id.empty()) return id;
    // Seeded once, on the first call that finds no stored id. Eight words from random_device go
    // through seed_seq, so the generator's large state does not hang on a single number.
    static std::mt19937_64 gen{[] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }()};
    std::array<uint8_t, 16> b{};
    for (size_t i = 0; i < b.size(); i += 8) {
        // Two 64-bit draws fill the 16 bytes, lowest byte first: the first covers b[0] to b[7],
        // the second b[8] to b[15].
        const uint64_t r = gen();
        for (size_t k = 0; k < 8; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    // The masks keep the random low bits and fix the high ones: 0x5A in b[6] becomes 0x4A, and
    // 0xC7 in b[8] becomes 0x87.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // a random (version 4) GUID
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    // The high half of each byte is written first, so 0x4A gives "4a". The id is 32 lowercase
    // digits without hyphens.
    for (uint8_t v : b) {
        id += hex[v >> 4];
        id += hex[v & 0x0F];
    }
    platform::Prefs::setString("uuid", id);
    try {
        platform::Prefs::save();
    } catch (const platform::PrefsWriteError&) {
        // Kept in memory for this run: the same id on every call (the store has told the player).
    }
    return id;
}

// ---------------------------------------------------------------- engine

void GameEnv::setフレームレート(int f) { platform::Engine::current().setTargetFrameRate(f); }

void GameEnv::シーン移動(const std::string& name) {
    // Cached objects may belong to the scene about to be replaced, so the cache is emptied before
    // the load. The hook runs after the load call and only while an environment exists.
    adv::SceneObject::キャッシュリセット();
    platform::Engine::current().loadScene(name, platform::LoadMode::Single);
    if (instance && onシーン移動) onシーン移動();
}

void GameEnv::シーン移動(int num) {
    adv::SceneObject::キャッシュリセット();
    platform::Engine::current().loadScene(num, platform::LoadMode::Single);
    if (instance && onシーン移動) onシーン移動();
}

void GameEnv::シーン追加(const std::string& name) {
    // An additive load removes nothing, so the cache stays valid and onシーン移動 is not called.
    platform::Engine::current().loadScene(name, platform::LoadMode::Additive);
}

void GameEnv::シーン削除(const std::string& name) {
    adv::SceneObject::キャッシュリセット();
    platform::Engine::current().unloadScene(name);
}

int GameEnv::get現在のシーン番号() { return platform::Engine::current().activeSceneNumber(); }

float GameEnv::get画面密度() {
    using platform::Screen;
    // Every call logs the full set of metrics, although only the density is returned.
    const platform::DisplayMetrics m = Screen::displayMetrics();
    Log::info("android.util.DisplayMetrics\nDensity: " + Screen::formatFloat(m.density) +
              "\nDensityDPI: " + std::to_string(m.densityDpi) + "\nHeightPixels: " +
              std::to_string(m.heightPixels) + "\nWidthPixels: " + std::to_string(m.widthPixels) +
              "\nScaledDensity: " + Screen::formatFloat(m.scaledDensity) + "\nXDPI: " +
              Screen::formatFloat(m.xdpi) + "\nYDPI: " + Screen::formatFloat(m.ydpi) + "\n.");
    return m.density;
}

void registerEnvSceneTypes() {
    platform::SceneFile::registerComponent("GameSound", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<GameSound>();
    });
    platform::AudioPlayer::registerSceneType();
}

}  // namespace com::zelkora
