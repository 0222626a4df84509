#pragma once
// The render device's operations, listed once. Device declares each as a pure
// virtual, every back end declares its overrides from the same list, and the
// recording device names its command kinds after the commands. Adding an
// operation is one line here plus its implementation in each back end.
//
// Each entry is X(Result, Name, (Parameters), Qualifier).

// Questions that change nothing (the recording device does not record them).
#define VZ_DEVICE_QUERIES(X)                                      \
    /* The colour texture of a render target, for sampling it. */ \
    X(TextureId, TargetTexture, (TargetId target), const)

// Everything else: each call is one recorded command.
#define VZ_DEVICE_COMMANDS(X)                                                                      \
    /* ----- textures (RGBA8; an Image's row 0 is the top of the picture) */                       \
    X(TextureId, CreateTexture, (const Image& image), )                                            \
    /* Replaces the pixels; the size may change. */                                                \
    X(void, UploadTexture, (TextureId texture, const Image& image), )                              \
    /* An RGBA32F texture of float data, nearest filtering, clamped: shaders */                    \
    /* read its texels exactly (texelFetch). Its rows are not flipped. */                          \
    X(TextureId, CreateFloatTexture, (const FloatImage& data), )                                   \
    /* A plane of a planar picture: one (R8) or two (RG8) 8-bit channels a */                      \
    /* texel, which shaders read as .r / .rg; linear, clamped; row 0 the top. */                   \
    X(TextureId, CreatePlaneTexture, (const Plane& plane), )                                       \
    /* Replaces a plane texture's texels; the size and the channels may change. */                 \
    X(void, UploadPlane, (TextureId texture, const Plane& plane), )                                \
    /* Linear or nearest filtering; clamp to edge or repeat. Default: linear, clamp. */            \
    X(void, SetTextureSampling, (TextureId texture, bool linear, bool repeat), )                   \
    X(void, DestroyTexture, (TextureId texture), )                                                 \
    /* ----- render targets: RGBA8 colour and a depth buffer of 0, 16 or 24 bits, */               \
    /* allocated at once. The colour is sampled through TargetTexture. */                          \
    X(TargetId, CreateTarget, (int width, int height, int depthBits), )                            \
    X(void, DestroyTarget, (TargetId target), )                                                    \
    /* ----- programs: compiled from a shader pass with the keywords as defines, */                \
    /* cached by shader, pass and keyword set. Throws EngineError naming the */                    \
    /* shader, the pass and the driver's message when compiling fails. Called by */                \
    /* the draws below; programs may call it ahead to compile at load time. */                     \
    X(void, PrepareProgram,                                                                        \
      (const Shader& shader, int pass, const std::vector<std::string>& keywords, bool meshPass), ) \
    /* ----- full-screen copies. Without a material: a plain copy (scaled with */                  \
    /* bilinear filtering when the sizes differ, exact when they match). With */                   \
    /* one: its shader's pass `pass`, the uniforms filled by UniformResolver */                    \
    /* and `source` bound as "_MainTex". `source` must not be the destination's */                 \
    /* own colour texture. */                                                                      \
    X(void, Copy,                                                                                  \
      (TextureId source, TargetId destination, const Material* material, int pass,                 \
       BlendMode blend), )                                                                         \
    /* ----- meshes */                                                                             \
    X(MeshId, CreateMesh, (const MeshData& data), )                                                \
    X(void, UpdateMesh, (MeshId mesh, const MeshData& data), )                                     \
    X(void, DestroyMesh, (MeshId mesh), )                                                          \
    X(void, DrawMesh, (const DrawCall& call), )                                                    \
    /* ----- GPU buffers (the indirect-arguments kind feeds DrawMeshIndirect) */                   \
    X(BufferId, CreateBuffer, (int bytes, bool indirectArguments), )                               \
    X(void, UpdateBuffer, (BufferId buffer, const std::vector<uint32_t>& data), )                  \
    X(void, DestroyBuffer, (BufferId buffer), )                                                    \
    /* One instanced draw whose counts come from the five arguments at byte */                     \
    /* `argsOffset` of `args`. The caller has checked them against the mesh. */                    \
    X(void, DrawMeshIndirect, (const DrawCall& call, BufferId args, int argsOffset), )             \
    /* ----- values every program may read when the material and the shader's */                   \
    /* defaults have none of that name ("_Time", "_LightDir", "_LightColor", */                    \
    /* "_AmbientColor"). A float global reads (value, 0, 0, 0). */                                 \
    X(void, SetGlobalVector, (const std::string& name, const glm::vec4& value), )                  \
    X(void, SetGlobalFloat, (const std::string& name, float value), )                              \
    /* A texture every sampler of that name reads when the material has none. */                   \
    X(void, SetGlobalTexture, (const std::string& name, TextureId texture), )                      \
    /* ----- targets */                                                                            \
    X(void, Clear, (TargetId target, const Color& colour, bool clearDepth), )                      \
    /* The target's pixels, row 0 the top. */                                                      \
    X(Image, ReadPixels, (TargetId target), )                                                      \
    /* Reading back without waiting: queues a read of the target's pixels as the */                \
    /* commands so far leave them and returns at once; the device goes on with */                  \
    /* later commands while it reads. TakePixels hands the reads back in the */                    \
    /* order they were queued, waiting for the oldest when it is not done, and */                  \
    /* returns false when none is queued. `rows` stays valid until the next */                     \
    /* TakePixels (the GL device gives its rows bottom-up: a negative stride). */                  \
    X(void, QueuePixels, (TargetId target), )                                                      \
    X(bool, TakePixels, (ImageView & rows), )                                                      \
    /* ----- frame */                                                                              \
    X(void, BeginFrame, (), )                                                                      \
    X(void, EndFrame, (), )                                                                        \
    /* Waits until the device has finished every command (benchmarks, readback). */                \
    X(void, Finish, (), )

#define VZ_DEVICE_OPERATIONS(X) VZ_DEVICE_QUERIES(X) VZ_DEVICE_COMMANDS(X)

// Expansions for Device itself and for a back end's class.
#define VZ_DEVICE_DECLARE_PURE(Result, Name, Parameters, Qualifier) \
    virtual Result Name Parameters Qualifier = 0;
#define VZ_DEVICE_DECLARE_OVERRIDE(Result, Name, Parameters, Qualifier) \
    Result Name Parameters Qualifier override;
