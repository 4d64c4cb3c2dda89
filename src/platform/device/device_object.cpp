/*
 * Counts live device objects process-wide, up in each constructor and down in each destructor;
 * Release deletes the object when its references reach zero.
 */
#include "platform/device/device_object.h"

namespace plat {
namespace {

std::atomic<int> g_live{0};

}  // namespace

DeviceObject::DeviceObject() {
    ++g_live;
}

DeviceObject::~DeviceObject() {
    --g_live;
}

ULONG DeviceObject::AddRef() {
    return ++refs_;
}

ULONG DeviceObject::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

int LiveDeviceObjects() {
    return g_live.load();
}

}  // namespace plat
