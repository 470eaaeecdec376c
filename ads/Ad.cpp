/*
 * Turns the configured frame table into live ad attachments and keeps them findable by frame name.
 * install() hooks in a callback that parses the document and hands the table to the manager. The
 * create methods then look a frame up, draw one of its networks, add a child element and let a
 * factory or the incentive ad build on it. The static getters read the stored pointers back
 * through the one shared instance. The manager must therefore have awoken before the configuration
 * arrives, and a creation before the first setup ends with a log line.
 */
#include "ads/Ad.h"

#include <stdexcept>

#include "ads/Factories.h"
#include "ads/web/ZOQIncentiveAttach.h"
#include "framework/env/GameEnv.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"

namespace com::zelkora::ad {

using platform::Log;

Ad* Ad::instance = nullptr;

namespace {
constexpr const char* kIncentiveFrame = "インセンティブ広告";
// What a freshly made element is called until a factory names it after its network and frame.
constexpr const char* kUnnamed = "New Game Object";
}  // namespace

void Ad::setup(AdWakuVars x) { 広告設定の塊 = std::move(x); }

// The pointer leads into the table itself, so it holds just until the next setup replaces that
// table.
const 枠情報* Ad::frame(const std::string& name) const {
    return 広告設定の塊 ? 広告設定の塊->枠リスト.find(name) : nullptr;
}

void Ad::バナー作成(const std::string& name) {
    const 枠情報* w = frame(name);
    if (!w) {
        Log::info("バナーの情報がありませんでした name=" + name);
        return;
    }
    // The draw can come up empty for a frame that exists: weights of 30 and 50 leave the numbers
    // 80 to 99 without a network.
    const 広告ASP* a = w->ASP抽選();
    if (!a) {
        Log::info("広告抽選に失敗しました name=" + name);
        return;
    }
    // The child is made before the factory decides, so a refused frame leaves a child under its
    // placeholder name and a null in the list.
    auto& go = element().createChild(kUnnamed);
    IBannerAttach* banner = BannerAttach::バナー生成(go, *w, *a);
    作成バナー一覧.add(name, banner);
}

IInterstitialAttach* Ad::インターステシャル作成(const std::string& name) {
    const 枠情報* w = frame(name);
    if (!w) {
        Log::info("バナーの情報がありませんでした name=" + name);
        return nullptr;
    }
    const 広告ASP* a = w->ASP抽選();
    if (!a) {
        Log::info("広告抽選に失敗しました name=" + name);
        return nullptr;
    }
    auto& go = element().createChild(kUnnamed);
    IInterstitialAttach* ad = InterstitialAttach::インターステシャル生成(go, *w, *a);
    作成インターステシャル一覧.add(name, ad);
    return ad;
}

IMovieAttach* Ad::動画広告作成(const std::string& name) {
    const 枠情報* w = frame(name);
    if (!w) {
        Log::info("動画広告の情報がありませんでした name=" + name);
        return nullptr;
    }
    const 広告ASP* a = w->ASP抽選();
    if (!a) {
        Log::info("広告抽選に失敗しました name=" + name);
        return nullptr;
    }
    auto& go = element().createChild(kUnnamed);
    // Taking front() is fine here because a successful draw proves that the frame has at least one
    // entry.
    IMovieAttach* movie = MovieAttach::動画広告生成(go, *w, *a, w->asp.front());
    作成動画広告一覧.add(name, movie);
    return movie;
}

void Ad::インセンティブ広告作成() {
    const 枠情報* w = frame(kIncentiveFrame);
    if (!w) {
        Log::info(std::string("動画広告の情報がありませんでした name=") + kIncentiveFrame);
        return;
    }
    const 広告ASP* a = w->ASP抽選();
    if (!a) {
        Log::info(std::string("広告抽選に失敗しました name=") + kIncentiveFrame);
        return;
    }
    // Whatever network the draw gives, this frame is the house's own web incentive ad.
    auto& go = element().createChild("ZOQ[成果報酬広告]");
    auto& zoq = go.addComponent<ZOQIncentiveAttach>();
    // Set before the parameters and build, so the getter already finds the ad while it is being
    // built. A later call points it at a new attachment.
    インセンティブ広告 = &zoq;
    for (const auto& p : a->パラメータリスト) zoq.setparam(p.パラメーター名, p.値);
    zoq.build();
}

namespace {
// V is itself a pointer type, so find gives a pointer to a pointer; a missing name and a stored
// null both come out as null.
template <class V>
V stored(OrderedMap<V> Ad::*map, const std::string& name) {
    if (!Ad::instance) return nullptr;
    V* v = (Ad::instance->*map).find(name);
    return v ? *v : nullptr;
}
}  // namespace

IBannerAttach* Ad::getバナー(const std::string& name) { return stored(&Ad::作成バナー一覧, name); }
IInterstitialAttach* Ad::getインターステシャル(const std::string& name) {
    return stored(&Ad::作成インターステシャル一覧, name);
}
IMovieAttach* Ad::get動画広告(const std::string& name) { return stored(&Ad::作成動画広告一覧, name); }
ZOQIncentiveAttach* Ad::getインセンティブ広告() { return instance ? instance->インセンティブ広告 : nullptr; }

std::string Ad::ToString() const { return 広告設定の塊 ? 広告設定の塊->ToString() : "null"; }

void Ad::dump() const { Log::info(ToString()); }

void Ad::awake() {
    if (instance && instance != this) {
        // A second load of the manager's scene leaves the first manager and its attachments in charge.
        platform::Engine::current().destroy(element());
        return;
    }
    element().root()->markSurvive();
    instance = this;
}

void Ad::onDestroy() {
    // A duplicate manager turned away in awake must not clear the pointer to the one in charge,
    // hence the comparison.
    if (instance == this) instance = nullptr;
}

void install() {
    GameEnv::広告設定の受け渡し = [](const pugi::xml_document& doc) {
        // The frames are read first: a malformed frame is the failure to report even without a manager.
        AdWakuVars vars = AdWakuVars::fromDocument(doc);
        if (!Ad::instance) throw std::runtime_error("no ad manager (Ad) in the scenes");
        Ad::instance->setup(std::move(vars));
    };
    platform::SceneFile::registerComponent("Ad", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<Ad>();
    });
}

}  // namespace com::zelkora::ad
