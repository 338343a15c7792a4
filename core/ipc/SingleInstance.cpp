/*
 * Claims a named mark through the guard member, which lives as long as this object, and reports
 * whether another process holds it.
 */
#include "core/ipc/SingleInstance.h"

#include "core/ipc/CmdChannel.h"
#include "core/Log.h"

CSingleInstance::CSingleInstance() : CSingleInstance(CmdChannelNames::ForThisProgram().instance) {}

CSingleInstance::CSingleInstance(std::string markName) : m_name(std::move(markName)) {}

BOOL CSingleInstance::IsAnotherRunning() {
  const Result<platform::sys::InstanceClaim> claim = m_guard.TryClaim(m_name);
  if (!claim) {
    // A failed claim is logged and must not block the start-up.
    Log(kLogError, "主程序  ：单实例标记创建失败 %s", claim.error().text.c_str());
    return FALSE;
  }
  return *claim == platform::sys::InstanceClaim::HeldByAnother ? TRUE : FALSE;
}
