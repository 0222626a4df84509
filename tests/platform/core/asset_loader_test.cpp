#include <gtest/gtest.h>

#include "platform/core/type_registry.h"

namespace vztest {
namespace {

struct NoFile final : engine::AssetFile {
    engine::Object* ReadDescribed(
        const char*, const std::function<engine::Object*()>&,
        const std::function<void(engine::Object*, engine::FieldVisitor&)>&,
        const std::function<void(engine::Object*)>&) override {
        return nullptr;
    }
};

engine::AssetLoader Named(std::vector<std::string> suffixes, int* calls) {
    return {std::move(suffixes), [calls](engine::AssetFile&) -> engine::Object* {
                ++*calls;
                return nullptr;
            }};
}

// A path finds the loader of its suffix in any case, and only at its end; a
// module that registers its formats again (a program that registers every
// module twice) replaces them instead of listing them twice.
TEST(AssetLoaders, FoundBySuffixInAnyCaseAndRegisteredOnce) {
    engine::TypeRegistry types;
    int sounds = 0, clips = 0, again = 0;
    types.RegisterLoader(Named({".wav", ".ogg"}, &sounds));
    types.RegisterLoader(Named({".clip.json"}, &clips));
    types.RegisterLoader(Named({".wav", ".ogg"}, &again));
    struct {
        const char* path;
        int* calls;
    } found[] = {
        {"sounds/chime.wav", &again}, {"Sounds/CHIME.Ogg", &again}, {"a/run.clip.json", &clips}};
    for (const auto& c : found) {
        const engine::AssetLoader* loader = types.FindLoader(c.path);
        ASSERT_NE(loader, nullptr) << c.path;
        const int before = *c.calls;
        NoFile file;
        loader->load(file);
        EXPECT_EQ(*c.calls, before + 1) << c.path;
    }
    for (const char* path : {"a/run.json", "wav", "a.wav.txt", ""})
        EXPECT_EQ(types.FindLoader(path), nullptr) << path;
    EXPECT_EQ(types.LoaderSuffixes(), (std::vector<std::string>{".wav", ".ogg", ".clip.json"}));
    EXPECT_EQ(sounds, 0);
}

}  // namespace
}  // namespace vztest
