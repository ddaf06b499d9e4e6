#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshShapeCache.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace gm {

namespace {

// What a Bullet collision object stands for (its user index; the user pointer is the state below).
constexpr int kStandaloneObject = 1;
constexpr int kBodyObject = 2;

constexpr btScalar kMinExtent = 1e-4;    // thinner shapes are padded to this half size
constexpr btScalar kHullMargin = 0.002;  // convex hulls are padded by at most this much
constexpr btScalar kMaxRayLength = 1e6;  // an "infinite" ray ends here
constexpr btScalar kWakePadding = 0.01;  // bodies this close to a moved shape wake up
constexpr btScalar kPlaceholderRadius = 0.01;

btVector3 ToBt(const Vector3& v) {
  return btVector3(v.x, v.y, v.z);
}
Vector3 FromBt(const btVector3& v) {
  return Vector3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
btQuaternion ToBt(const Quaternion& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
Quaternion FromBt(const btQuaternion& q) {
  return glm::normalize(Quaternion(static_cast<float>(q.w()), static_cast<float>(q.x()),
                                   static_cast<float>(q.y()), static_cast<float>(q.z())));
}

struct Pose {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  bool operator==(const Pose& o) const { return position == o.position && rotation == o.rotation; }
  btTransform ToBt() const { return btTransform(gm::ToBt(rotation), gm::ToBt(position)); }
};

Pose WorldPose(const Transform& t) {
  return {t.position(), t.rotation()};
}

bool InMask(const Collider* c, uint32_t mask) {
  return (LayerMask::Bit(c->sceneObject().layer()) & mask) != 0;
}

struct BodyState;

// One enabled collider: its shape, and its own collision object unless a dynamic body carries it.
struct ColliderState {
  Collider* collider = nullptr;
  bool built = false;
  uint64_t shapeVersion = 0;
  Vector3 scale{0, 0, 0};
  bool forDynamic = false;
  std::unique_ptr<btCollisionShape> shape;  // null: nothing to collide with (trigger, empty mesh, ...)
  std::shared_ptr<BakedMesh> baked;
  // A hull's faces in mesh space, each pushed out by the shape's margin at its scale (for ray tests).
  std::vector<btVector4> hullPlanes;
  Vector3 center{0, 0, 0};  // shape centre in the object's local space
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  Pose pose;  // the object's pose last given to the simulation
  // The transform's change stamp in this sync, and when its scale and its pose were last read.
  uint64_t stamp = 0, scaleStamp = 0, poseStamp = 0;
  Rigidbody* owner = nullptr;  // the body it belongs to, kinematic or dynamic
  BodyState* dynamicOwner = nullptr;
  BodyState* body = nullptr;  // the body whose compound holds the shape now
  // The body found above it, and the hierarchy and body registrations it was found in.
  BodyState* foundOwner = nullptr;
  uint64_t ownerTree = ~0ull, ownerBodies = ~0ull;
};

// One enabled rigid body. Kinematic bodies have no Bullet body: their colliders stand alone.
struct BodyState {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // shape of a body without colliders; collides with nothing
  std::vector<ColliderState*> children;        // compound child order
  std::vector<btCollisionShape*> childShapes;
  std::vector<uint64_t> childStamps;   // each child's change stamp below the body when its pose was read
  std::vector<ColliderState*> wanted;  // the colliders it carries, gathered by each sync
  bool inWorld = false;
  bool needsRebuild = true;
  Pose pose;               // the transform's pose when last read or written
  uint64_t poseStamp = 0;  // the transform's change stamp then
  Vector3 scale{0, 0, 0};  // its world scale then, which the children's poses in the compound use
  Vector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
  float mass = 0;
  bool gravity = true;
  Vector3 gravityVector{0, 0, 0};
};

// A hull's faces in mesh space pushed out by margin, a distance in scaled space (where n / scale is a face's
// normal).
std::vector<btVector4> PaddedPlanes(const BakedMesh& baked, const Vector3& scale, btScalar margin) {
  const btVector3 s = ToBt(scale);
  std::vector<btVector4> planes;
  planes.reserve(baked.planes.size());
  for (const btVector4& p : baked.planes) {
    const btVector3 n(p.x(), p.y(), p.z());
    planes.emplace_back(n.x(), n.y(), n.z(), p.w() - margin * (n / s).length());
  }
  return planes;
}

btTransform LocalMatrixPose(const ColliderState& cs, const Transform& bodyT) {
  // From local values only, so the child stays put in the body's frame while the body moves.
  Matrix4 chain(1);
  Quaternion rot(1, 0, 0, 0);
  for (const Transform* t = &cs.collider->transform(); t && t != &bodyT; t = t->parent()) {
    chain = glm::translate(Matrix4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
            glm::scale(Matrix4(1), t->localScale()) * chain;
    rot = t->localRotation() * rot;
  }
  chain = glm::scale(Matrix4(1), bodyT.lossyScale()) * chain;
  Vector3 p = Vector3(chain * Vector4(cs.center, 1));
  return btTransform(ToBt(glm::normalize(rot)), ToBt(p));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
         a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  MeshShapeCache meshes;
  // Registration order, so every run builds and steps the same way.
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::unordered_map<const Collider*, ColliderState*> colliderIndex;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::unordered_map<const Rigidbody*, BodyState*> bodyIndex;
  Vector3 gravity{0, -9.81f, 0};
  uint64_t bodiesVersion = 0;  // bumped as bodies come and go
  bool plain = false;          // this sync reads every pose (the straightforward form)
  int64_t poseReads = 0;

  Impl() {
    world.setGravity(ToBt(gravity));
    // Shapes are moved by the sync, which updates their boxes itself.
    world.setForceUpdateAllAabbs(false);
  }
  ~Impl() { Clear(); }

  void Clear() {
    for (auto& b : bodies) DestroyBody(*b);
    for (auto& cs : colliders) {
      ReleaseShape(*cs);
      cs->collider->world_ = nullptr;
    }
    for (auto& b : bodies) b->rb->world_ = nullptr;
    colliders.clear();
    colliderIndex.clear();
    bodies.clear();
    bodyIndex.clear();
  }

  // --- Waking -------------------------------------------------------------------------------------------

  void WakeAround(const btVector3& lo, const btVector3& hi) {
    btVector3 pad(kWakePadding, kWakePadding, kWakePadding);
    for (auto& b : bodies) {
      if (!b->body || !b->inWorld || b->body->isActive()) continue;
      btVector3 blo, bhi;
      b->body->getAabb(blo, bhi);
      if (TestAabbAgainstAabb2(lo - pad, hi + pad, blo, bhi)) b->body->activate(true);
    }
  }
  void WakeAround(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    WakeAround(lo, hi);
  }

  // --- Shapes -------------------------------------------------------------------------------------------

  void ReleaseShape(ColliderState& cs) {
    if (cs.body) DetachBody(*cs.body);
    if (cs.inWorld) RemoveObject(cs);
    cs.shape.reset();
    cs.baked.reset();
    cs.hullPlanes.clear();
    cs.built = false;
  }

  void BuildShape(ColliderState& cs, const Vector3& scale, bool forDynamic) {
    cs.built = true;
    cs.shapeVersion = cs.collider->shapeVersion();
    cs.scale = scale;
    cs.forDynamic = forDynamic;
    cs.center = Vector3(0);
    Collider* c = cs.collider;
    if (c->isTrigger()) return;
    Vector3 s = glm::abs(scale);
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      btVector3 half = ToBt(glm::abs(box->size()) * s * 0.5f);
      half.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
      cs.shape = std::make_unique<btBoxShape>(half);
      cs.center = box->center();
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
      btScalar r = std::abs(sphere->radius()) * std::max({s.x, s.y, s.z});
      cs.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
      cs.center = sphere->center();
    } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
      bool convex = mc->convex() || forDynamic;
      if (!mc->convex() && forDynamic)
        Console::Warning("mesh collider '" + c->Name() + "' on a moving body uses its convex hull");
      cs.baked = meshes.Get(mc->mesh(), convex);
      if (!cs.baked) return;
      if (convex) {
        auto hull = std::make_unique<btConvexHullShape>(
            cs.baked->hull.front().m_floats, static_cast<int>(cs.baked->hull.size()), sizeof(btVector3));
        hull->setLocalScaling(ToBt(scale));
        btVector3 lo, hi;
        hull->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 size = hi - lo;
        btScalar smallest = std::min({size.x(), size.y(), size.z()});
        hull->setMargin(std::clamp(smallest * btScalar(0.1), btScalar(0), kHullMargin));
        if (s.x != 0 && s.y != 0 && s.z != 0)
          cs.hullPlanes = PaddedPlanes(*cs.baked, scale, hull->getMargin());
        cs.shape = std::move(hull);
      } else {
        if (s.x == 0 || s.y == 0 || s.z == 0) return;
        cs.shape = std::make_unique<btScaledBvhTriangleMeshShape>(cs.baked->tree.get(), ToBt(scale));
      }
    } else {
      Console::Warning("collider '" + c->Name() + "' has a shape the physics world does not know");
    }
  }

  // --- Standalone collision objects ---------------------------------------------------------------------

  void RemoveObject(ColliderState& cs) {
    WakeAround(*cs.object);
    world.removeCollisionObject(cs.object.get());
    cs.inWorld = false;
  }

  void SyncStandalone(ColliderState& cs) {
    if (!cs.shape || cs.dynamicOwner) {
      if (cs.inWorld) RemoveObject(cs);
      return;
    }
    // Nothing above it moved since its pose was last read: the simulation has it where it is.
    if (cs.inWorld && !plain && cs.poseStamp == cs.stamp) return;
    const Transform& t = cs.collider->transform();
    Pose p{t.TransformPoint(cs.center), t.rotation()};
    cs.poseStamp = cs.stamp;
    ++poseReads;
    if (!cs.object) {
      cs.object = std::make_unique<btCollisionObject>();
      cs.object->setUserIndex(kStandaloneObject);
      cs.object->setUserPointer(&cs);
    }
    if (!cs.inWorld) {
      cs.object->setCollisionShape(cs.shape.get());
      cs.object->setWorldTransform(p.ToBt());
      cs.pose = p;
      world.addCollisionObject(cs.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      cs.inWorld = true;
      WakeAround(*cs.object);
      return;
    }
    if (p == cs.pose) return;
    WakeAround(*cs.object);
    cs.object->setWorldTransform(p.ToBt());
    world.updateSingleAabb(cs.object.get());
    WakeAround(*cs.object);
    cs.pose = p;
  }

  // --- Bodies -------------------------------------------------------------------------------------------

  void DetachBody(BodyState& b) {
    if (b.inWorld) {
      WakeAround(*b.body);
      world.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    for (ColliderState* c : b.children) c->body = nullptr;
    b.children.clear();
    b.childShapes.clear();
    b.childStamps.clear();
    b.needsRebuild = true;
  }

  void DestroyBody(BodyState& b) {
    if (!b.body) return;
    DetachBody(b);
    b.body.reset();
    b.compound.reset();
    b.placeholder.reset();
    b.rb->sleeping_ = false;
  }

  void ApplyMassAndGravity(BodyState& b) {
    Rigidbody* rb = b.rb;
    btVector3 inertia(0, 0, 0);
    b.body->getCollisionShape()->calculateLocalInertia(rb->mass(), inertia);
    b.body->setMassProps(rb->mass(), inertia);
    b.body->updateInertiaTensor();
    b.mass = rb->mass();
    int flags = b.body->getFlags();
    b.body->setFlags(rb->useGravity() ? (flags & ~BT_DISABLE_WORLD_GRAVITY)
                                      : (flags | BT_DISABLE_WORLD_GRAVITY));
    b.body->setGravity(rb->useGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
    b.gravity = rb->useGravity();
    b.gravityVector = gravity;
  }

  void RebuildCompound(BodyState& b) {
    const Transform& bodyT = b.rb->transform();
    auto compound = std::make_unique<btCompoundShape>();
    for (ColliderState* cs : b.wanted) {
      compound->addChildShape(LocalMatrixPose(*cs, bodyT), cs->shape.get());
      cs->body = &b;
    }
    b.children = b.wanted;
    b.childShapes.clear();
    b.childStamps.clear();
    for (ColliderState* cs : b.children) {
      b.childShapes.push_back(cs->shape.get());
      b.childStamps.push_back(cs->collider->transform().changeStamp(&bodyT));
    }
    poseReads += static_cast<int64_t>(b.children.size());
    if (b.children.empty()) {
      if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
      b.body->setCollisionShape(b.placeholder.get());
    } else {
      b.body->setCollisionShape(compound.get());
    }
    b.compound = std::move(compound);
    ApplyMassAndGravity(b);
    b.needsRebuild = false;
  }

  bool MembershipChanged(const BodyState& b) const {
    if (b.wanted.size() != b.children.size()) return true;
    for (size_t i = 0; i < b.wanted.size(); ++i)
      if (b.wanted[i] != b.children[i] || b.wanted[i]->shape.get() != b.childShapes[i]) return true;
    return false;
  }

  void SyncBody(BodyState& b) {
    Rigidbody* rb = b.rb;
    if (rb->isKinematic()) {
      DestroyBody(b);
      return;
    }
    const Transform& bodyT = rb->transform();
    const uint64_t stamp = bodyT.changeStamp();
    // The pose is read only when the transform or one above it changed since it was last read or written.
    const bool fresh = plain || !b.body || stamp != b.poseStamp;
    Pose now = b.pose;
    bool scaled = false;
    if (fresh) {
      now = WorldPose(bodyT);
      Vector3 scale = bodyT.lossyScale();
      scaled = scale != b.scale;
      b.scale = scale;
      b.poseStamp = stamp;
      ++poseReads;
    }
    if (!b.body) {
      // Created (or released from kinematic) where the transform is now.
      btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, nullptr);
      info.m_startWorldTransform = now.ToBt();
      info.m_angularDamping = 0.05;
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setUserIndex(kBodyObject);
      b.body->setUserPointer(&b);
      b.body->setLinearVelocity(ToBt(rb->velocity()));
      b.body->setAngularVelocity(ToBt(rb->angularVelocity()));
      b.pose = now;
      b.velocity = rb->velocity();
      b.angularVelocity = rb->angularVelocity();
      b.needsRebuild = true;
    }
    if (!b.needsRebuild && MembershipChanged(b)) DetachBody(b);
    bool moved = false;
    if (b.needsRebuild) {
      if (b.inWorld) DetachBody(b);
      RebuildCompound(b);
    } else if (!b.children.empty()) {
      for (size_t i = 0; i < b.children.size(); ++i) {
        // A child's place in the body changes with the transforms between them and the body's scale.
        uint64_t below = b.children[i]->collider->transform().changeStamp(&bodyT);
        if (!plain && !scaled && below == b.childStamps[i]) continue;
        b.childStamps[i] = below;
        ++poseReads;
        btTransform local = LocalMatrixPose(*b.children[i], bodyT);
        if (!SameTransform(local, b.compound->getChildTransform(static_cast<int>(i)))) {
          b.compound->updateChildTransform(static_cast<int>(i), local, true);
          moved = true;
        }
      }
    }
    if (!(now == b.pose)) {
      b.body->setWorldTransform(now.ToBt());
      b.body->setInterpolationWorldTransform(now.ToBt());
      b.pose = now;
      moved = true;
    }
    if (rb->velocity() != b.velocity) {
      b.body->setLinearVelocity(ToBt(rb->velocity()));
      b.velocity = rb->velocity();
      moved = true;
    }
    if (rb->angularVelocity() != b.angularVelocity) {
      b.body->setAngularVelocity(ToBt(rb->angularVelocity()));
      b.angularVelocity = rb->angularVelocity();
      moved = true;
    }
    if (rb->mass() != b.mass || rb->useGravity() != b.gravity || gravity != b.gravityVector) {
      ApplyMassAndGravity(b);
      moved = true;
    }
    if (!b.inWorld) {
      int mask = b.children.empty() ? 0 : btBroadphaseProxy::AllFilter;
      world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, mask);
      b.inWorld = true;
      b.body->activate(true);
    } else if (moved) {
      world.updateSingleAabb(b.body.get());
      b.body->activate(true);
    }
  }

  // --- Sync ---------------------------------------------------------------------------------------------

  BodyState* FindOwner(const Collider* c) const {
    for (const SceneObject* o = &c->sceneObject(); o; o = o->Parent())
      for (Rigidbody* rb : o->GetComponents<Rigidbody>()) {
        auto it = bodyIndex.find(rb);
        if (it != bodyIndex.end()) return it->second;
      }
    return nullptr;
  }

  void Sync() {
    Engine* e = Engine::Current();
    plain = !e || e->options().straightforward;
    const uint64_t tree = e ? e->hierarchyVersion() : 0;
    for (auto& b : bodies) b->wanted.clear();
    for (auto& p : colliders) {
      ColliderState& cs = *p;
      // The owner changes only with the hierarchy or the bodies; the plain form looks it up every time.
      if (plain || cs.ownerTree != tree || cs.ownerBodies != bodiesVersion) {
        cs.foundOwner = FindOwner(cs.collider);
        cs.ownerTree = tree;
        cs.ownerBodies = bodiesVersion;
      }
      BodyState* owner = cs.foundOwner;
      cs.owner = owner ? owner->rb : nullptr;
      cs.dynamicOwner = owner && !owner->rb->isKinematic() ? owner : nullptr;
      const Transform& t = cs.collider->transform();
      cs.stamp = t.changeStamp();
      Vector3 scale = cs.scale;
      if (plain || !cs.built || cs.stamp != cs.scaleStamp) {
        scale = t.lossyScale();
        cs.scaleStamp = cs.stamp;
        ++poseReads;
      }
      bool forDynamic = cs.dynamicOwner != nullptr;
      if (!cs.built || cs.shapeVersion != cs.collider->shapeVersion() || cs.scale != scale ||
          cs.forDynamic != forDynamic) {
        ReleaseShape(cs);
        BuildShape(cs, scale, forDynamic);
      }
      if (cs.dynamicOwner && cs.shape) cs.dynamicOwner->wanted.push_back(&cs);
    }
    for (auto& b : bodies) SyncBody(*b);
    for (auto& cs : colliders) SyncStandalone(*cs);
  }

  // Casts through the broadphase (defined below, with the ray callbacks).
  void CastRay(const btVector3& from, const btVector3& to, bool hitBackfaces,
               btCollisionWorld::RayResultCallback& rc);

  void WriteBack() {
    for (auto& b : bodies) {
      if (!b->body || !b->inWorld) continue;
      Rigidbody* rb = b->rb;
      rb->sleeping_ = !b->body->isActive();
      if (!rb->sleeping_) {
        const btTransform& t = b->body->getWorldTransform();
        Transform& tr = rb->transform();
        tr.SetPosition(FromBt(t.getOrigin()));
        tr.SetRotation(FromBt(t.getRotation()));
        b->pose = WorldPose(tr);
        b->poseStamp = tr.changeStamp();
      }
      rb->velocity_ = FromBt(b->body->getLinearVelocity());
      rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
      b->velocity = rb->velocity_;
      b->angularVelocity = rb->angularVelocity_;
    }
  }
};

namespace {

// World-space normal of a baked triangle, facing the side the ray came from.
bool TriangleNormal(const ColliderState& cs, int bakedTriangle, const btVector3& rayDir, btVector3& n) {
  const BakedMesh& m = *cs.baked;
  if (bakedTriangle < 0 || static_cast<size_t>(bakedTriangle) * 3 + 2 >= m.indices.size()) return false;
  const btTransform& world = cs.object->getWorldTransform();
  btVector3 s = ToBt(cs.scale);
  btVector3 p[3];
  for (int k = 0; k < 3; ++k) {
    const btScalar* v = &m.positions[static_cast<size_t>(m.indices[bakedTriangle * 3 + k]) * 3];
    p[k] = world(btVector3(v[0], v[1], v[2]) * s);
  }
  n = (p[1] - p[0]).cross(p[2] - p[0]);
  if (n.length2() <= 0) return false;
  n.normalize();
  if (n.dot(rayDir) > 0) n = -n;
  return true;
}

// Collects hits on colliders in the layer mask: the nearest one, or the nearest per collider.
class RayCollector : public btCollisionWorld::RayResultCallback {
 public:
  RayCollector(uint32_t mask, bool all, const btVector3& from, const btVector3& to)
      : mask_(mask), all_(all), from_(from), to_(to), length_((to - from).length()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getUserIndex() == kStandaloneObject)
      return InMask(static_cast<const ColliderState*>(obj->getUserPointer())->collider, mask_);
    if (obj->getUserIndex() == kBodyObject)
      return !static_cast<const BodyState*>(obj->getUserPointer())->children.empty();
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* obj = r.m_collisionObject;
    const ColliderState* cs = nullptr;
    Rigidbody* rb = nullptr;
    int triangle = -1;
    btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (obj->getUserIndex() == kStandaloneObject) {
      cs = static_cast<const ColliderState*>(obj->getUserPointer());
      rb = cs->owner;
      if (cs->baked && !cs->baked->convex && r.m_localShapeInfo) {
        int baked = r.m_localShapeInfo->m_triangleIndex;
        triangle = cs->baked->MeshTriangle(baked);
        btVector3 n;
        if (TriangleNormal(*cs, baked, to_ - from_, n)) normal = n;
      }
    } else if (obj->getUserIndex() == kBodyObject) {
      auto* b = static_cast<const BodyState*>(obj->getUserPointer());
      // A compound reports which child was hit.
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      if (child < 0 || child >= static_cast<int>(b->children.size())) return m_closestHitFraction;
      cs = b->children[child];
      rb = b->rb;
      if (!InMask(cs->collider, mask_)) return m_closestHitFraction;
    } else {
      return m_closestHitFraction;
    }
    if (normal.length2() > 0) normal.normalize();
    RaycastHit h;
    h.point = FromBt(from_.lerp(to_, r.m_hitFraction));
    h.normal = FromBt(normal);
    h.distance = static_cast<float>(r.m_hitFraction * length_);
    h.collider = cs->collider;
    h.rigidbody = rb;
    h.triangleIndex = triangle;
    if (all_) {
      for (RaycastHit& e : hits_)
        if (e.collider == h.collider) {
          if (h.distance < e.distance) e = h;
          return m_closestHitFraction;
        }
      hits_.push_back(h);
      return m_closestHitFraction;
    }
    if (hits_.empty() || r.m_hitFraction < m_closestHitFraction) {
      hits_.assign(1, h);
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = obj;
    }
    return m_closestHitFraction;
  }

  std::vector<RaycastHit>& hits() { return hits_; }

 private:
  uint32_t mask_;
  bool all_;
  btVector3 from_, to_;
  btScalar length_;
  std::vector<RaycastHit> hits_;
};

// The ray from -> to against a standalone hull's faces, each pushed out by the shape's margin: the entering
// fraction and the world normal there. Exact, where the library's iterative casts can land centimetres
// off, pass through or stop on the far side. A ray that starts inside misses, as with the library's shapes.
bool RayAgainstHull(const ColliderState& cs, const btVector3& from, const btVector3& to, btScalar& fraction,
                    btVector3& normal) {
  const btTransform& world = cs.object->getWorldTransform();
  const btVector3 s = ToBt(cs.scale);
  // Into the mesh's own space, where the planes are: an affine map, so the fraction stays the same.
  const btVector3 p = world.invXform(from) / s;
  const btVector3 d = world.invXform(to) / s - p;
  btScalar enter = 0, leave = 1;
  int entering = -1;
  const std::vector<btVector4>& planes = cs.hullPlanes;
  for (size_t i = 0; i < planes.size(); ++i) {
    const btVector4& plane = planes[i];
    const btVector3 n(plane.x(), plane.y(), plane.z());
    const btScalar along = n.dot(d);
    const btScalar outside = n.dot(p) + plane.w();
    if (along == 0) {
      if (outside > 0) return false;
      continue;
    }
    const btScalar t = -outside / along;
    if (along < 0) {
      if (outside > 0 && t > enter) {
        enter = t;
        entering = static_cast<int>(i);
      }
    } else if (t < leave) {
      leave = t;
    }
    if (enter > leave) return false;
  }
  if (entering < 0) return false;
  const btVector4& plane = planes[static_cast<size_t>(entering)];
  normal = world.getBasis() * (btVector3(plane.x(), plane.y(), plane.z()) / s);
  normal.normalize();
  fraction = enter;
  return true;
}

// The broadphase's walk along the ray: hulls of standalone mesh colliders are tested against their
// planes, everything else by the library, in the order the library would visit them.
class RayWalk : public btBroadphaseRayCallback {
 public:
  RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& collector)
      : from_(from), to_(to), collector_(collector) {
    fromT_.setIdentity();
    fromT_.setOrigin(from);
    toT_.setIdentity();
    toT_.setOrigin(to);
    btVector3 dir = (to - from).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (collector_.m_closestHitFraction == 0) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!collector_.needsCollision(obj->getBroadphaseHandle())) return true;
    if (obj->getUserIndex() == kStandaloneObject) {
      const auto* cs = static_cast<const ColliderState*>(obj->getUserPointer());
      if (!cs->hullPlanes.empty()) {
        btScalar fraction = 1;
        btVector3 normal;
        if (RayAgainstHull(*cs, from_, to_, fraction, normal)) {
          btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
          collector_.addSingleResult(r, true);
        }
        return true;
      }
    }
    btCollisionWorld::rayTestSingle(fromT_, toT_, obj, obj->getCollisionShape(), obj->getWorldTransform(),
                                    collector_);
    return true;
  }

 private:
  btVector3 from_, to_;
  btTransform fromT_, toT_;
  btCollisionWorld::RayResultCallback& collector_;
};

// Convex shapes other than standalone hulls take the library's default ray test (a sub-simplex cast): on
// boxes and spheres it lands closer to the true surface than its GJK cast and costs a fraction of it. The
// straightforward form casts every ray with the GJK cast through the library's own walk, as before.
unsigned RayFlags(bool hitBackfaces, bool straightforward) {
  unsigned flags = hitBackfaces ? 0u : static_cast<unsigned>(btTriangleRaycastCallback::kF_FilterBackfaces);
  if (straightforward) flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  return flags;
}

}  // namespace

