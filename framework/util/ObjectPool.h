#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "platform/Ui.h"

// Copies of templates kept for reuse, trimmed now and then.
class ObjectPool : public platform::Component {
public:
    struct Rotation {
        float x = 0, y = 0, z = 0, w = 1;  // a quaternion; the default turns nothing
        bool operator==(const Rotation&) const = default;
    };
    // Our elements carry no 3D transform: a copy's position and rotation are kept here, and the
    // position's x and y also move its layout rectangle when it has one.
    class Pose : public platform::Component {
    public:
        platform::Vec3 position{};
        Rotation rotation{};
        std::shared_ptr<platform::Component> clone() const override;
    };

    int32_t 最大値 = 30;
    int32_t 期待値 = 20;
    float interval = 60;
    std::map<int, std::vector<platform::Handle<platform::Element>>> pooledObjects;  // template id -> copies

    // New copies that are not pooled: at the template's own pose, at a position with no
    // rotation, or at both given. They go among the roots of the active scene.
    static platform::Element& GetObject(const platform::Element& tpl);
    static platform::Element& GetObject(const platform::Element& tpl, platform::Vec3 position);
    static platform::Element& GetObject(const platform::Element& tpl, platform::Vec3 position, Rotation rotation);

    // An inactive copy of the template from the pool, else a new copy under the pool.
    platform::Element& _GetObject(const platform::Element& tpl, platform::Vec3 position, Rotation rotation);

    void ReleaseObject(platform::Element& obj, bool poolparent) { _ReleaseObject(obj, poolparent); }
    void _ReleaseObject(platform::Element& obj, bool poolparent);

    // Trims every pool now and then every interval seconds, as long as the pool lives.
    void PoolCheck();
    int MaxCount() const { return 最大値; }
    int PrepareCount() const { return 期待値; }

    static void place(platform::Element& e, platform::Vec3 position, Rotation rotation);

private:
    void trim();
    platform::Sequence trimLoop();
};
