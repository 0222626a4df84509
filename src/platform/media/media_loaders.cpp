/*
 * Registers one loader per family of file extensions, each turning an asset file into an engine
 * object. WAV files are read whole and parsed in memory, while the other sounds and the videos are
 * opened by path. Failures leave as an EngineError whose text omits the file's name where the
 * reader had added it.
 */
#include "platform/media/media_loaders.h"

#include <span>

#include "platform/core/type_registry.h"
#include "platform/core/whole_file.h"
#include "platform/media/audio_clip.h"
#include "platform/media/media_error.h"
#include "platform/media/sound_conversion.h"
#include "platform/media/video_clip.h"
#include "platform/media/wav_reader.h"

namespace engine::media {

namespace {

// A MediaError names the file apart: the file's problem is its reason alone.
template <class F>
Object* NamingTheReason(F&& load) {
    // Only a MediaError is reworded; any other exception passes through unchanged.
    try {
        return load();
    } catch (const MediaError& e) {
        throw EngineError(e.reason());
    }
}

Object* LoadWav(AssetFile& file) {
    std::string text, error;
    if (!ReadTextFile(file.path, text, error)) throw EngineError(error);
    try {
        // A view into text, not a copy, so text has to stay alive and unmodified until ReadWav
        // returns.
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                             text.size());
        WavData wav = ReadWav(bytes, file.display);
        return AudioClip::FromSamples(file.name, std::move(wav.samples), wav.channels,
                                      wav.sampleRate);
    } catch (const EngineError& e) {
        // "<file>: byte <n>: <reason>": the file is named by the problem already.
        std::string why = e.what();
        // Only a prefix at position 0 is cut, together with its colon and space. For the display
        // name "a/b.wav" (7 characters), "a/b.wav: byte 12: bad size" loses 9 characters and
        // becomes "byte 12: bad size". Other messages are passed on whole.
        if (why.rfind(file.display + ": ", 0) == 0) why = why.substr(file.display.size() + 2);
        throw EngineError(why);
    }
}

}  // namespace

void RegisterLoaders(TypeRegistry& types) {
    types.RegisterLoader({{".wav"}, LoadWav});
    types.RegisterLoader({{".ogg", ".mp3", ".flac", ".m4a", ".opus"}, [](AssetFile& file) {
                              return NamingTheReason([&]() -> Object* {
                                  DecodedSound sound = DecodeSoundFile(file.path.string());
                                  return AudioClip::FromSamples(file.name, std::move(sound.samples),
                                                                sound.channels, sound.sampleRate);
                              });
                          }});
    types.RegisterLoader({{".mp4", ".m4v", ".mov", ".mkv", ".webm"}, [](AssetFile& file) {
                              return NamingTheReason([&]() -> Object* {
                                  return VideoClip::FromFile(file.path.string(), file.name);
                              });
                          }});
}

}  // namespace engine::media
