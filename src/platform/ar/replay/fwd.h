#pragma once
// The session replay's names, declared.
namespace engine::ar {

struct Session;
class SessionError;
class SessionReplay;

}  // namespace engine::ar