void PhysicsWorld::Impl::CastRay(const btVector3& from, const btVector3& to, bool hitBackfaces,
                                 btCollisionWorld::RayResultCallback& rc) {
  rc.m_flags = RayFlags(hitBackfaces, plain);
  if (plain) {
    world.rayTest(from, to, rc);
    return;
  }
  RayWalk walk(from, to, rc);
  broadphase.rayTest(from, to, walk);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
}

void PhysicsWorld::SetFixedTimeStep(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Console::Warning("physics: fixed time step must be positive; keeping " + std::to_string(fixedStep_));
    return;
  }
  fixedStep_ = seconds;
}

void PhysicsWorld::SyncTransforms() {
  if (!shutDown_) impl_->Sync();
}

void PhysicsWorld::Simulate(double seconds) {
  if (shutDown_) return;
  impl_->Sync();
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  accumulator_ += seconds;
  int steps = 0;
  // The tolerance keeps a frame of exactly one step from being split by rounding.
  while (accumulator_ >= fixedStep_ - 1e-9 && steps < maxSubSteps_) {
    impl_->world.stepSimulation(static_cast<btScalar>(fixedStep_), 0, static_cast<btScalar>(fixedStep_));
    accumulator_ -= fixedStep_;
    ++steps;
  }
  if (accumulator_ >= fixedStep_ || accumulator_ < 0) accumulator_ = 0;
  if (steps > 0) impl_->WriteBack();
}

