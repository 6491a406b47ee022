#pragma once
// A function of the whole program that only a scoped guard puts in place: while a Hook::Scoped lives
// the hook calls its function, and the one before comes back when the guard goes. The program holds
// its guard for the run; a test holds its own for its body, so a failed check leaves nothing set.

#include <functional>
#include <type_traits>
#include <utility>

namespace sys {

template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;

    class Scoped
    {
    public:
        Scoped(Hook &hook, Function f) : hook_(hook), previous_(std::exchange(hook.f_, std::move(f))) {}
        ~Scoped() { hook_.f_ = std::move(previous_); }
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;

    private:
        Hook &hook_;
        Function previous_;
    };

    explicit operator bool() const { return bool(f_); }
    const Function &function() const { return f_; }
    // Calls the function in place; unset, a hook returning nothing does nothing.
    R operator()(Args... args) const
    {
        if constexpr (std::is_void_v<R>) {
            if (f_)
                f_(std::forward<Args>(args)...);
        } else {
            return f_(std::forward<Args>(args)...);
        }
    }

private:
    Function f_;
};

} // namespace sys
