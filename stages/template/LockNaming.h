#pragma once
#include <string>
#include <vector>

#include "stages/template/Step.h"

namespace stagekit {

// The object names and saved keys of a room's locks. Every lock row carries its naming; an empty
// naming is a fault of the row. Each name is a form in which "{NN}" stands for the lock number in
// two digits, "{N}" for it bare, "{D}" for the dial, switch, button or lever position, and "{F}"
// for the face, zero-padded to faceDigits. A form without a field is one fixed name, so a lock
// the room names by its own words ("lock_o", "input_ex03") needs no number at all.
struct LockNaming {
    std::string lockZoneForm = {};   // opens the lock
    std::string closeUpForm = {};    // the lock close-up
    std::string dialZoneForm = {};   // a dial's or switch's tap zone
    std::string faceForm = {};       // a face of a dial, or a switch's picture
    std::string confirmForm = {};    // the confirm button
    std::string buttonForm = {};     // a keypad button's main zone
    std::string highlightForm = {};  // a button's flash cover
    std::string errorForm = {};      // the red cover of a wrong answer
    std::string keyPrefix = {};  // key(n): + n + "入力成功"
    int faceDigits = 2;
    // Buttons the room names by their own words ("透明_ex42_左"), button 1 first; given, they stand
    // in for buttonForm.
    std::vector<std::string> buttonNames = {};

    // The forms most rooms use: their lock zones and close-ups under their own prefixes, the rest as
    // "透明_input_" NN "_" D, "input_" NN "_" D "_" F, "透明_btn_input_" NN, "半透明_input_" NN "_" D and
    // "透明_err_red_" NN.
    static LockNaming numbered(std::string lockZonePrefix, std::string closeUpPrefix, std::string keyPrefix,
                               int faceDigits) {
        return {std::move(lockZonePrefix) + "{NN}", std::move(closeUpPrefix) + "{NN}", "透明_input_{NN}_{D}",
                "input_{NN}_{D}_{F}", "透明_btn_input_{NN}", "透明_input_{NN}_{D}", "半透明_input_{NN}_{D}",
                "透明_err_red_{NN}", std::move(keyPrefix), faceDigits};
    }

    bool empty() const { return lockZoneForm.empty() || closeUpForm.empty(); }

    // NN: the lock number, always two digits.
    static std::string number(int lock) { return padded(lock, 2); }

    std::string lockZone(int lock) const { return fill(lockZoneForm, lock); }
    std::string closeUp(int lock) const { return fill(closeUpForm, lock); }
    std::string dialZone(int lock, int dial) const { return fill(dialZoneForm, lock, dial); }
    // face is the number the picture carries: a digit dial's 0 is "00" with two-digit faces.
    std::string face(int lock, int dial, int face) const { return fill(faceForm, lock, dial, face); }
    std::string confirmButton(int lock) const { return fill(confirmForm, lock); }
    // Some rooms build the key from the lock number, others from the story step: the caller says which.
    std::string key(int n) const { return keyPrefix + std::to_string(n) + "入力成功"; }

    // Sequence locks.
    std::string buttonZone(int lock, int button) const {
        if (button >= 1 && button <= static_cast<int>(buttonNames.size())) return buttonNames[button - 1];
        return fill(buttonForm, lock, button);
    }
    std::string highlight(int lock, int button) const { return fill(highlightForm, lock, button); }
    std::string errorPicture(int lock) const { return fill(errorForm, lock); }

    static bool has(const std::string& form, const char* field) { return form.find(field) != std::string::npos; }

    std::string fill(const std::string& form, int lock, int d = 0, int f = 0) const {
        std::string out;
        for (size_t i = 0; i < form.size();) {
            if (form.compare(i, 4, "{NN}") == 0) out += number(lock), i += 4;
            else if (form.compare(i, 3, "{N}") == 0) out += std::to_string(lock), i += 3;
            else if (form.compare(i, 3, "{D}") == 0) out += std::to_string(d), i += 3;
            else if (form.compare(i, 3, "{F}") == 0) out += padded(f, faceDigits), i += 3;
            else out += form[i++];
        }
        return out;
    }
};

}  // namespace stagekit
