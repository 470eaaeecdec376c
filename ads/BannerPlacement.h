#pragma once
#include <string>

namespace com::zelkora::ad {

// What every banner attachment keeps of its frame, whichever network serves it.
struct BannerPlacement {
    bool 表示中 = false;
    std::string アンカー;
    std::string 広告タイプ;
    int 広告高さ = 0;
    int マージンtop = 0;
    int マージンbottom = 0;

    // Placement with an explicit margin; the game places its banners by anchor alone.
    void setposition_広告位置を指定できる様に頑張ったが諦めた関数(const std::string& a, int m) {
        アンカー = a;
        マージンtop = 0;
        マージンbottom = 0;
        if (a == "top") マージンtop = m;
        else if (a == "bottom") マージンbottom = m;
        else if (m >= 0) マージンtop = m;
        else マージンbottom = m;
    }
};

}  // namespace com::zelkora::ad
