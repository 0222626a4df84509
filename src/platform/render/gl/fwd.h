#pragma once
// The GL ES back end's names, declared.
namespace engine::render {

class EglContext;
class GlDevice;

}  // namespace engine::render
