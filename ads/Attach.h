#pragma once
#include <functional>
#include <string>

namespace com::zelkora::ad {

// What the shell may ask of a banner, whichever network serves it.
class IBannerAttach {
public:
    virtual ~IBannerAttach() = default;
    virtual void setparam(const std::string& k, const std::string& v) = 0;
    virtual void settype(const std::string& s) = 0;
    virtual void setposition(const std::string& a) = 0;
    virtual void build() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual int getheight() = 0;
};

class IInterstitialAttach {
public:
    virtual ~IInterstitialAttach() = default;
    virtual void setparam(const std::string& k, const std::string& v) = 0;
    virtual void build() = 0;
    virtual void show() = 0;
};

// A rewarded video reports its end with one flag, skipped: false means the reward is due.
class IMovieAttach {
public:
    virtual ~IMovieAttach() = default;
    virtual void setparam(const std::string& k, const std::string& v) = 0;
    virtual void build() = 0;
    virtual void show() = 0;
    virtual void setOnStart(std::function<void()> action) = 0;
    virtual void setOnFinish(std::function<void(bool skipped)> action) = 0;
    virtual void setOnError(std::function<void()> action) = 0;
    // The second instance sits on the same element as this one and lives as long.
    virtual void setSecondInstance(IMovieAttach* secondInstance) = 0;
};

}  // namespace com::zelkora::ad