void PhysicsWorld::OnPhysics() {
  Simulate(Time::Current().deltaTime);
}

void PhysicsWorld::OnShutdown() {
  impl_->Clear();
  shutDown_ = true;
}

namespace {
bool RayEnds(const Ray& ray, float maxDistance, btVector3& from, btVector3& to) {
  float len = glm::length(ray.direction);
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return false;
  btScalar distance =
      std::isfinite(maxDistance) ? std::min<btScalar>(maxDistance, kMaxRayLength) : kMaxRayLength;
  from = ToBt(ray.origin);
  to = from + ToBt(ray.direction / len) * distance;
  return true;
}
}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
  if (shutDown_) return false;
  btVector3 from, to;
  if (!RayEnds(ray, maxDistance, from, to)) return false;
  impl_->Sync();
  RayCollector rc(layerMask, false, from, to);
  impl_->CastRay(from, to, hitBackfaces_, rc);
  if (rc.hits().empty()) return false;
  hit = rc.hits().front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
  if (shutDown_) return {};
  btVector3 from, to;
  if (!RayEnds(ray, maxDistance, from, to)) return {};
  impl_->Sync();
  RayCollector rc(layerMask, true, from, to);
  impl_->CastRay(from, to, hitBackfaces_, rc);
  std::vector<RaycastHit> hits = std::move(rc.hits());
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

