#include "audio/Autocorrelation.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

namespace veltano {

namespace {

/// e^(−2πik/size) for k < size / 2.
struct Twiddles {
    std::vector<double> cos, sin;
    explicit Twiddles(std::size_t size) : cos(size / 2), sin(size / 2) {
        const double step = -2.0 * std::acos(-1.0) / static_cast<double>(size);
        for (std::size_t k = 0; k < size / 2; ++k) {
            cos[k] = std::cos(step * static_cast<double>(k));
            sin[k] = std::sin(step * static_cast<double>(k));
        }
    }
};

/// The table for a size, made once per thread and size: the detector asks for one size again and
/// again from its analysis thread.
const Twiddles& twiddlesFor(std::size_t size) {
    thread_local std::unique_ptr<Twiddles> table;
    thread_local std::size_t tableSize = 0;
    if (!table || tableSize != size) {
        table = std::make_unique<Twiddles>(size);
        tableSize = size;
    }
    return *table;
}

/// In-place radix-2 transform of (re, im), whose size divides the twiddles' size; `inverse`
/// without the 1/size.
void fft(std::vector<double>& re, std::vector<double>& im, const Twiddles& w, std::size_t wSize,
         bool inverse) {
    const std::size_t size = re.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    const double sign = inverse ? -1.0 : 1.0;
    for (std::size_t span = 2; span <= size; span <<= 1) {
        const std::size_t half = span / 2;
        const std::size_t stride = wSize / span;
        for (std::size_t start = 0; start < size; start += span) {
            for (std::size_t k = 0; k < half; ++k) {
                const double wr = w.cos[k * stride];
                const double wi = sign * w.sin[k * stride];
                const std::size_t a = start + k;
                const std::size_t b = a + half;
                const double tr = re[b] * wr - im[b] * wi;
                const double ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

} // namespace

std::vector<double> autocorrelation(const float* x, int length) {
    if (length <= 0) {
        return {};
    }
    const auto count = static_cast<std::size_t>(length);
    // Padded to twice the stretch at least, so that no lag wraps round onto another. The real
    // samples go two to a complex value (even ones real, odd ones imaginary): a transform of half
    // the size.
    std::size_t size = 4;
    while (size < 2 * count) {
        size <<= 1;
    }
    const std::size_t h = size / 2;
    const Twiddles& w = twiddlesFor(size);
    std::vector<double> re(h, 0.0), im(h, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        (i % 2 == 0 ? re : im)[i / 2] = static_cast<double>(x[i]);
    }
    fft(re, im, w, size, false);
    // The power spectrum P[k] = |X[k]|² for k = 0 … h, from the even and odd samples' spectra.
    std::vector<double> power(h + 1);
    for (std::size_t k = 0; k <= h; ++k) {
        const std::size_t a = k % h;
        const std::size_t b = (h - k) % h;
        const double er = (re[a] + re[b]) / 2, ei = (im[a] - im[b]) / 2;
        const double orr = (im[a] + im[b]) / 2, oi = (re[b] - re[a]) / 2;
        // W^k = e^(−2πik/size); W^h = −1.
        const double wr = k < h ? w.cos[k] : -1.0;
        const double wi = k < h ? w.sin[k] : 0.0;
        const double xr = er + wr * orr - wi * oi;
        const double xi = ei + wr * oi + wi * orr;
        power[k] = xr * xr + xi * xi;
    }
    // Back again the same way: the even and odd lags from the spectrum's halves, together.
    for (std::size_t k = 0; k < h; ++k) {
        const double p = power[k];
        const double q = power[h - k];
        const double e = (p + q) / 2;
        const double d = (p - q) / 2; // times e^(+2πik/size) for the odd lags
        const double dr = d * w.cos[k];
        const double di = -d * w.sin[k];
        re[k] = e - di;
        im[k] = dr;
    }
    fft(re, im, w, size, true);
    std::vector<double> c(count);
    for (std::size_t i = 0; i < count; ++i) {
        c[i] = (i % 2 == 0 ? re : im)[i / 2] / static_cast<double>(h);
    }
    return c;
}

} // namespace veltano
