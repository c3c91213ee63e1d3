#pragma once
// The autocorrelation of a stretch of samples at every lag, by the fast Fourier transform: the
// pitch detector's correlation costs a few passes over its window instead of one pass per lag,
// which keeps its answers quick for the bass's long window on a slow or busy machine.

#include <vector>

namespace veltano {

/// c[τ] = Σ x[j]·x[j + τ] for j = 0 … length − τ − 1, for τ = 0 … length − 1, in double
/// precision.
std::vector<double> autocorrelation(const float* x, int length);

} // namespace veltano
