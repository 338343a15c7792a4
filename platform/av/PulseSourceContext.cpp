#include "platform/av/PulseSourceContext.h"

namespace platform::av {

void SignalLoop(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

void OnPulseSuccess(pa_context*, int success, void* userdata) {
  auto* outcome = static_cast<PulseOutcome*>(userdata);
  outcome->success = success != 0;
  SignalLoop(outcome->connection->Loop());
}

void PulseSourceContext::OnStateChange(pa_context*, void* self) {
  SignalLoop(static_cast<PulseSourceContext*>(self)->m_loop);
}

Result<std::unique_ptr<PulseSourceContext>> PulseSourceContext::Connect(const char* clientName) {
  std::unique_ptr<PulseSourceContext> c(new PulseSourceContext());
  c->m_loop = pa_threaded_mainloop_new();
  if (!c->m_loop) return MakeError(1, "pa_threaded_mainloop_new failed");
  c->m_context = pa_context_new(pa_threaded_mainloop_get_api(c->m_loop), clientName);
  if (!c->m_context) return MakeError(1, "pa_context_new failed");
  pa_context_set_state_callback(c->m_context, &PulseSourceContext::OnStateChange, c.get());
  if (pa_context_connect(c->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return MakeError(pa_context_errno(c->m_context),
                     std::string("pa_context_connect: ") + pa_strerror(pa_context_errno(c->m_context)));
  }
  if (pa_threaded_mainloop_start(c->m_loop) < 0) return MakeError(1, "pa_threaded_mainloop_start failed");

  LoopLock lock(*c);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(c->m_context);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      const int error = pa_context_errno(c->m_context);
      return MakeError(error, std::string("sound server connection: ") + pa_strerror(error));
    }
    pa_threaded_mainloop_wait(c->m_loop);
  }
  return c;
}

PulseSourceContext::~PulseSourceContext() {
  if (m_loop) pa_threaded_mainloop_stop(m_loop);
  if (m_context) {
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
  }
  if (m_loop) pa_threaded_mainloop_free(m_loop);
}

bool PulseSourceContext::Wait(pa_operation* operation) {
  if (!operation) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(m_loop);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return done;
}

std::string PulseSourceContext::LastError() { return pa_strerror(pa_context_errno(m_context)); }

}  // namespace platform::av
