#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"

namespace platform {
class Engine;
}

namespace rumowana {

// Answers the game's advertisements for the player: both ad networks' stand-ins and the web
// incentive ad's page. An answer is armed for the next show; "none" leaves that ad on the screen,
// awaiting a later answer.
class AdDriver {
public:
    explicit AdDriver(platform::Engine& engine);

    // Answers the ad that awaits, or arms the answer for the next show. Says what it did.
    std::string answer(AdAnswer a);
    // Looks at the shows made since the last look; call after every frame.
    void observe();
    // An ad or the web incentive page waits on the player.
    bool awaiting() const;
    // SDK events on their way to the game: more frames are due before anything is settled.
    bool eventsPending() const;
    // What awaits, for the player's messages ("" when nothing).
    std::string awaitingWhat() const;
    // How many ads of that kind were asked to show since this driver began looking.
    long shows(AdKind k) const;

private:
    enum class Network { IronSourceInterstitial, IronSourceVideo, NendInterstitial, NendVideo, WebIncentive };
    struct Awaiting {
        Network network;
        std::string object;  // the Nend object's call name
    };
    void arm(AdAnswer a);
    void disarm();
    void answerAwaiting(AdAnswer a);
    void shown(Network n, const std::string& object);
    bool webIncentiveShowing() const;
    void sendToWebIncentive(AdAnswer a);

    platform::Engine& engine_;
    std::optional<AdAnswer> armed_;
    // Shared with the SDK subscriptions, which may outlive the driver.
    std::shared_ptr<std::optional<Awaiting>> awaitingState_ = std::make_shared<std::optional<Awaiting>>();
    std::optional<Awaiting>& awaiting_ = *awaitingState_;
    bool ironSubscribed_ = false;
    size_t ironCallsSeen_ = 0;
    size_t nendCallsSeen_ = 0;
    bool webShowingSeen_ = false;
    long shows_[3] = {0, 0, 0};  // by AdKind
};

}  // namespace rumowana
