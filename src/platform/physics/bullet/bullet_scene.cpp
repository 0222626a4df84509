#include "platform/physics/bullet/bullet_scene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"

namespace engine::physics {

namespace {

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 Glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Beyond the far side of every collider's bounds a ray can hit nothing; an
// unlimited ray is cut there, so that Bullet never works with points so far
// away that single precision loses the hit's place.
constexpr float REACH_SLACK = 1.0f;

// The closest hit on a collider whose node's layer is in the mask. The layer
// rides in the collision object's user index, written at every sync.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
    LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t mask)
        : ClosestRayResultCallback(from, to), layerMask(mask) {
        // GJK finds boxes' and spheres' surfaces to single precision; the
        // default sub-simplex cast stops millimetres off, normals degrees off.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ((layerMask >> static_cast<uint32_t>(object->getUserIndex())) & 1u) != 0;
    }
    uint32_t layerMask;
};

}  // namespace

BulletScene::BulletScene() = default;

BulletScene::~BulletScene() {
    // The collision world outlives the entries' objects only if they leave it first.
    for (auto& e : _entries) TakeOut(*e);
}

void BulletScene::Add(Collider* collider) {
    for (auto& e : _entries)
        if (e->raw == collider) return;
    auto e = std::make_unique<Entry>();
    e->collider = collider;
    e->raw = collider;
    _entries.push_back(std::move(e));
}

void BulletScene::Remove(Collider* collider) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if ((*it)->raw == collider) {
            TakeOut(**it);
            _entries.erase(it);
            return;
        }
}

void BulletScene::TakeOut(Entry& e) {
    if (e.inWorld) _world.removeCollisionObject(e.object.get());
    e.inWorld = false;
}

void BulletScene::BuildShape(Entry& e, const glm::vec3& scale) {
    TakeOut(e);
    e.object.reset();
    e.shape.reset();
    e.triangles.reset();
    const ColliderGeometry& g = e.geometry;
    const glm::vec3 s = glm::abs(scale);
    switch (g.kind) {
        case ColliderKind::Box:
            e.shape = std::make_unique<btBoxShape>(Bt(glm::abs(g.size) * 0.5f * s));
            break;
        case ColliderKind::Sphere:
            e.shape =
                std::make_unique<btSphereShape>(std::abs(g.radius) * std::max({s.x, s.y, s.z}));
            break;
        case ColliderKind::Mesh: {
            g.mesh->Validate();
            auto triangles = std::make_unique<btTriangleMesh>();
            const std::vector<glm::vec3>& v = g.mesh->vertices();
            for (int sub = 0; sub < g.mesh->subMeshCount(); ++sub) {
                const std::vector<uint32_t>& idx = g.mesh->GetIndices(sub);
                for (size_t t = 0; t + 2 < idx.size(); t += 3)
                    triangles->addTriangle(Bt(v[idx[t]]), Bt(v[idx[t + 1]]), Bt(v[idx[t + 2]]));
            }
            // A mesh without triangles has nothing to hit.
            if (triangles->getNumTriangles() == 0) return;
            auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
            // Signed: a mirrored node mirrors its triangles.
            shape->setLocalScaling(Bt(scale));
            e.triangles = std::move(triangles);
            e.shape = std::move(shape);
            break;
        }
    }
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserPointer(e.raw);
}

void BulletScene::Place(Entry& e) {
    const glm::vec3 origin = e.geometry.kind == ColliderKind::Mesh
                                 ? e.position
                                 : e.position + e.rotation * (e.scale * e.geometry.center);
    const glm::quat& q = e.rotation;
    e.object->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(origin)));
    if (e.inWorld) {
        _world.updateSingleAabb(e.object.get());
    } else {
        _world.addCollisionObject(e.object.get());
        e.inWorld = true;
    }
}

void BulletScene::SyncEntry(World& world, Entry& e) {
    Collider* c = e.collider.get();
    if (!c || !c->isActiveAndEnabled()) return TakeOut(e);
    const Node* n = c->node();
    const glm::vec3 p = n->position(), s = n->lossyScale();
    const glm::quat q = n->rotation();
    try {
        const ColliderGeometry g = c->Geometry();
        const bool rebuild =
            !e.object || g != e.geometry || (g.kind != ColliderKind::Mesh && s != e.scale);
        if (rebuild) {
            e.geometry = g;
            BuildShape(e, s);
        } else if (g.kind == ColliderKind::Mesh && s != e.scale) {
            e.shape->setLocalScaling(Bt(s));  // rebuilds the mesh's tree
        }
        e.reported = false;
    } catch (const EngineError& error) {
        // Reported once; the collider stays out until its shape can be made.
        if (!e.reported) world.ReportError(c, "physics", error.what());
        e.reported = true;
        TakeOut(e);
        e.object.reset();
        return;
    }
    if (!e.object) return;  // an empty mesh
    const bool moved = !e.inWorld || p != e.position || q != e.rotation || s != e.scale;
    e.position = p, e.rotation = q, e.scale = s;
    if (moved) Place(e);
    e.object->setUserIndex(n->layer());
}

bool BulletScene::Sync(World& world) {
    std::erase_if(_entries, [this](const std::unique_ptr<Entry>& e) {
        if (e->collider) return false;
        TakeOut(*e);  // destroyed this frame: gone before its OnDisable
        return true;
    });
    bool any = false;
    for (auto& e : _entries) {
        SyncEntry(world, *e);
        if (!e->inWorld) continue;
        btVector3 lo, hi;
        e->shape->getAabb(e->object->getWorldTransform(), lo, hi);
        if (!any) {
            _boundsMin = lo, _boundsMax = hi;
        } else {
            _boundsMin.setMin(lo);
            _boundsMax.setMax(hi);
        }
        any = true;
    }
    return any;
}

std::optional<RaycastHit> BulletScene::Raycast(World& world, const glm::vec3& origin,
                                               const glm::vec3& direction, float maxDistance,
                                               uint32_t layerMask) {
    if (!Finite(origin) || !Finite(direction) || glm::length(direction) <= 0.0f) return {};
    if (!(maxDistance > 0.0f)) return {};  // also NaN
    if (!Sync(world)) return {};
    const glm::vec3 far =
        glm::max(glm::abs(origin - Glm(_boundsMin)), glm::abs(origin - Glm(_boundsMax)));
    const float length = std::min(maxDistance, glm::length(far) + REACH_SLACK);
    const glm::vec3 dir = glm::normalize(direction);
    const btVector3 from = Bt(origin), to = Bt(origin + dir * length);
    LayerRayCallback callback(from, to, layerMask);
    _world.rayTest(from, to, callback);
    if (!callback.hasHit()) return {};
    RaycastHit hit;
    hit.collider = static_cast<Collider*>(callback.m_collisionObject->getUserPointer());
    hit.node = hit.collider->node();
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(Glm(callback.m_hitNormalWorld));
    return hit;
}

}  // namespace engine::physics
