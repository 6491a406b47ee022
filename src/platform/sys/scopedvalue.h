#pragma once
// Gives a variable a value until the scope ends, then its former one back (also on an exception).

#include <utility>

namespace sys {

template <class T>
class ScopedValue
{
public:
    ScopedValue(T &var, T value) : var_(var), old_(std::exchange(var, std::move(value))) {}
    ~ScopedValue() { var_ = std::move(old_); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &var_;
    T old_;
};

} // namespace sys
