#include "waveform/fft_plans.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace tavrinel {

namespace {

// FFTW's planner is not thread-safe; executing a plan is. Two renders may
// run at once (one of them superseded), so plans are made and destroyed
// under this lock.
std::mutex &planner_mutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// Made once and run on each caller's own arrays, which FFTW allows from any
// thread. (A measured plan runs 10-15 % faster but takes a third of a second
// to make.)
fftwf_plan real_fft_plan(int size)
{
    static std::mutex mutex;
    // Never destroyed: a render still running at exit may use a plan.
    static auto *const plans = new std::vector<std::pair<int, fftwf_plan>>();
    std::scoped_lock lock(mutex, planner_mutex());
    for (const auto &[planned_size, plan] : *plans) {
        if (planned_size == size)
            return plan;
    }
    float *in = static_cast<float *>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(size)));
    auto *out = static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(size / 2 + 1)));
    fftwf_plan plan = in && out ? fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE) : nullptr;
    fftwf_free(in);
    fftwf_free(out);
    if (!plan)
        throw std::bad_alloc();
    plans->emplace_back(size, plan);
    return plan;
}

RealFft::RealFft(int size)
    : plan(real_fft_plan(size))
    , input(static_cast<float *>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(size))))
    , output(static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(size / 2 + 1))))
{
    if (!input || !output)
        throw std::bad_alloc();
}

} // namespace tavrinel
