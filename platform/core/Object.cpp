/*
 * Gives objects increasing ids from 1 and a token marked dead on destruction.
 */
#include "platform/core/Object.h"

namespace gm {

namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : id_(nextId.fetch_add(1)), life_(std::make_shared<LifeToken>()) {}

Object::~Object() {
  MarkDead();
}

}  // namespace gm
