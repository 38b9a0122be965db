#pragma once

namespace Kiv {

/// The owner of a script state, as the listeners of requests see it. Once it has ended, the functions of its state
/// hear of no more requests, even while something still keeps the owner and its state alive.
class IHttpListenerOwner {
 public:
  virtual bool HasEnded() const = 0;

 protected:
  ~IHttpListenerOwner() = default;
};

}  // namespace Kiv
