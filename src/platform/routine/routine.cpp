/*
 * Gives each coroutine its own id, counting from 1, since 0 means no routine.
 */
#include "platform/routine/routine.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_routineId{0};
}

Routine::promise_type::promise_type() : id(++g_routineId) {}

}  // namespace engine
