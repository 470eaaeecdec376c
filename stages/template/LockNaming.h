#pragma once
#include <string>

namespace stagekit {

// The object names and saved keys of a room's locks. st0 and stage 1 build them from the same
// parts but with different prefixes and face widths, so the locks take the naming as a value.
struct LockNaming {
    std::string lockZonePrefix;  // + NN: the zone that opens the lock close-up
    std::string closeUpPrefix;   // + NN: the lock close-up
    std::string keyPrefix;       // + number + "入力成功"
    int faceDigits = 2;          // width of the face number, zero-padded

    // NN: the lock number, always two digits in every room so far.
    static std::string number(int lock) { return padded(lock, 2); }

    std::string lockZone(int lock) const { return lockZonePrefix + number(lock); }
    std::string closeUp(int lock) const { return closeUpPrefix + number(lock); }
    std::string dialZone(int lock, int dial) const {
        return "透明_input_" + number(lock) + "_" + std::to_string(dial);
    }
    // face is the number the picture carries: a digit dial's 0 is "00" in st0.
    std::string face(int lock, int dial, int face) const {
        return "input_" + number(lock) + "_" + std::to_string(dial) + "_" + padded(face, faceDigits);
    }
    std::string confirmButton(int lock) const { return "透明_btn_input_" + number(lock); }
    // st0 builds the key from the lock number, stage 1 from the story step: the caller says which.
    std::string key(int n) const { return keyPrefix + std::to_string(n) + "入力成功"; }

    // Sequence locks.
    std::string buttonZone(int lock, int button) const {
        return "透明_input_" + number(lock) + "_" + std::to_string(button);
    }
    std::string highlight(int lock, int button) const {
        return "半透明_input_" + number(lock) + "_" + std::to_string(button);
    }
    std::string errorPicture(int lock) const { return "透明_err_red_" + number(lock); }

    static LockNaming st0() { return {"透明_input_", "input_", "proc_", 2}; }
    static LockNaming stage1() { return {"透明_lock_input_", "lock_input_", "proc_Ex_", 1}; }

    static std::string padded(int n, int width) {
        std::string s = std::to_string(n);
        if (n >= 0 && static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
        return s;
    }
};

}  // namespace stagekit
