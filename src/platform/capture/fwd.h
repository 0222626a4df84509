#pragma once
// The camera capture's names, declared.
namespace engine::capture {

class CameraCapture;

}  // namespace engine::capture
