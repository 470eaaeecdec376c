#pragma once
#include <string>

#include "stages/template/Step.h"

namespace stagekit {

// The object names and saved keys of a room's locks. Rooms build them from the same parts with
// their own prefixes and face widths, so every lock row carries its naming; an empty naming is a
// fault of the row.
struct LockNaming {
    std::string lockZonePrefix;  // + NN: the zone that opens the lock close-up
    std::string closeUpPrefix;   // + NN: the lock close-up
    std::string keyPrefix;       // + number + "入力成功"
    int faceDigits = 2;          // width of the face number, zero-padded

    bool empty() const { return lockZonePrefix.empty() || closeUpPrefix.empty(); }

    // NN: the lock number, always two digits.
    static std::string number(int lock) { return padded(lock, 2); }

    std::string lockZone(int lock) const { return lockZonePrefix + number(lock); }
    std::string closeUp(int lock) const { return closeUpPrefix + number(lock); }
    std::string dialZone(int lock, int dial) const {
        return "透明_input_" + number(lock) + "_" + std::to_string(dial);
    }
    // face is the number the picture carries: a digit dial's 0 is "00" with two-digit faces.
    std::string face(int lock, int dial, int face) const {
        return "input_" + number(lock) + "_" + std::to_string(dial) + "_" + padded(face, faceDigits);
    }
    std::string confirmButton(int lock) const { return "透明_btn_input_" + number(lock); }
    // Some rooms build the key from the lock number, others from the story step: the caller says which.
    std::string key(int n) const { return keyPrefix + std::to_string(n) + "入力成功"; }

    // Sequence locks.
    std::string buttonZone(int lock, int button) const {
        return "透明_input_" + number(lock) + "_" + std::to_string(button);
    }
    std::string highlight(int lock, int button) const {
        return "半透明_input_" + number(lock) + "_" + std::to_string(button);
    }
    std::string errorPicture(int lock) const { return "透明_err_red_" + number(lock); }
};

}  // namespace stagekit
