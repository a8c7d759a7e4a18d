/*
 * Gives each object its id and the shared record that tells Refs when it is gone.
 */
#include "engine/core/object.h"

#include <atomic>

namespace tug {
namespace {
std::atomic<std::uint64_t> gNextId{1};
}

Object::Object() : control_(std::make_shared<ObjectControl>()), id_(gNextId++) {
    control_->object = this;
}

Object::~Object() {
    control_->alive = false;
    control_->object = nullptr;
}

}  // namespace tug
