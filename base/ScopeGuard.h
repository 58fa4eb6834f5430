// ScopeGuard: runs an action when the scope it lives in ends, however it ends.
#pragma once

#include <utility>

// The action must not throw: it runs from a destructor, perhaps while an exception passes.
template <class Action> class [[nodiscard]] ScopeGuard {
public:
  explicit ScopeGuard(Action action) : action_(std::move(action)) {}
  ScopeGuard(const ScopeGuard &) = delete;
  ScopeGuard &operator=(const ScopeGuard &) = delete;
  ~ScopeGuard() { action_(); }

private:
  Action action_;
};
