#pragma once

// The real transforms the song's analyses share: one FFTW plan per size for
// the whole program, each run on its caller's own arrays.

#include <fftw3.h>

#include <memory>

namespace tavrinel {

// The plan of a real transform of `size` points, made on first use.
[[nodiscard]] fftwf_plan real_fft_plan(int size);

struct FftwFree {
    void operator()(void *p) const { fftwf_free(p); }
};

// One transform's own input and output, run by the shared plan.
class RealFft
{
public:
    explicit RealFft(int size);

    [[nodiscard]] float *in() { return input.get(); }
    [[nodiscard]] const fftwf_complex *out() const { return output.get(); }
    void run() { fftwf_execute_dft_r2c(plan, input.get(), output.get()); }

private:
    fftwf_plan plan;
    std::unique_ptr<float, FftwFree> input;
    std::unique_ptr<fftwf_complex, FftwFree> output;
};

} // namespace tavrinel
