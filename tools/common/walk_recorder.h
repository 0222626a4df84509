#pragma once
// Records a walk's camera video: a World drawn by the engine's GL back end
// through a camera like the player's AR camera (at the camera pose of each
// frame), every frame written to the video; and the walk's story, a line per
// moment, printed when it is done.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/camera_path.h"
#include "platform/core/color.h"

namespace engine {
class Camera;
class FrameRenderer;
class Mp4Writer;
class Node;
class World;
namespace render {
class GlDevice;
}
}  // namespace engine

namespace slopetools {

struct VideoSettings {
    std::string path;
    int width = 540, height = 960, fps = 30;
};

class WalkRecorder {
  public:
    // Throws std::runtime_error when there is no GL device or the video cannot
    // be opened (its folder is made).
    WalkRecorder(const VideoSettings& video, float verticalFov, engine::Color sky,
                 engine::Color ambient);
    ~WalkRecorder();

    // Where the place is built.
    engine::World& world() { return *_world; }
    const VideoSettings& video() const { return _video; }
    // Puts the camera on `pose`, steps the World by a frame and writes its picture.
    void Frame(const CameraPose& pose);
    // Finishes the video file; throws engine::MediaError when it cannot.
    void Close();

  private:
    VideoSettings _video;
    std::unique_ptr<engine::render::GlDevice> _device;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<engine::FrameRenderer> _renderer;
    engine::Node* _camera = nullptr;
    std::unique_ptr<engine::Mp4Writer> _writer;
};

// The walk's course as lines "  12.30 s  what happened", for the tool's summary.
class WalkStory {
  public:
    void Tell(double time, const std::string& what);
    void Print(std::ostream& out) const;

  private:
    std::vector<std::string> _lines;
};

}  // namespace slopetools
