#pragma once
// The recording back end's names, declared.
namespace engine::render {

struct RecordedCommand;
class RecordingDevice;

}  // namespace engine::render
