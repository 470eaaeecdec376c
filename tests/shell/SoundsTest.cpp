#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "shell/Sounds.h"
#include "tests/support/AudioCatalogue.h"

namespace {

// A sound missing from the catalogue is never heard (the player only logs a warning).
TEST(ShellSounds, EverySoundTheShellPlaysIsInTheShippedCatalogue) {
    const std::vector<std::string> catalogue = testsupport::shippedAudioCatalogue();
    ASSERT_FALSE(catalogue.empty());
    for (const char* sound : shell_sound::all)
        EXPECT_NE(std::find(catalogue.begin(), catalogue.end(), sound), catalogue.end()) << sound;
}

TEST(ShellSounds, ACatalogueListIsTrimmedAndHoldsEachNameOnce) {
    EXPECT_EQ(platform::AudioPlayer::parseItems(" ok, cancel ,,ok,\tget "),
              (std::vector<std::string>{"ok", "cancel", "get"}));
    EXPECT_TRUE(platform::AudioPlayer::parseItems("").empty());
}

}  // namespace
