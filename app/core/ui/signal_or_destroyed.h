#pragma once
// Awaits one signal of an object or, when the object goes without sending it
// (destroyed with its window, say), its destruction: whichever comes first.
// A wait for the signal alone would never end then, and its coroutine frame
// and everything it holds would stay allocated. The awaited value is the
// signal's argument where it converts to Result, else `whenDestroyed`'s type
// default; on destruction it is `whenDestroyed`.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <type_traits>

namespace tarvene {

template <typename Object, typename Arg, typename Result>
class SignalOrDestroyed {
 public:
  SignalOrDestroyed(Object* object, void (Object::*signal)(Arg), Result whenDestroyed)
      : object_(object), signal_(signal), result_(whenDestroyed) {}
  ~SignalOrDestroyed() { disconnect(); }

  bool await_ready() const noexcept { return object_.isNull(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    // The frame (and this awaiter) may be gone after resume(): nothing of it is touched then.
    auto finish = [this, waiting](Result result) {
      disconnect();
      result_ = result;
      waiting.resume();
    };
    sent_ = QObject::connect(object_.data(), signal_, [finish](Arg value) {
      if constexpr (std::is_constructible_v<Result, Arg>)
        finish(Result(value));
      else
        finish(Result{});
    });
    destroyed_ = QObject::connect(object_.data(), &QObject::destroyed, [finish, gone = result_] { finish(gone); });
  }
  Result await_resume() const noexcept { return result_; }

 private:
  void disconnect() {
    QObject::disconnect(sent_);
    QObject::disconnect(destroyed_);
  }

  QPointer<Object> object_;
  void (Object::*signal_)(Arg);
  Result result_;
  QMetaObject::Connection sent_, destroyed_;
};

}  // namespace tarvene
