/*
 * Keeps a list of host components and, on each engine update, runs the frame step of those that
 * are alive and enabled, in the order they were added.
 */
#include "kit/halvix/core/FrameHostPump.h"

#include <algorithm>

#include "kit/halvix/core/HostComponent.h"

namespace Halvix::Utility {

void FrameHostPump::Add(HostComponent* host) {
  for (auto& h : hosts_)
    if (h.Get() == host) return;
  hosts_.emplace_back(host);
}

void FrameHostPump::Remove(HostComponent* host) {
  std::erase_if(hosts_, [host](const gm::Ref<HostComponent>& h) { return h.Get() == host || !h; });
}

void FrameHostPump::OnUpdate() {
  // A copy: a frame subscriber may create or disable a host.
  auto hosts = hosts_;
  // Each host is tested again just before its turn, because an earlier one may have destroyed or
  // disabled it. A host added during this pass first runs in the next one.
  for (auto& h : hosts)
    if (HostComponent* host = h.Get(); host && host->isActiveAndEnabled()) host->RunFrame();
  std::erase_if(hosts_, [](const gm::Ref<HostComponent>& h) { return !h; });
}

}  // namespace Halvix::Utility
