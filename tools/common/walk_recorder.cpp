/*
 * Renders a walk frame by frame into a silent MP4 and keeps a text log of its events. The
 * constructor sets up device, world, renderer, camera and writer in that order, since the renderer
 * is built on the first two. Each Frame call then adds one picture, and Close ends the file.
 */
#include "common/walk_recorder.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/media/mp4_writer.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"

namespace slopetools {

WalkRecorder::WalkRecorder(const VideoSettings& video, float verticalFov, engine::Color sky,
                           engine::Color ambient)
    : _video(video) {
    std::string why;
    _device = engine::render::GlDevice::TryCreate(&why);
    if (!_device) throw std::runtime_error("no GL device: " + why);
    _world = std::make_unique<engine::World>();
    _renderer =
        std::make_unique<engine::FrameRenderer>(*_world, *_device, video.width, video.height);
    _renderer->ambientColor = ambient;
    _camera = _world->CreateNode("WalkCamera");
    auto* camera = _camera->AddComponent<engine::Camera>();
    camera->tag = engine::Camera::MAIN_TAG;
    camera->fieldOfView = verticalFov;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 60;
    camera->backgroundColor = sky;
    std::filesystem::create_directories(std::filesystem::path(video.path).parent_path());
    engine::Mp4Options options;
    options.width = video.width;
    options.height = video.height;
    options.frameRate = video.fps;
    options.sound = false;
    _writer = engine::Mp4Writer::Create(video.path, options);
}

// Dropping the writer makes a second call harmless, so the destructor can call this again. Frame
// needs the writer and must not follow.
void WalkRecorder::Close() {
    if (_writer) _writer->Close();
    _writer.reset();
}

// The renderer was given a reference to the world, so it goes first.
WalkRecorder::~WalkRecorder() {
    Close();
    _renderer.reset();
    _world.reset();
}

void WalkRecorder::Frame(const CameraPose& pose) {
    _camera->SetPosition(pose.position);
    _camera->SetRotation(pose.rotation);
    // The pose is set before the step so that the pixels read next belong to it. Time advances by
    // one frame, 1/30 s at 30 fps, however long rendering takes.
    _world->Step(1.0 / _video.fps);
    _writer->WriteFrame(_renderer->screen()->ReadPixels());
}

void WalkStory::Tell(double time, const std::string& what) {
    char at[32];
    std::snprintf(at, sizeof at, "  %6.2f s  ", time);
    // Lines stay in the order of the calls; they are not sorted by time.
    _lines.push_back(at + what);
}

void WalkStory::Print(std::ostream& out) const {
    for (const std::string& line : _lines) out << line << "\n";
}

}  // namespace slopetools
