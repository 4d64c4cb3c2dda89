// Measures of a converted signal against what it should be: the signal-to-noise ratio against
// a reference, the energy a swept tone puts anywhere but at its own frequency (aliases and
// images of a rate conversion), the power at one frequency, and an exact band-limited
// interpolation to serve as a reference. Double precision throughout, no library.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace soundtest {

inline constexpr double kPi = 3.14159265358979323846;

// 10 log10(signal energy / error energy) over [first, last).
inline double SnrDb(const std::vector<double>& out, const std::vector<double>& ref,
                    std::size_t first, std::size_t last) {
    double signal = 0;
    double error = 0;
    for (std::size_t i = first; i < last && i < out.size() && i < ref.size(); ++i) {
        signal += ref[i] * ref[i];
        error += (out[i] - ref[i]) * (out[i] - ref[i]);
    }
    return 10 * std::log10(signal / std::max(error, 1e-300));
}

// In-place radix-2 transform; the size is a power of two.
inline void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The worst short-time share, in dB, of a swept sine's expected energy that lies away from
// the sweep's own frequency: windows of 2048 samples (4-term Blackman-Harris, side lobes
// below -92 dB) every 1024 samples over [first, last) of `out` (at `rate` Hz), each window's
// energy outside [f(start) - 8 bins, f(end) + 8 bins] over the energy a sine of `amplitude`
// has in the window. Energy the conversion removes (above the narrower Nyquist frequency)
// counts as nothing; energy it folds or mirrors counts in full.
//
// With a `reference` (the same signal converted without aliasing), only the energy of each
// frequency above the reference's counts: what the conversion added to the source's own.
inline double WorstAliasDb(const std::vector<double>& out, double rate,
                           const std::function<double(double)>& frequencyAt, double amplitude,
                           std::size_t first, std::size_t last,
                           const std::vector<double>* reference = nullptr) {
    constexpr std::size_t kN = 2048;
    std::vector<double> w(kN);
    double windowEnergy = 0;
    for (std::size_t i = 0; i < kN; ++i) {
        const double x = 2 * kPi * static_cast<double>(i) / kN;
        w[i] =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        windowEnergy += w[i] * w[i];
    }
    const double expected = kN * amplitude * amplitude / 2 * windowEnergy;
    const double bin = rate / kN;
    double worst = 0;
    std::vector<std::complex<double>> a(kN);
    std::vector<std::complex<double>> r(kN);
    for (std::size_t at = first; at + kN <= last && at + kN <= out.size(); at += kN / 2) {
        for (std::size_t i = 0; i < kN; ++i) a[i] = out[at + i] * w[i];
        Fft(a);
        if (reference) {
            for (std::size_t i = 0; i < kN; ++i)
                r[i] = at + i < reference->size() ? (*reference)[at + i] * w[i] : 0.0;
            Fft(r);
        }
        const double low = frequencyAt(static_cast<double>(at) / rate) - 8 * bin;
        const double high = frequencyAt(static_cast<double>(at + kN) / rate) + 8 * bin;
        double away = 0;
        for (std::size_t k = 0; k <= kN / 2; ++k) {
            const double f = static_cast<double>(k) * bin;
            if (f >= low && f <= high) continue;
            const double e = std::norm(a[k]) - (reference ? std::norm(r[k]) : 0.0);
            away += 2 * std::max(e, 0.0);
        }
        worst = std::max(worst, away / expected);
    }
    return 10 * std::log10(std::max(worst, 1e-30));
}

// The band-limited interpolation of `source` (at `sourceRate`) at the instants k / rate, for
// k in [0, frames): a Kaiser-windowed sinc of 64 zero crossings a side, cut off at 0.95 of the
// narrower Nyquist frequency; frames before the first and after the last are silence.
inline std::vector<double> BandLimitedResample(const std::vector<double>& source, double sourceRate,
                                               double rate, std::size_t frames) {
    const double cutoff = 0.95 * std::min(sourceRate, rate) / 2;  // Hz
    const double scale = 2 * cutoff / sourceRate;  // the sinc's width in source samples
    constexpr int kCrossings = 64;
    const double half = kCrossings / scale;  // taps a side, in source samples
    // The Kaiser window (beta 10) over [0, 1] of the half length, tabulated finely enough
    // that linear interpolation stays within 1e-8 of it.
    constexpr double kBeta = 10;
    constexpr int kSteps = kCrossings * 512;
    static const std::vector<double> kaiser = [] {
        auto bessel0 = [](double x) {
            double sum = 1;
            double term = 1;
            for (int k = 1; k < 40; ++k) {
                term *= (x / (2 * k)) * (x / (2 * k));
                sum += term;
            }
            return sum;
        };
        std::vector<double> table(kSteps + 2);
        for (int i = 0; i <= kSteps + 1; ++i) {
            const double r = std::min(1.0, static_cast<double>(i) / kSteps);
            table[static_cast<std::size_t>(i)] =
                bessel0(kBeta * std::sqrt(1 - r * r)) / bessel0(kBeta);
        }
        return table;
    }();
    std::vector<double> out(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) * sourceRate / rate;
        const long from = static_cast<long>(std::ceil(t - half));
        const long to = static_cast<long>(std::floor(t + half));
        double sum = 0;
        for (long n = std::max(from, 0L); n <= to && n < static_cast<long>(source.size()); ++n) {
            const double d = t - static_cast<double>(n);
            const double x = kPi * scale * d;
            const double sinc = d == 0 ? 1 : std::sin(x) / x;
            const double at = std::abs(d) / half * kSteps;
            const auto i = static_cast<std::size_t>(at);
            if (i >= kSteps) continue;
            const double window =
                kaiser[i] + (kaiser[i + 1] - kaiser[i]) * (at - static_cast<double>(i));
            sum += source[static_cast<std::size_t>(n)] * scale * sinc * window;
        }
        out[k] = sum;
    }
    return out;
}

// The power of `signal` (at `rate`) at `frequency`, by Goertzel over [first, last), as a
// sine's amplitude.
inline double AmplitudeAt(const std::vector<double>& signal, double rate, double frequency,
                          std::size_t first, std::size_t last) {
    std::complex<double> sum = 0;
    for (std::size_t i = first; i < last && i < signal.size(); ++i)
        sum += signal[i] * std::polar(1.0, -2 * kPi * frequency * static_cast<double>(i) / rate);
    return 2 * std::abs(sum) / static_cast<double>(last - first);
}

}  // namespace soundtest
