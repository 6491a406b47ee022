#pragma once
// Gives a variable a value until the scope ends, then its former one back (also on an exception).

namespace db {

template <class T>
class ScopedValue
{
public:
    ScopedValue(T &var, T value) : var_(var), old_(var) { var_ = value; }
    ~ScopedValue() { var_ = old_; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &var_;
    T old_;
};

} // namespace db
