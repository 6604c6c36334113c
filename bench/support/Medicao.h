#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace korva::bench {

// Median and fastest of several runs, in milliseconds: on a shared machine
// the fastest is the run the other loads disturbed least.
struct Tempos {
    double mediana = 0;
    double menor = 0;
};

// The mark beside a figure above its target ("" when it is within).
inline const char* marca(double figura, double alvo)
{
    return figura > alvo ? "  ABOVE TARGET" : "";
}

// The median of figures gathered elsewhere (the middle one, the upper of two).
inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
Tempos mede(int runs, F&& f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front()};
}

} // namespace korva::bench
