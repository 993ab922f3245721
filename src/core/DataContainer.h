#pragma once
// Working planes: processing never touches the image's own pixels. A command copies the image into
// single-precision planes, computes on them (mostly on its own threads), and writes the result back
// with the clamping and rounding of the image's kind (ThreadHelper.h).
//
// Conventions of every plane: samples row by row from the top row, pixel (x, y) at x + y * Width;
// blocks come zero-filled from the page allocator. A plane whose memory could not be had reports
// Ok() == false; the command then says "not enough memory" and changes nothing. Accessors do no
// range checks.
#include "PageBuffer.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace qv {

// One grey plane plus the complex plane of its spectrum (the spectrum's pages cost nothing until
// a transform writes them).
class TDataContainer {
public:
    TDataContainer(int width, int height);

    bool Ok() const { return !FData.Empty() && !FSpectrum.Empty(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    float* Data() const { return FData.As<float>(); }
    float* Row(int y) const { return Data() + static_cast<std::size_t>(y) * FWidth; }
    std::complex<float>* Spectrum() const { return FSpectrum.As<std::complex<float>>(); }

    float GetValue(int x, int y) const { return Row(y)[x]; }
    void SetValue(int x, int y, float value) { Row(y)[x] = value; }
    std::complex<float> GetComplex(int x, int y) const {
        return Spectrum()[x + static_cast<std::size_t>(y) * FWidth];
    }
    void SetComplex(int x, int y, std::complex<float> value) {
        Spectrum()[x + static_cast<std::size_t>(y) * FWidth] = value;
    }
    // Exchanges the contents (a result computed beside the plane takes its place).
    void Swap(TDataContainer& other) noexcept;

private:
    int FWidth;
    int FHeight;
    TPageBuffer FData;
    TPageBuffer FSpectrum;
};

struct TRGBTriple {
    float Red = 0, Green = 0, Blue = 0;
};

// Interleaved red, green, blue samples.
class TDataContainerRGB {
public:
    TDataContainerRGB(int width, int height);

    bool Ok() const { return !FData.Empty(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Three floats per pixel: red, green, blue.
    float* Data() const { return FData.As<float>(); }
    float* Row(int y) const { return Data() + static_cast<std::size_t>(y) * FWidth * 3; }

    TRGBTriple GetRGB(int x, int y) const {
        const float* p = Row(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    void SetRGB(int x, int y, TRGBTriple value) {
        float* p = Row(y) + 3 * x;
        p[0] = value.Red;
        p[1] = value.Green;
        p[2] = value.Blue;
    }
    void Swap(TDataContainerRGB& other) noexcept;

private:
    int FWidth;
    int FHeight;
    TPageBuffer FData;
};

// Samples in the image's own form: unsigned 16-bit words (bpp 16) or floats (bpp 32).
class TBasicDataContainer {
public:
    TBasicDataContainer(int width, int height, int bpp);

    bool Ok() const { return !FData.Empty() || (FBPP != 16 && FBPP != 32); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int BPP() const { return FBPP; }

    float GetValue(int x, int y) const;
    // bpp 32 stores the float; bpp 16 the low 16 bits of the rounded value.
    void SetValue(int x, int y, float value);

private:
    int FWidth;
    int FHeight;
    int FBPP;
    TPageBuffer FData;
    std::size_t Index(int x, int y) const { return x + static_cast<std::size_t>(y) * FWidth; }
};

} // namespace qv
