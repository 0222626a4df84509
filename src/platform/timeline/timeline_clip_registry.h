#pragma once
// Custom timeline clip classes by name, so that timeline files can name them.
//
//     class FlashClip : public engine::TimelineClipAsset {
//         VZ_TIMELINE_CLIP(FlashClip)
//         ...
//     };
//     clips.Register<FlashClip>("FlashClip");   // in the module's register_types.cpp
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/timeline/timeline_clip_asset.h"

namespace engine {

struct TimelineClipClass {
    std::string name;
    std::function<std::unique_ptr<TimelineClipAsset>()> make;
};

class TimelineClipRegistry {
  public:
    static TimelineClipRegistry& Get();
    void Register(const std::string& name,
                  std::function<std::unique_ptr<TimelineClipAsset>()> make);
    template <class T>
    void Register(const std::string& name) {
        Register(name, [] { return std::make_unique<T>(); });
    }
    const TimelineClipClass* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, TimelineClipClass> _classes;
};

}  // namespace engine

#define VZ_TIMELINE_CLIP(Class)              \
  public:                                    \
    const char* ClassName() const override { \
        return #Class;                       \
    }