int PhysicsWorld::collisionObjectCount() const {
  return impl_->world.getNumCollisionObjects();
}

int PhysicsWorld::dynamicBodyCount() const {
  int n = 0;
  for (auto& b : impl_->bodies)
    if (b->body && b->inWorld) ++n;
  return n;
}

int64_t PhysicsWorld::poseReads() const {
  return impl_->poseReads;
}

int PhysicsWorld::bakedMeshCount() const {
  return impl_->meshes.liveCount();
}

int64_t PhysicsWorld::meshBakes() const {
  return impl_->meshes.bakes();
}

void PhysicsWorld::Register(Collider* c) {
  if (shutDown_ || c->world_) return;
  auto cs = std::make_unique<ColliderState>();
  cs->collider = c;
  impl_->colliderIndex[c] = cs.get();
  impl_->colliders.push_back(std::move(cs));
  c->world_ = this;
}

void PhysicsWorld::Unregister(Collider* c) {
  if (c->world_ != this) return;
  c->world_ = nullptr;
  auto it = impl_->colliderIndex.find(c);
  if (it == impl_->colliderIndex.end()) return;
  ColliderState* cs = it->second;
  impl_->ReleaseShape(*cs);
  impl_->colliderIndex.erase(it);
  std::erase_if(impl_->colliders, [cs](const std::unique_ptr<ColliderState>& p) { return p.get() == cs; });
}

void PhysicsWorld::Register(Rigidbody* rb) {
  if (shutDown_ || rb->world_) return;
  auto b = std::make_unique<BodyState>();
  b->rb = rb;
  impl_->bodyIndex[rb] = b.get();
  impl_->bodies.push_back(std::move(b));
  rb->world_ = this;
  ++impl_->bodiesVersion;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  if (rb->world_ != this) return;
  rb->world_ = nullptr;
  auto it = impl_->bodyIndex.find(rb);
  if (it == impl_->bodyIndex.end()) return;
  BodyState* b = it->second;
  impl_->DestroyBody(*b);
  for (auto& cs : impl_->colliders) {
    if (cs->owner == rb) cs->owner = nullptr;
    if (cs->dynamicOwner == b) cs->dynamicOwner = nullptr;
  }
  impl_->bodyIndex.erase(it);
  ++impl_->bodiesVersion;
  for (auto& cs : impl_->colliders)
    if (cs->foundOwner == b) cs->foundOwner = nullptr;
  std::erase_if(impl_->bodies, [b](const std::unique_ptr<BodyState>& p) { return p.get() == b; });
}

}  // namespace gm
