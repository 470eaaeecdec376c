#include "stages/st2/st2Locks.h"

#include <numeric>
#include <string>

using namespace stagekit;

namespace {

using S = Step;

// The box behind a lock: its lid hidden, the item shown, then the take zone and the close button
// on, in the order the dial locks use.
Steps dialOpening(const std::string& place) {
    return {S::hide(place + "_cl"), S::show(place + "_itm"), S::wait(0.5), S::on("透明_" + place + "_itm"),
            S::on(kCloseButton)};
}

std::vector<int> fromZero() {
    std::vector<int> f(10);
    std::iota(f.begin(), f.end(), 0);
    return f;
}

DialLockRow dial(int nn, int dials, std::vector<int> faces, std::vector<int> answer, const char* key,
                 const std::string& place) {
    return {nn, dials, std::move(faces), std::move(answer), key, st2LockNaming(), 1.3, dialOpening(place)};
}

// The button locks open their box with the close button first; their buttons stay on while the
// close-up closes.
SequenceLockRow buttons(int nn, int count, std::vector<int> answer, double flash, const char* key,
                        const std::string& place, std::vector<std::vector<std::string>> alsoZones) {
    SequenceLockRow r{nn, count, std::move(answer), flash, key, place + "_cl", place + "_itm", "透明_" + place + "_itm",
                      st2LockNaming()};
    r.opening = {S::hide(r.lid), S::show(r.itemPicture), S::wait(0.5), S::on(kCloseButton), S::on(r.itemZone)};
    r.alsoZones = std::move(alsoZones);
    r.buttonsStayOn = true;
    return r;
}

}  // namespace

const std::vector<DialLockRow>& st2DialLocks() {
    static const std::vector<DialLockRow> rows{
        dial(20, 6, ordinaryFaces(3), {2, 1, 3, 1, 3, 2}, "proc50_1入力成功", "ex_01_box"),      // gun 1
        dial(22, 6, ordinaryFaces(6), {5, 2, 1, 3, 4, 6}, "proc55_1入力成功", "ex_04_box"),      // gun 3
        dial(24, 5, fromZero(), {3, 7, 7, 4, 6}, "proc61_1入力成功", "ex_06_a_bath"),            // the bin
        dial(25, 4, fromZero(), {8, 9, 7, 7}, "proc62_1入力成功", "ex_05_a_ward"),               // the cloth
    };
    return rows;
}

const std::vector<SequenceLockRow>& st2SequenceLocks() {
    auto extra = [](int k, int n, int from = 1) {
        std::vector<std::string> z;
        for (int i = from; i < from + n; ++i) z.push_back("透明_input_21_" + std::to_string(k) + "_" + std::to_string(i));
        return z;
    };
    static const std::vector<SequenceLockRow> rows{
        // gun 2; button 1's further areas count from 2, the others' from 1
        buttons(21, 6, {1, 5, 4, 2, 3, 6}, 0.1, "proc52_1入力成功", "ex_02_room_box",
                {extra(1, 3, 2), extra(2, 2), extra(3, 2), extra(4, 2), extra(5, 2), extra(6, 3)}),
        // hammer 2
        buttons(23, 2, {1, 2, 1, 2, 1, 2, 2}, 0.2, "proc57_1入力成功", "ex_03_a_box", {}),
    };
    return rows;
}
