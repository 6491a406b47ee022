#pragma once
// How long a step of a benchmark takes, in milliseconds.

#include <QElapsedTimer>

#include <functional>

inline double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}
