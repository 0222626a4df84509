/*
 * Steps through a list of scenes with one index, _count, which picks both the scene name and its
 * title. Start loads entry 0, and each press of the key swaps the current entry for the next.
 */
#include "facade/test_facade_seq.h"

#include "platform/core/world.h"
#include "platform/input/input.h"

void TestFacadeSeq::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("names", names);
    v.Field("titles", titles);
    v.Field("text", text);
}

void TestFacadeSeq::Start() {
    world()->LoadSceneAdditive(names[_count]);
    text->text = titles[_count];
    engine::Debug::Log("TestFacadeSeq: scene '" + names[_count] + "' (" + titles[_count] + ")");
}

void TestFacadeSeq::Update() {
    if (!engine::Input::GetKeyDown("n")) return;
    // Unloading completes at the end of the frame.
    world()->UnloadScene(names[_count]);
    // Kept for the log line, because the index moves on next.
    const std::string previous = names[_count];
    _count = _count + 1;
    // The wrap looks at `names` alone, so `titles` needs at least as many entries.
    if (_count == names.Count()) _count = 0;
    world()->LoadSceneAdditive(names[_count]);
    text->text = titles[_count];
    engine::Debug::Log("TestFacadeSeq: key N: scene '" + previous + "' unloaded, scene '" +
                       names[_count] + "' (" + titles[_count] + ")");
}
