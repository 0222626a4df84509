/*
 * Lets the core tests watch a behaviour from outside: callbacks append "tag.Moment" to a list that
 * the test owns and several probes can share, so the order between probes shows too. The remaining
 * fields steer the update order, provoke an error or give cloning something to copy.
 */
#pragma once
// A behaviour that writes each lifecycle moment it receives into a shared trail.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace vztest {

class Probe : public engine::Behaviour {
    VZ_BEHAVIOUR(Probe)
  public:
    std::vector<std::string>* trail = nullptr;
    std::string tag = "p";
    int order = 0;
    bool throwInUpdate = false;
    engine::Ref<engine::Node> target;
    engine::Ref<Probe> peer;
    engine::CheckedList<engine::Ref<engine::Node>> nodes;
    int number = 0;

    int ExecutionOrder() const override { return order; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    // Cloning copies the fields named here; trail is left out, so a clone starts with a null trail
    // and stays silent.
    void Describe(engine::FieldVisitor& v) override {
        v.Field("tag", tag);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("nodes", nodes);
        v.Field("number", number);
    }

  private:
    void Note(const char* what) {
        if (trail) trail->push_back(tag + "." + what);
    }
};

}  // namespace vztest
